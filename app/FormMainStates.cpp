// app/FormMainStates.cpp
// The main window's memory-space and instrument-state commands: saving the program folder's
// files as a state (unpacked or as a ".zis" archive), loading one back and re-initialising the
// program from it as at start, the display states, the default states (which the window's key
// handling loads on Alt+1 .. Alt+9 through LoadDefaultState) and the memory-space file's
// switches.
#include "app/FormMain.h"

#include "files/LibraryStateFiles.h"
#include "instrument/AnalyzerDLLInterface.h"

#include "app/ShellHooks.h"

#include "core/FileUtils.h"
#include "core/FrequencyPlan.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "core/TextFiles.h"
#include "display/diagrams/StorageScreen.h"
#include "files/LibraryStateFiles.h"
#include "instrument/AnalyzerDLLInterface.h"
#include "files/CommonIni.h"
#include "files/SettingsFile.h"
#include "files/gui/F_OpenIState.h"
#include "files/InstrumentIni.h"
#include "files/InstrumentStates.h"
#include "files/MasterCalFiles.h"
#include "files/MemorySpaces.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/ScriptingState.h"
#include "tools/FormSpec.h"
#include "tools/SpecFitTool.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include <algorithm>

namespace quib {

namespace {

// Each description is followed by its mask. The ending of the name picked here later decides
// through IsStateArchive whether the state becomes one archive or a set of copies.
constexpr const char* StateFilter = "zipped backup files|*.zis|QUIB backup files|*.bck_qucom";

// The one fixed memory-space file. The plain menu commands, the shell's save hook and the reload
// after a state load all use this path, so what one writes the others find.
std::string MemorySpacesFile() { return ProgramFolder() + MemorySpacesFileName; }

// The folder of the state dialogs' mask, with its separator.
std::string StateFolder() { return ExtractFilePath(Files.StateDir); }

// A state that names other libraries or programs than those in use is loaded only when the user
// agrees: loading it would have the program load or start what it names.
bool ConfirmForeignPrograms(const std::string& stateFile, bool full) {
    const std::vector<std::string> foreign = ForeignProgramsInState(stateFile, full);
    if (foreign.empty()) return true;
    std::string list;
    // Each entry brings its own line break in front, so the list can follow the colon of the
    // message directly.
    for (const std::string& line : foreign) list += "\r\n" + line;
    // Only an explicit Yes lets the load go on; every other result of the box counts as a refusal.
    return MessageDlg("The instrument state " + ExtractFileName(stateFile) +
                          " names libraries or programs that are not in use now:" + list +
                          "\r\n\r\nLoad the state and use them?",
                      mtWarning, {mbYes, mbNo}) == mrYes;
}

// The memory-space file prompts: data files, ".dat" added to a typed name without extension.
constexpr const char* MemorySpaceFilter = "data files (*.dat)|*.dat";

// On cancel it returns false and leaves fileName untouched, so callers have to stop there.
bool AskMemorySpaceTarget(const char* title, std::string& fileName) {
    TSaveDialog SaveMspcDat;
    SaveMspcDat.Title = title;
    SaveMspcDat.Filter = MemorySpaceFilter;
    SaveMspcDat.DefaultExt = "*.dat";
    if (!SaveMspcDat.Execute()) return false;
    fileName = SaveMspcDat.FileName;
    return true;
}

// The reason has to stay a reference. Callers pass the save call and the string it fills in one
// argument list, whose order of evaluation is not fixed; a copy could be taken while the string is
// still empty. Through the reference the text is read here, after the save has finished. A
// successful save shows nothing.
void ReportMemorySpaceSave(bool saved, const std::string& why) {
    if (!saved) MessageBox("The memory spaces could not be saved:\r\n" + why, "Error", MB_OK | MB_ICONERROR);
}

}  // namespace

// Needs Save1 and Retrieve1 to exist. It runs once through items, shell hooks, connections and
// check marks; the order of the add calls is the order in the menus.
void TFormMain::CreateStateMenus() {
    InstrumentState1 = Save1->addAction("&Instrument State");
    InstrumentState1->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_I));
    DisplayState1 = Save1->addAction("&Display State");
    DisplayState1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
    AutosaveMemorySpaces1 = Save1->addAction("&Autosave Memory Spaces");
    AutosaveMemorySpaces1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
    AutosaveMemorySpaces1->setCheckable(true);
    MemorySpaces1 = Save1->addAction("&Memory Spaces");
    // Hidden items are still created and connected below, so the handler table needs no special
    // case for them.
    MemorySpaces1->setVisible(false);
    MemorySpacesTo1 = Save1->addMenu("Memory Spaces to ...");
    MemorySpacesTo1->menuAction()->setVisible(false);
    ASCIIFile1 = MemorySpacesTo1->addAction("ASCII File");
    binaryFile1 = MemorySpacesTo1->addAction("binary File");

    InstrumentState4 = Retrieve1->addAction("&Instrument State");
    InstrumentState4->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    DisplayState2 = Retrieve1->addAction("&Display State");
    DisplayState2->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
    InstrumentState3 = Retrieve1->addMenu("Instrument State invalid");
    InstrumentState3->menuAction()->setVisible(false);
    nohardwaresettings1 = InstrumentState3->addAction("Ignore Hardware Settings");
    nohardwaresettings1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    InstrumentState2 = InstrumentState3->addAction("&Full");
    AutoretrieveMemorySpaces1 = Retrieve1->addAction("Autoretrieve Memory Spaces");
    AutoretrieveMemorySpaces1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    AutoretrieveMemorySpaces1->setCheckable(true);
    // The M of "&Retrieve" is the master calibration's.
    MemorySpaces2 = Retrieve1->addAction("M&emory Spaces");
    MemorySpacesfromFile1 = Retrieve1->addAction("Memory Spaces from File");
    MemorySpacesfromFile1->setVisible(false);

    // The shell's start-up, keys, close and setup guard reach the states through these.
    ShellHooks.LoadInstrumentState = [this](const std::string& fileName, bool full) {
        // The flag and the argument are set alike because LoadInstrumentState, when given an empty
        // name, takes the flag instead of its argument once a file is chosen.
        Files.LoadHardwareSettings = full;
        const bool loaded = LoadInstrumentState(fileName, full);
        // LoadInstrumentState only marks the storage screen's pictures as pending, so each caller
        // in this file follows it with the reload. The result is held meanwhile to be returned.
        ReloadPendingStorageScreen();
        return loaded;
    };
    ShellHooks.WriteInstrumentState = [this](const std::string& fileName) { return WriteInstrumentState(fileName, true); };
    ShellHooks.SaveMemorySpaces = [] {
        std::string why;
        const bool saved = SaveMemorySpaces(MemorySpacesFile(), &why);
        ReportMemorySpaceSave(saved, why);
        return saved;
    };


    // Pairs each action with its handler. Retrieve's "&Instrument State" and the submenu's "&Full"
    // share InstrumentState2Click, so both do a full load.
    const std::pair<QAction*, void (TFormMain::*)()> commands[] = {
        {InstrumentState1, &TFormMain::InstrumentState1Click},
        {DisplayState1, &TFormMain::DisplayState1Click},
        {AutosaveMemorySpaces1, &TFormMain::AutosaveMemorySpaces1Click},
        {MemorySpaces1, &TFormMain::MemorySpaces1Click},
        {ASCIIFile1, &TFormMain::ASCIIFile1Click},
        {binaryFile1, &TFormMain::binaryFile1Click},
        {InstrumentState4, &TFormMain::InstrumentState2Click},
        {DisplayState2, &TFormMain::DisplayState2Click},
        {nohardwaresettings1, &TFormMain::nohardwaresettings1Click},
        {InstrumentState2, &TFormMain::InstrumentState2Click},
        {AutoretrieveMemorySpaces1, &TFormMain::AutoretrieveMemorySpaces1Click},
        {MemorySpaces2, &TFormMain::MemorySpaces2Click},
        {MemorySpacesfromFile1, &TFormMain::MemorySpacesfromFile1Click},
    };
    // The handler is captured by an initializer because a structured binding cannot be captured
    // portably by name. The lambda takes no argument and so drops the checked flag of triggered;
    // the switch handlers ask their action instead.
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });

    // setChecked does not emit triggered, so setting the marks from the settings does not run the
    // handlers just connected.
    AutosaveMemorySpaces1->setChecked(Files.AutosaveMemorySpaces);
    AutoretrieveMemorySpaces1->setChecked(Files.AutoretrieveMemorySpaces);
}

// Qt has already flipped the mark when triggered arrives, so isChecked is the state the user
// wants. The setter returns the status text, and the other switch's mark is then read back from
// Files so that both menus show what is in force.
void TFormMain::AutosaveMemorySpaces1Click() {
    ShowStatus(SetAutosaveMemorySpaces(AutosaveMemorySpaces1->isChecked()));
    AutoretrieveMemorySpaces1->setChecked(Files.AutoretrieveMemorySpaces);
}

// The mirror of the autosave handler: it sets its own switch and reads the autosave mark back.
void TFormMain::AutoretrieveMemorySpaces1Click() {
    ShowStatus(SetAutoretrieveMemorySpaces(AutoretrieveMemorySpaces1->isChecked()));
    AutosaveMemorySpaces1->setChecked(Files.AutosaveMemorySpaces);
}

void TFormMain::MemorySpaces1Click() {
    std::string why;
    ReportMemorySpaceSave(SaveMemorySpaces(MemorySpacesFile(), &why), why);
}

// The labels are refreshed after the load because they may describe the data just replaced.
void TFormMain::MemorySpaces2Click() {
    LoadMemorySpaces(MemorySpacesFile());
    UpdateLabels();
}

void TFormMain::ASCIIFile1Click() {
    std::string fileName, why;
    if (!AskMemorySpaceTarget("Memory Spaces to ASCII File", fileName)) return;
    ReportMemorySpaceSave(SaveMemorySpacesASCII(fileName, &why), why);
}

// Uses the same writer as the fixed memory-space file, under a name the user chooses; the ASCII
// command has a writer of its own.
void TFormMain::binaryFile1Click() {
    std::string fileName, why;
    if (!AskMemorySpaceTarget("Memory Spaces to binary File", fileName)) return;
    ReportMemorySpaceSave(SaveMemorySpaces(fileName, &why), why);
}

void TFormMain::MemorySpacesfromFile1Click() {
    TOpenDialog OpenMspcDat;
    OpenMspcDat.Title = "Memory Spaces from File";
    OpenMspcDat.Filter = MemorySpaceFilter;
    if (!OpenMspcDat.Execute()) return;
    LoadMemorySpaces(OpenMspcDat.FileName);
    UpdateLabels();
}

// Saving has two stages: the program folder's files are first brought up to date, then copied or
// packed into the state. The autosave, the library's state and the tester's files must therefore
// come before the write. stateFile has to be an archive name or a main file name already, as the
// callers prepare it.
bool TFormMain::WriteInstrumentState(const std::string& stateFile, bool withMemorySpaces) {
    AutosaveInstrumentState(Files.AutosaveMemorySpaces);
    // The selected instrument library's own state and calibration go with the state's copies.
    SaveDLLDeviceState();
    // The state takes the specification tester's working files as they are on its window now.
    if (FormSpec && FormSpec->isVisible()) {
        FormSpec->SaveSpec(ProgramFolder() + "QUIB.spec");
        SpecFitTool().SaveModel(ProgramFolder() + "SpecTesterOptimizerModel.mod");
    }
    // Whether the window is maximized must be read before showNormal changes it. The window is
    // maximized again after the write, whether that succeeded or not.
    const bool maximized = isMaximized();
    if (maximized) showNormal();
    std::string failures;
    // Both writers collect their failures in the same text, which is shown in one message after
    // the window is back in place.
    const bool ok = IsStateArchive(stateFile) ? WriteStateArchive(stateFile, withMemorySpaces, &failures)
                                              : WriteStateCopies(stateFile, withMemorySpaces, &failures);
    if (Files.WasMaximized == 1 || maximized) showMaximized();
    if (!ok) MessageBox("The instrument state could not be saved:\r\n" + failures, "Error", MB_OK | MB_ICONERROR);
    return ok;
}

void TFormMain::InstrumentState1Click() {
    std::string comment = Files.StateComment;
    if (AskCalComment(comment) != mrOk) return;
    // Stored before the write, since the autosave inside WriteInstrumentState works from Files and
    // not from this local copy.
    Files.StateComment = comment;
    TSaveDialog SaveState;
    SaveState.Title = "Save Instrument State";
    SaveState.Filter = StateFilter;
    SaveState.DefaultExt = "zis";
    SaveState.InitialDir = StateFolder();
    SaveState.FileName = ExtractFileName(Files.StateDir);
    if (!SaveState.Execute()) return;
    // The mask is remembered for the next dialog: StateFolder takes its folder and ExtractFileName
    // its name part.
    Files.StateDir = MakeFileMask(SaveState.FileName);
    // An archive keeps the chosen name, any other choice is mapped to the state's main file. The
    // overwrite question below then concerns the file that will really be written.
    const std::string target = IsStateArchive(SaveState.FileName) ? SaveState.FileName : StateMainFile(SaveState.FileName);
    if (!ConfirmOverwrite(target)) return;
    // An open storage screen is saved first, so that its current content is in place when the
    // state's files are collected.
    if (Display.StorageScreenActive) SS_SaveClick();
    WriteInstrumentState(target, true);
}

// A display state is a single file, a copy of the common settings, unlike an instrument state with
// its set of files or archive.
void TFormMain::DisplayState1Click() {
    std::string comment = Files.StateComment;
    if (AskCalComment(comment) != mrOk) return;
    TSaveDialog SaveDState;
    SaveDState.Title = "Save Display State";
    SaveDState.Filter = "QUIB backup files|*.bck_qucom";
    SaveDState.DefaultExt = "bck_qucom";
    SaveDState.InitialDir = StateFolder();
    SaveDState.FileName = "*.bck_qucom";
    if (!SaveDState.Execute()) return;
    Files.StateDir = MakeFileMask(SaveDState.FileName);
    const std::string target = StateMainFile(SaveDState.FileName);
    if (!ConfirmOverwrite(target)) return;
    // The program folder's common settings carry the mark of a display state only for the copy.
    Files.StateComment = "Disp.State: " + comment;
    // Has to run between the two assignments of the comment. With the comment "filter", the
    // settings are written with "Disp.State: filter", while Files.StateComment holds "filter"
    // again afterwards.
    AutosaveInstrumentState(Files.AutosaveMemorySpaces);
    Files.StateComment = comment;
    if (!CopyFileWritable(ProgramFolder() + CommonIniName, target, false))
        MessageBox("The display state could not be saved to " + target + "!", "Error", MB_OK | MB_ICONERROR);
    if (Files.WasMaximized == 1) showMaximized();
}

// The path without dialogs: a fixed comment replaces the user's, and neither a file name nor an
// overwrite is asked for. A failed write still shows the message box of WriteInstrumentState.
bool TFormMain::SaveInstrumentState(const std::string& fileName) {
    Calibration.CommentText = "saved via RC command";
    Files.StateComment = Calibration.CommentText;
    if (Display.StorageScreenActive) SS_SaveClick();
    return WriteInstrumentState(IsStateArchive(fileName) ? fileName : StateMainFile(fileName), true);
}

// Execute returns 1 when a file was chosen; otherwise fileName stays as it was.
bool TFormMain::ChooseStateFile(std::string& fileName) {
    TF_OpenIState* manager = StateManagerWindow();
    if (manager->Execute() != 1) return false;
    fileName = manager->ChosenFile;
    return true;
}

// Each return of false lies before DeleteStorageFiles, so a refused or failed choice leaves the
// program folder's files alone. From there on the steps run to the end: restore files, read
// settings, reselect the library, reload calibration and memory spaces, refresh the window.
bool TFormMain::LoadInstrumentState(const std::string& stateFile, bool full) {
    std::string chosen = stateFile;
    if (chosen.empty()) {
        if (!ChooseStateFile(chosen)) return false;
        // Read only after the state manager has closed, so the flag's value at that moment
        // decides, not the argument.
        full = Files.LoadHardwareSettings;
    }
    // An archive is unpacked into a folder of its own, which goes with this load.
    TUnpackedState unpacked;
    // The unpacked folder is declared outside this block because the restore steps further down
    // still read from it through chosen.
    if (IsStateArchive(chosen)) {
        if (!unpacked.Unpack(chosen)) {
            ShowStatus("Instrument state file " + chosen + " cannot be unpacked. Nothing loaded.");
            return false;
        }
        chosen = unpacked.MainFile();
    }
    if (!CheckFileExists(StateMainFile(chosen))) {
        ShowStatus("Instrument state file " + chosen + " not found. Cannot load.");
        return false;
    }
    // Asked on the unpacked main file, so archives and plain states are checked alike, and before
    // anything is deleted or restored.
    if (!ConfirmForeignPrograms(chosen, full)) return false;

    // Must come before RestoreStateSettings, which brings the state's own pictures; afterwards it
    // would delete those.
    DeleteStorageFiles(ProgramFolder());
    showNormal();
    // Cleared here and tested near the end, so the window is maximized again only if the steps in
    // between set the flag to 1.
    Files.WasMaximized = 0;
    if (Display.ZoomActive) Unzoom1Click();

    // The result tells whether memory spaces belong to this load. It is kept until the settings
    // and the calibration are in place, and only then is the file read.
    const bool memorySpaces = RestoreStateSettings(chosen, full);
    // The storage screen's pictures came back with the state; the storage screen reloads them.
    Files.StorageReloadPending = true;
    // The settings are read as at start; the master calibration names and the optimizer picture
    // now come from the restored files.
    // A library the state restores the files of is let go first, and selected anew after.
    if (full && AnalyzerDLLLoaded()) DeselectDLLDevice();
    LoadAllSettings();
    RestoreStateFilesAfterSettings(chosen);
    RestoreDLLDeviceFiles(chosen, full);
    // The type tested here comes from the settings just read. Selection waits for
    // RestoreDLLDeviceFiles, so the library starts with the restored files; one that was not let
    // go above stays selected.
    if (IsInstrumentLibrary(App.InstrumentType) && !AnalyzerDLLLoaded()) SelectDLLDevice();
    // The libraries the restored settings name; those from elsewhere were agreed to above.
    LoadSettingsLibraries(true);
    ReloadCalibrationState();
    RefreshDisplayLabels();
    if (memorySpaces) LoadMemorySpaces(MemorySpacesFile());
    UpdateFrequencyPlan();
    ShowSweepRange();
    if (Files.WasMaximized == 1) showMaximized();
    EnableSweepControls(true);
    if (FormSpec) FormSpec->LoadSpec(ProgramFolder() + "QUIB.spec");
    AutosaveMemorySpaces1->setChecked(Files.AutosaveMemorySpaces);
    AutoretrieveMemorySpaces1->setChecked(Files.AutoretrieveMemorySpaces);
    ShowGateLabels();
    Display.RedrawRequested = true;
    return true;
}

void TFormMain::RefreshDisplayLabels() {
    UpdateLabels();
    RepaintMarkerSymbols();
}

// Both labels share one unit. The index is clamped to the six table entries, so 7 is treated as 5
// and -1 as 0 instead of reading past the tables. The gate times are held in seconds and divided
// by the unit's factor.
void TFormMain::ShowGateLabels() {
    const size_t unit = size_t(std::clamp(Core.TimeUnitIndex, 0, 5));
    const auto text = [unit](double seconds) {
        return FloatToStrGeneral(seconds / TimeUnitFactors[unit], 15) + " " + TimeUnitNames[unit];
    };
    LGL->setText(AnsiToQString(text(Display.GateStart)));
    LGR->setText(AnsiToQString(text(Display.GateStop)));
}

// The empty name makes LoadInstrumentState open the state manager.
void TFormMain::InstrumentState2Click() {
    Files.LoadHardwareSettings = true;
    LoadInstrumentState("", true);
    ReloadPendingStorageScreen();
}

bool TFormMain::KeepHardwareSettings() {
    std::string why;
    if (WriteInstrumentIni("", &why)) return true;
    MessageBox("The settings could not be saved:\r\nQUIB.ini: " + why, "Error", MB_OK | MB_ICONERROR);
    return false;
}

// The load rereads the settings from their files, so the present ones must be on disk first; if
// that write fails, nothing is loaded.
void TFormMain::nohardwaresettings1Click() {
    if (!KeepHardwareSettings()) return;
    Files.LoadHardwareSettings = false;
    LoadInstrumentState("", false);
    ReloadPendingStorageScreen();
}

// Saves the current state of the program folder, then takes the same way as "Ignore Hardware
// Settings", including its choice of file.
void TFormMain::DisplayState2Click() {
    AutosaveInstrumentState(Files.AutosaveMemorySpaces);
    nohardwaresettings1Click();
}

void TFormMain::LoadDefaultState(int32_t n) {
    // The number is used directly as the index, so slot 0 is not reachable. Numbers outside 1 to 9
    // are ignored without a message, while an empty slot or an absent file is reported.
    if (n < 1 || n > 9) return;
    const std::string& name = Files.DefaultStates[size_t(n)];
    if (name.empty()) {
        ShowStatus("Default instrument state #" + IntToStr(n) + " not defined. Cannot load.");
        return;
    }
    if (!CheckFileExists(name)) {
        ShowStatus("Instrument state file " + name + " not found. Cannot load.");
        return;
    }
    Files.LoadHardwareSettings = true;
    const bool loaded = LoadInstrumentState(name, true);
    ReloadPendingStorageScreen();
    // Shown only on success, so that a failure text from LoadInstrumentState stays on the status
    // line.
    if (loaded) ShowStatus("Instrument state file " + name + " loaded successfully.");
}

}  // namespace quib
