// Any bytes as one of the settings files (the first byte chooses which: '0' the common file, '1'
// the instrument file, '2' QF6T.ini, '3' IStates.ini, '4' Paths.ini, other values by their
// remainder): the reader takes what converts and keeps the rest, and the lists a file sizes stay
// within their bounds. What the reader took is written whole and reads back to the same file: no
// value the readers accept is one the writers cannot keep. One reader per input, because a
// settings file read by the keys of another misses nearly every key, and each missing key costs
// two passes over the file.
#include "files/CommonIni.h"
#include "fuzz/FuzzFolder.h"
#include "files/InstrumentIni.h"
#include "files/PathsIni.h"
#include "files/QF6TIni.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/ToolsState.h"
#include "tests/support/ProgramState.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace quib;

namespace {

std::string Folder;

using fuzz::Check;

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    Check(f != nullptr);
    if (size > 0) Check(std::fwrite(data, 1, size, f) == size);
    Check(std::fclose(f) == 0);
}

void WriteFile(const std::string& path, const std::string& text) {
    WriteFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Reads the input with Read, formats what was taken, reads that again on top and formats once
// more: both texts must agree.
void ReadTwice(const std::string& input, bool (*read)(const std::string&), std::string (*format)()) {
    test::ResetProgramState();
    Check(read(input));
    const std::string taken = format();
    const std::string again = Folder + "again.ini";
    WriteFile(again, taken);
    Check(read(again));
    Check(format() == taken);
}

void CheckBounds() {
    Check(Display.ReSmithLines.size() <= size_t(MaxSmithLines) && Display.ImSmithLines.size() <= size_t(MaxSmithLines));
    Check(Display.VSWRCircles.size() <= size_t(MaxSmithLines) && Display.QCircles.size() <= size_t(MaxSmithLines));
    Check(Tools.PSweepLevels.size() <= size_t(MaxPowerLevels));
    Check(Calibration.LLCStandards.size() <= size_t(MaxLLCStandards));
    Check(Tools.OptSF.size() <= size_t(MaxSplineNodes) && Tools.OptSF.size() == Tools.OptSY.size() &&
          Tools.OptSF.size() == Tools.OptSZ.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A program folder of its own: the readers look for band files and libraries there.
    Folder = fuzz::MakeFuzzFolder("settings", true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string input = Folder + "input.ini";
    WriteFile(input, data + 1, size - 1);
    switch ((data[0] - '0') % 5) {
        case 0:
            ReadTwice(input, [](const std::string& f) { return ReadCommonIni(f); }, FormatCommonIni);
            CheckBounds();
            break;
        case 1: ReadTwice(input, [](const std::string& f) { return ReadInstrumentIni(f); }, FormatInstrumentIni); break;
        case 2: ReadTwice(input, [](const std::string& f) { return ReadQF6TIni(f); }, FormatQF6TIni); break;
        case 3: ReadTwice(input, [](const std::string& f) { return ReadIStatesIni(f); }, FormatIStatesIni); break;
        default: ReadTwice(input, [](const std::string& f) { return ReadPathsIni(f); }, FormatPathsIni); break;
    }
    return 0;
}
