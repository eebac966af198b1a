// instrument/InstrumentStartup.cpp
#include "instrument/InstrumentStartup.h"

#include "core/DebugLog.h"
#include "core/LibraryFiles.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "instrument/LibUSBBinding.h"
#include "platform/Dialogs.h"
#include "scripting/parser/CustomParser.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"

#include <string>

namespace quib {

namespace {

std::string VersionText(const int32_t (&v)[4]) {
    return IntToStr(v[0]) + "." + IntToStr(v[1]) + "." + IntToStr(v[2]) + "." + IntToStr(v[3]);
}

}  // namespace

int32_t InitLibUSB() {
    const TUSBVersion* version = nullptr;
    // A data client leaves the instrument to the first copy of the program.
    const int32_t result = App.DataClientMode ? -1 : LoadLibUSB(version);
    if (result < 0) {
        Instrument.LibUSBStatusText = "No LibUSB driver installed";
        // A refused file says why: the user can put its rights right.
        if (result == LibraryRefused) Instrument.LibUSBStatusText += ": " + LibraryFileRefusal(LibUSBPath());
        if (Core.DebugLevel > 1) WriteDebugLog("Load LibUSB failed. Result = " + IntToStr(result));
        return result;
    }
    Instrument.LibUSBStatusText = "Load LibUSB result = " + IntToStr(result);
    // The system's libusb-0.1 has no version record: the line then ends after the result.
    if (version)
        Instrument.LibUSBStatusText += "  Version: " + VersionText(version->Library) + "  " +
                                       IntToStr(version->Driver[0]) + "  " + IntToStr(version->Driver[1]);
    if (Core.DebugLevel > 1) WriteDebugLog(Instrument.LibUSBStatusText);

    // The old 0.x drivers cannot claim the interface the lock relies on.
    if (version && version->Library[0] == 0 && !Instrument.USB_LockDisabled)
        MessageBox("LibUSB-driver version " + VersionText(version->Library) + " running.\r" +
                       "This driver version is incompatible with the USB_Lock feature.\r" +
                       "Upgrade your driver or disable the USB_Lock feature.",
                   "IMPORTANT NOTICE!", MB_OK);
    return result;
}

void InitCustomParser() {
    if (!CustomParser) {
        CustomParser = std::make_unique<TComplexParser>();
        for (std::string_view name : CustomVariableTable) CustomParser->AddVariable(name);
        Scripting.CustomArgs.assign(CustomVariableTable.size(), TComplex{});
        CustomParser->SetNumberOfFunctions(CustomSlotCount);
    }
    TComplexParser& parser = *CustomParser;
    // A refused alias (a reserved word, another variable's name) is simply not there; the
    // expression editor tells the user when the alias is entered.
    for (size_t i = 0; i < AliasableNames.size(); ++i) parser.SetAlias(AliasableNames[i], Scripting.CustomAliases[i]);
    parser.SetAlias("Gated1", "Gated");

    // Sub-expressions first: they are evaluated before the traces at every point.
    auto compile = [&parser](int slot) {
        parser.Expression = RemoveControlChars(Scripting.CustomExpressions[static_cast<size_t>(slot)]);
        parser.Compile(slot);
    };
    for (int sub = 1; sub <= 10; ++sub) compile(CustomSubSlot(sub));
    for (int trace = 1; trace <= 6; ++trace) compile(CustomTraceSlot(trace));
}

}  // namespace quib
