// app/FormMainMenus.cpp
// The main menu. Every item is created here once; the topic files connect the items whose
// commands exist, and the sweep locks and hides them (EnableSweepControls).
#include "app/FormMain.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace quib {

void TFormMain::CreateMainMenu() {
    QMenuBar* bar = menuBar();

    File1 = bar->addMenu("&File");
    ImportData1 = File1->addMenu("&Import Data");
    Save1 = File1->addMenu("Sa&ve");
    Retrieve1 = File1->addMenu("&Retrieve");
    Preset1 = File1->addMenu("Preset");
    File1->addSeparator();
    // "E&xit": the E belongs to "&Export Data".
    Exit1 = File1->addAction("E&xit");
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });

    Measure1 = bar->addMenu("&Measure");
    Calibrate1 = Measure1->addAction("&Calibrate");
    CalibrationKit1 = Measure1->addAction("Calibration &Kit");
    Direction1 = Measure1->addMenu("&Direction");
    Forwd = Direction1->addAction("&Forward (S11,S21)");
    Backwd = Direction1->addAction("&Reverse (S22,S12)");
    Forwd->setCheckable(true);
    Backwd->setCheckable(true);
    connect(Forwd, &QAction::triggered, this, [this] { ForwdClick(); });
    connect(Backwd, &QAction::triggered, this, [this] { BackwdClick(); });
    SParameters1 = Measure1->addMenu("&S-Parameters");
    TwoPort1 = SParameters1->addMenu("&2-Port");
    toMemory1 = TwoPort1->addAction("to &Memory   F2");
    toFile1 = TwoPort1->addAction("to &File");
    N3Port2 = SParameters1->addAction("&3-Port    F3");
    EnforceSweep1 = Measure1->addMenu("Enforce Sweep");
    PwrSweep = Measure1->addAction("Power Sweep");
    SpecificationTester1 = Measure1->addAction("Specification Tester");

    Settings1 = bar->addMenu("&Settings");
    Sweep1 = Settings1->addAction("&Sweep");
    FrequencyRange1 = Settings1->addMenu("&Frequency Range");
    LinearSweep1 = FrequencyRange1->addAction("Linear Sweep");
    LogarithmicSweep1 = FrequencyRange1->addAction("Logarithmic Sweep");
    ListedSweep1 = FrequencyRange1->addAction("Listed Sweep");

    Options1 = bar->addMenu("&Options");
    SelectInstrument1 = Options1->addMenu("Select Instrument");
    ConfigureInstruments = Options1->addMenu("Add to / Remove from Select List");
    OperationMode1 = Options1->addMenu("&Operation Mode");
    Setup1 = Options1->addAction("&Setup");
    connect(Setup1, &QAction::triggered, this, [this] { SetupClick(); });
    CreateInstrumentMenu();

    PopupTXLevel = new QMenu(this);
    SetLevels1 = PopupTXLevel->addAction("Set Levels");
    PopupSetLevels = new QMenu(this);
    SetLevels2 = PopupSetLevels->addAction("Set Levels");

    Tools1 = bar->addMenu("&Tools");
    MatchingTool1 = Tools1->addAction("&Matching Tool");
    Restoreu1 = Tools1->addAction("Restore &Unmatched");
    CopyDisplayDatatoS2PBuffer1 = Tools1->addAction("&Copy Display Data to S2P-Buffer");
    CrystalAnalyzer1 = Tools1->addAction("Crystal &Analyzer");
    N3PortAnalyzer1 = Tools1->addAction("&3-Port Analyzer");
    CustomPlotter1 = Tools1->addAction("Custom Plotter");
    CustomPlotter1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    ConfigureTools1 = Tools1->addAction("Configure &Tools");

    // Shown when a data-client library is present.
    DataClientMain = bar->addMenu("Data Client");
    DataClientMain->menuAction()->setVisible(false);

    Help1 = bar->addMenu("&Help");
    About1 = Help1->addAction("A&bout...");
    ConfigureHelp1 = Help1->addAction("Configure Help");
}

// Every command's window is built now; a command added before its window goes here so that it
// shows disabled rather than doing nothing.
std::vector<QAction*> TFormMain::CommandsWithoutWindow() const { return {}; }

void TFormMain::DisableCommandsWithoutWindow() {
    for (QAction* item : CommandsWithoutWindow()) item->setEnabled(false);
}

void TFormMain::Exit1Click() { close(); }

}  // namespace quib
