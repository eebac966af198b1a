// Any bytes as the GPIB tool's settings file, as its command lines and as what an adapter sends:
// the settings read are written and read back the same, every line parses to a command, and the
// received bytes come out as lines of bounded length.
#include "files/GPIBScript.h"
#include "fuzz/FuzzFolder.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace quib;
using quib::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    TGPIBSettings s;
    std::string error;
    const bool ok = ParseGPIBSettings(text, s, &error);
    Check(ok == error.empty());
    for (const std::vector<std::string>& list : s.Lists) Check(list.size() <= size_t(MaxGPIBListLines));
    // A port name or list line with a line break of its own would not come back as one line.
    bool plain = s.Port.find_first_of("\r\n") == std::string::npos;
    for (const std::vector<std::string>& list : s.Lists)
        for (const std::string& line : list) plain = plain && line.find_first_of("\r\n") == std::string::npos;
    if (plain) {
        TGPIBSettings back;
        Check(ParseGPIBSettings(GPIBSettingsText(s), back));
        Check(back.Port == s.Port && back.Lists == s.Lists && back.PortCombos == s.PortCombos &&
              back.FilterShow == s.FilterShow && back.FilterType == s.FilterType && back.Debug == s.Debug);
    }

    std::string pending;
    for (const std::string& line : TakeGPIBPackets(pending, text)) {
        Check(line.size() <= MaxGPIBPendingBytes && line.find('\n') == std::string::npos);
        const std::string prepared = PrepareGPIBLine(line);
        const TGPIBCommand c = ParseGPIBLine(prepared);
        if (c.Kind == TGPIBCommandKind::Timeout && c.NumberValid) Check(c.Milliseconds >= 1);
        if (c.Kind == TGPIBCommandKind::Delay && c.NumberValid) Check(c.Milliseconds >= 0);
        (void)GPIBAnswerNumber(line);
    }
    Check(pending.size() < MaxGPIBPendingBytes);
    return 0;
}
