// app/DebugReport.cpp
#include "app/DebugReport.h"

#include "app/ShellHooks.h"
#include "core/Archives.h"
#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/OSInfo.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "instrument/USBMaintenance.h"
#include "instrument/UUSB.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/uMAPIMail.h"
#include "state/AppCodes.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"

#include <QDir>

#include <filesystem>

namespace quib {

namespace fs = std::filesystem;

namespace {

std::string ModelLine() {
    const int32_t t = App.InstrumentType;
    switch (t) {
        case 0:
            return "QUIB1.0 Mode";
        case 1:
            return "QUIB2.0 Mode";
        case 2:
            return "QUIB2 Mode";
        case 3:
            return "QUIB3 Mode";
        case -1:
            return "QF6T Mode";
        default:
            return t >= -999 && t <= -2 ? "DLL Device Mode" : "";
    }
}

// A fresh log in the report's folder with what the program knows of the system and the
// instrument; the program runs without a log afterwards, as before.
void WriteReportLog(const std::string& file) {
    if (!WriteFileAtomically(file, "DebugLevel=5\r\n")) return;
    if (!StartDebugLog(file)) return;
    ResetDebugTime("Debug report");
    LogSystemInformation();
    GetCodePageInfo();
    WriteDebugLog("Code page = " + IntToStr(Core.AnsiCodePage));
    WriteDebugLog("QUIB Version = " + App.ProgramVersion);
    if (const std::string model = ModelLine(); !model.empty()) WriteDebugLog(model);
    WriteDebugLog("Installation folder = " + ProgramFolder());
    if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen) {
        WriteDebugLog("Firmware v" + IntToStr(Instrument.FirmwareVersion[0]) + "." +
                      IntToStr(Instrument.FirmwareVersion[1]));
        try {
            if (ReadUSBFlash()) LogHexDump(App.InstrumentType > BuiltInModel2 ? 32768 : 8192, "Flash");
            if (ReadUSBEEPROM()) LogHexDumpEnciphered(512, "EEPROM");
        } catch (const EUSBError& error) {
            WriteDebugLog(error.what());
        }
        WriteDebugLogRaw("END");
    }
    StopDebugLog();
}

}  // namespace

std::string DebugReportFolder() {
    return ProgramFolder() + "tmp/debug/";
}
std::string DebugReportArchive() {
    return ProgramFolder() + "tmp/debug.zip";
}

std::string BuildDebugReport() {
    const std::string folder = DebugReportFolder();
    QDir().mkpath(QString::fromStdString(folder));
    DeleteMatchingFiles(folder + "*", "");

    // The whole instrument state, as a state file named "debug".
    CallHook(ShellHooks.WriteInstrumentState, false, folder + "debug.bck_qucom");
    CopyFileWritable(ProgramFolder() + "statistics", folder + "statistics", false);
    MoveMatchingFiles(ProgramFolder() + "tmp/auto/*", folder);

    if (Core.DebugLogOn) {
        // The program's own log, closed for the copy and then continued.
        const int32_t level = Core.DebugLevel;
        StopDebugLog();
        CopyFileWritable(ProgramFolder() + "Debug.txt", folder + "Debug.txt", false);
        ResumeDebugLog(ProgramFolder() + "Debug.txt", level);
    } else {
        WriteReportLog(folder + "Debug.txt");
    }

    const std::string archive = DebugReportArchive();
    std::error_code e;
    fs::remove(archive, e);
    if (!AddFilesToZip(archive, folder, "*")) return {};
    return archive;
}

void SendDebugReport() {
    const std::string archive = BuildDebugReport();
    const std::string tmp = ProgramFolder() + "tmp/";
    MailFallbackText =
        "You can find the compiled debug data in " + tmp + " ." + "\r" + "Please email debug.zip manually.";
    if (archive.empty()) {
        MessageBox("The debug data could not be packed into " + DebugReportArchive() + ".", "Error",
                   MB_OK | MB_ICONERROR);
        OpenWithDesktop(DebugReportFolder());
        return;
    }
    if (SendMail("QUIB" + App.ProgramVersion + " debug info", "Add your comments here...", archive,
                 App.MakerEmail, "QX7MRL", "", "") != 0)
        OpenWithDesktop(tmp);
}

}  // namespace quib
