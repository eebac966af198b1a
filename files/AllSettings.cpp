#include "files/AllSettings.h"

#include "calibration/MasterCal.h"
#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/MultiplierFiles.h"
#include "files/CommonIni.h"
#include "files/InstrumentIni.h"
#include "files/PathsIni.h"
#include "files/QF6TIni.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/SweepState.h"

namespace quib {

namespace {

const char* const OverclockNotice =
    "QUIB software started for the first time.\r"
    "If you want to use your QUIB beyond 300 MHz, you must\r"
    "AGREE to OVERCLOCK the DDS chips.\r\r"
    "By clicking OK, your QUIB will be switched to use\r"
    "auto clock multipliers which will allow overclocking.\r\r"
    "!!!!  You do this at your own risk  !!!!\r\r"
    "If you do not wish to overclock, press Cancel.\r"
    "You can also set QUIB to auto clock multipliers manually later on.\r\r"
    "This message will appear only once.";

const char* const UsageHints =
    "Hints for using the QUIB software, read carefully!\r\r"
    "The usage of this software might not seem obvious at first sight\r"
    "as the main window only has very few button controls.\r"
    "Note, that nevertheless all important settings can be accessed very\r"
    "conveniently from the main window. Most features of the main window\r"
    "(e.g. frequency labels...) can be changed by one of the following ways:\r"
    "- by right-clicking it\r"
    "- by double-clicking it\r"
    "- by holding the mouse pointer over it and turning the mouse wheel\r"
    "- some labels and the markers can freely be moved with the mouse\r\r"
    "Note, that all these functions can also be accessed the Windows way via\r"
    "the main menu on the top.\r"
    "Note, that there are also keyboard shortcuts for convenience.\r"
    "For details please consult the online documentation by pressing \"H\" or\r"
    "by selecting Help-Help from the menu.";

// A built-in model above 0 whose first DDS is an AD9951 keeps clock-multiplier tables.
bool UsesMultiplierTables() {
    return App.InstrumentType > BuiltInModel0 && App.InstrumentType <= BuiltInModelLast && Core.DDS1Type == 2;
}

}  // namespace

void LoadAllSettings() {
    if (App.StartingUp) App.SecondFamilyOption = HasSecondFamilyFiles() != 0;
    if (!ReadInstrumentIni() && !App.DataClientMode) {
        App.FirstStart = true;
        if (MessageBox(OverclockNotice, "IMPORTANT NOTICE!", MB_OKCANCEL | MB_TOPMOST) == IDOK) {
            Sweep.DDSAutoMult = true;
            Core.DDS1Mult = 1;
            Core.DDS2Mult = 1;
            App.DefaultPremultRequest = true;
        }
        ShowMessage(UsageHints);
    }
    ReadCommonIni();
    if (UsesMultiplierTables()) LoadMultiplierTableFiles();
    if (App.SecondFamilyOption && IsQF6TFamily(App.InstrumentType)) ReadQF6TIni();
    const int32_t kind = MasterCalKindIndex();
    Calibration.MasterCalFileName = kind >= 0 ? Calibration.MasterCalFileNames[size_t(kind)] : "";
}

bool SaveAllSettings(std::string* failures) {
    std::string failed;
    const auto note = [&failed](const char* file, bool written, const std::string& why) {
        if (written) return;
        failed += std::string(file) + ": " + (why.empty() ? "not written" : why) + "\r\n";
    };
    std::string why;
    note(CommonIniName, WriteCommonIni("", &why), why);
    note(IStatesIniName, WriteIStatesIni("", &why), why);
    if (IsQF6TFamily(App.InstrumentType)) {
        note(QF6TIniName, WriteQF6TIni("", &why), why);
        // The instrument file keeps the built-in models' hardware settings; only the selected
        // instrument changes.
        ReadInstrumentIni();
        App.InstrumentType = InstrumentTypeQF6T;
    }
    note(InstrumentIniName, WriteInstrumentIni("", &why), why);
    if (UsesMultiplierTables()) note("clock multiplier tables", SaveMultiplierTableFiles(), "");
    if (!failed.empty()) WriteDebugLog("Settings not saved: " + failed);
    if (failures) *failures = failed;
    return failed.empty();
}

}  // namespace quib
