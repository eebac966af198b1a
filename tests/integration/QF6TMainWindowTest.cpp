// The second family's analyzer on its parallel port and on its USB interface, started and swept
// by the main window as a user does it: the program folder's settings select the family and its
// interface, the emulator's port carries the board's DDS pair and detector converters and its
// packet backend answers the USB interface's packets, and a click on the sweep button measures a
// device file.
#include "app/FormMain.h"

#include "app/FormQF6TSetUp.h"
#include "measure/gui/FQF6TSweep.h"

#include "files/CalFile.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/integration/EmulatedMainWindow.h"
#include "tests/integration/EmulatedSweepHarness.h"
#include "tests/support/ProgramHome.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

const std::string OnePort = std::string(QUIB_TEST_FIXTURES) + "/oneport.s1p";
const std::string DefaultQF6TIni = std::string(QUIB_TEST_SOURCE_DIR) + "/tests/files/fixtures/golden-QF6T.ini";

// The detectors' raw reading of a unit reflection: the converters' scale, which calibration
// removes (four phase steps, no offset left).
constexpr double RawUnit = 524288;  // 2^19

class QF6TMainWindow : public TEmulatedMainWindow {
protected:
    void TearDown() override {
        TEmulatedMainWindow::TearDown();
        // The folder is the other tests' again: the built-in analyzer on USB, no second family.
        if (!SavedSettings.empty()) WriteFileBytes(Home.Folder + "QUIB.ini", SavedSettings);
        for (const char* file : {"QF6T.ini", "QF6T.cal", "bench.cal"}) std::remove((Home.Folder + file).c_str());
        Home.WriteEmulatorIni({{"LPTDevice", "builtin"}, {"QF6TDetectors", "3"}, {"QF6TUSB", "ready"},
                               {"QF6TFault", "none"}});
    }

    // The window starts on the second family with its default settings on the parallel port, or
    // on its USB interface (the emulator's packet backend in the program folder).
    void StartQF6T(bool usb = false, const std::vector<std::pair<std::string, std::string>>& edits = {}) {
        SavedSettings = ReadFileBytes(Home.Folder + "QUIB.ini");
        std::string settings = SavedSettings;
        const size_t at = settings.find("QUIB=3");
        ASSERT_NE(at, std::string::npos);
        settings.replace(at, 6, "QUIB=-1");
        WriteFileBytes(Home.Folder + "QUIB.ini", settings);
        std::string qf6t = ReadFileBytes(DefaultQF6TIni);
        if (usb) qf6t.replace(qf6t.find("Interface=0"), 11, "Interface=1");
        for (const auto& [from, to] : edits) qf6t.replace(qf6t.find(from), from.size(), to);
        WriteFileBytes(Home.Folder + "QF6T.ini", qf6t);
        App.StartingUp = true;
        Form = std::make_unique<TFormMain>();
        Form->resize(1000, 700);
        Form->StartInstrument();
        Form->show();
        ASSERT_EQ(App.InstrumentType, InstrumentTypeQF6T);
    }

    bool Idle() const { return !Form->SpeedButtonSweep->isChecked() && Sweep.SweepIdle; }

    // The family's setup as the user opens it: the main window's setup command.
    TFqf6tSetUp& OpenSetup() {
        Form->Setup1->trigger();
        EXPECT_NE(Fqf6tSetUp, nullptr);
        EXPECT_TRUE(Fqf6tSetUp->isVisible());
        return *Fqf6tSetUp;
    }

    // A calibration of Points points from FStart to FStop whose forward thru reads Mark (the
    // imaginary part the frequency in MHz), its standards all measured.
    static void Calibrate(int32_t points, double fStart, double fStop, double mark) {
        Sweep.FStart = fStart;
        Sweep.FStop = fStop;
        Sweep.SweepType = 1;
        if (points == Sweep.NumPoints) SetNumberOfPoints(points + 1);
        ASSERT_TRUE(SetNumberOfPoints(points));
        for (int32_t i = 0; i < points; ++i) {
            Calibration.MeasShort[0][i] = {-1, 0};
            Calibration.MeasOpen[0][i] = {1, 0};
            Calibration.MeasLoad[0][i] = {0, 0};
            Calibration.MeasThru[0][i] = {mark, Sweep.Frequencies[i] / 1e6};
        }
        Calibration.MeasuredStandards[0] = Calibration.CalStatus[0] = 0x17;
    }

    std::string SavedSettings;
    TTestDialogs Dialogs;
};

// The start finds both detectors; a sweep in the acquisition mode of the settings (the normal
// mode of the defaults, the ultrafast mode of two phase steps without settling, whose basic
// readings keep the converters' midscale) reads the device.
TEST_F(QF6TMainWindow, StartFindsBothDetectorsAndASweepMeasuresAOnePortFile) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> settings;
        double offset;
    } cases[] = {
        {"normal mode", {}, 0},
        {"ultrafast mode", {{"qf6t_FFT=1", "qf6t_FFT=0"}, {"DUT_Settling=1", "DUT_Settling=0"}}, 4194304},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Home.WriteEmulatorIni({{"DUT", OnePort},
                               {"ErrorBox", "none"},
                               {"NoiseDb", "off"},
                               {"Speed", "realtime"},
                               {"LPTDevice", "qf6t"},
                               {"QF6TDetectors", "3"}});
        Traces.TraceEnabled = {};
        Traces.TraceEnabled[1] = true;
        Traces.TraceType[1] = 1;
        ASSERT_NO_FATAL_FAILURE(StartQF6T(false, c.settings));
        EXPECT_EQ(Form->StatusBar1->currentMessage(), "QF6T VNA support started, 2 detectors found!");
        EXPECT_EQ(Instrument.QF6TDetectorMask, 3);

        SetSweep(21, 10e6, 70e6);
        Form->SpeedButtonSweep->click();
        ASSERT_TRUE(PumpUntil([&] { return Idle(); })) << Form->StatusBar1->currentMessage().toStdString();
        EXPECT_EQ(Sweep.SweepPoint, 21);
        std::vector<TCx> expected;
        for (const TSParameters& p : DutOnGrid(OnePort)) expected.push_back(p.S11);
        const TComplex* data = DataSpaceBlock(1);
        TComplexArray got;
        for (int32_t i = 0; i < Sweep.NumPoints; ++i)
            got.push_back({(data[i].Re - c.offset) / RawUnit, (data[i].Im - c.offset) / RawUnit});
        ExpectReadings(got, expected, "S11", 0.05, 0.5);
        StopForm();
        WriteFileBytes(Home.Folder + "QUIB.ini", SavedSettings);
    }
}

// Expected both detectors, the board has one: the user is asked whether to look again; after a
// Cancel the start goes on with the one found.
TEST_F(QF6TMainWindow, MissingDetectorAsksForARescan) {
    Home.WriteEmulatorIni({{"LPTDevice", "qf6t"}, {"QF6TDetectors", "1"}});
    Dialogs.AnswerMessage("Found 1 detectors, not number of expected detectors ( 2 )! Rescan?", mrCancel,
                          "QUIB: Available QF6T detectors");
    ASSERT_NO_FATAL_FAILURE(StartQF6T());
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "QF6T VNA support started, 1 detectors found!");
    EXPECT_EQ(Instrument.QF6TDetectorMask, 1);
}

// Nothing on the port: the start says so.
TEST_F(QF6TMainWindow, NoBoardIsReported) {
    Home.WriteEmulatorIni({{"LPTDevice", "none"}});
    Dialogs.AnswerMessage("Found 0 detectors", mrCancel, "QUIB: Available QF6T detectors");
    ASSERT_NO_FATAL_FAILURE(StartQF6T());
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Error: QF6T-VNA not found or missing driver!");
}

// The USB interface: the start scans both detectors, and the sweep thread's packets measure the
// device as the parallel port does.
TEST_F(QF6TMainWindow, UsbInterfaceStartsAndMeasuresAOnePortFile) {
    Home.WriteEmulatorIni({{"DUT", OnePort},
                           {"ErrorBox", "none"},
                           {"NoiseDb", "off"},
                           {"Speed", "fast"},
                           {"QF6TDetectors", "3"},
                           {"QF6TUSB", "ready"}});
    Traces.TraceEnabled = {};
    Traces.TraceEnabled[1] = true;
    Traces.TraceType[1] = 1;
    ASSERT_NO_FATAL_FAILURE(StartQF6T(true));
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "QF6T VNA USB mode support started, 2 detectors found!");

    SetSweep(21, 10e6, 70e6);
    Form->SpeedButtonSweep->click();
    ASSERT_TRUE(PumpUntil([&] { return Idle(); })) << Form->StatusBar1->currentMessage().toStdString();
    EXPECT_EQ(Sweep.SweepPoint, 21);
    std::vector<TCx> expected;
    for (const TSParameters& p : DutOnGrid(OnePort)) expected.push_back(p.S11);
    const TComplex* data = DataSpaceBlock(1);
    TComplexArray got;
    for (int32_t i = 0; i < Sweep.NumPoints; ++i) got.push_back({data[i].Re / RawUnit, data[i].Im / RawUnit});
    ExpectReadings(got, expected, "S11", 0.05, 0.5);
}

// The interface's start failures, each with its text.
TEST_F(QF6TMainWindow, UsbInterfaceStartFailuresAreReported) {
    struct Case {
        const char* state;
        const char* status;
    } cases[] = {
        {"noinstance", "Error: Could not initialize QL2DW USB-interface!"},
        {"nofirmware", "Error: Firmware string could not be read. Powercycle USB interface!"},
        {"off", "Error: QF6T VNA appears to be switched off!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Home.WriteEmulatorIni({{"QF6TUSB", c.state}});
        ASSERT_NO_FATAL_FAILURE(StartQF6T(true));
        EXPECT_EQ(Form->StatusBar1->currentMessage().toStdString(), c.status);
        StopForm();
        WriteFileBytes(Home.Folder + "QUIB.ini", SavedSettings);
    }
}

// An answer with the error bit ends the sweep with the interface's read error.
TEST_F(QF6TMainWindow, UsbReadErrorEndsTheSweep) {
    Home.WriteEmulatorIni({{"Speed", "fast"}, {"QF6TUSB", "ready"}, {"QF6TFault", "error@5"}});
    ASSERT_NO_FATAL_FAILURE(StartQF6T(true));
    SetSweep(21, 10e6, 70e6);
    Form->SpeedButtonSweep->click();
    ASSERT_TRUE(PumpUntil([&] { return Idle(); })) << Form->StatusBar1->currentMessage().toStdString();
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Error reading QL2DW USB interface");
    EXPECT_LT(Sweep.SweepPoint, 21);
}

// The main window's sweep settings command opens the family's own dialog; its settings choose
// the acquisition mode and show the time they take, and a refused entry keeps it open.
TEST_F(QF6TMainWindow, SweepSettingsDialogChoosesTheAcquisitionMode) {
    Home.WriteEmulatorIni({{"LPTDevice", "qf6t"}, {"QF6TDetectors", "3"}});
    ASSERT_NO_FATAL_FAILURE(StartQF6T());
    SetSweep(100, 10e6, 70e6);
    Form->Sweep1->trigger();
    ASSERT_NE(FQF6TSweep, nullptr);
    TFQF6TSweep& d = *FQF6TSweep;
    ASSERT_TRUE(d.isVisible());
    const auto status = [&d] { return d.StatusBar1->currentMessage().toStdString(); };
    const auto choose = [](QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    const auto type = [](QLineEdit* edit, const char* text) {
        edit->setText(text);
        emit edit->textEdited(text);
    };
    EXPECT_EQ(d.LabelSweep->text().toStdString(), "Time per datapoint = 5 msecs") << "the defaults: normal mode";

    choose(d.ComboFFT, 0);
    type(d.EditSettling, "0");
    EXPECT_EQ(d.LabelSweep->text().toStdString(), "Ultrafast mode. Time per datapoint = 1 msecs");
    EXPECT_EQ(status(), "Sweeptime = 0.1 secs");
    EXPECT_EQ(Sweep.QF6TAcqMode, 0);
    EXPECT_EQ(Sweep.QF6TPhaseTable, (std::vector<uint8_t>{0, 64}));

    choose(d.ComboFFT, 2);
    choose(d.ComboRate, 2);
    type(d.EditAverage, "2");
    type(d.EditSettling, "5");
    EXPECT_EQ(d.LabelSweep->text().toStdString(), "Time per datapoint = 37 msecs");
    EXPECT_EQ(Sweep.QF6TAcqMode, 2);
    EXPECT_EQ(Sweep.QF6TPhaseSteps, 8);

    type(d.EditSettling, "256");
    EXPECT_EQ(status(), "Not an allowed number, must 0...255!");
    EXPECT_EQ(Instrument.QF6TDUTSettling, 5);
    d.close();
    EXPECT_TRUE(d.isVisible()) << "a refused entry keeps the dialog open";
    type(d.EditSettling, "1");
    d.close();
    EXPECT_FALSE(d.isVisible());
}

// The setup command opens the family's setup: its test box choice sets the box's flags, a scale
// of 0 is refused, a reserved master calibration name keeps it open, and a change of interface
// starts the family on the other one.
TEST_F(QF6TMainWindow, SetupDialogTakesTheSettingsAndSwitchesTheInterface) {
    Home.WriteEmulatorIni({{"LPTDevice", "qf6t"}, {"QF6TDetectors", "3"}, {"QF6TUSB", "ready"}});
    ASSERT_NO_FATAL_FAILURE(StartQF6T());
    Form->Setup1->trigger();
    ASSERT_NE(Fqf6tSetUp, nullptr);
    TFqf6tSetUp& d = *Fqf6tSetUp;
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(d.LabelDet2->text().toStdString(), "Detector 2: is available");
    const auto choose = [](QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    const auto type = [](QLineEdit* edit, const char* text) {
        edit->setText(text);
        emit edit->editingFinished();
    };

    choose(d.ComboSBox, 4);  // "auto SP inverted polarity"
    EXPECT_TRUE(Instrument.QF6TTestbox);
    EXPECT_TRUE(Instrument.QF6TTestBoxAuto);
    EXPECT_FALSE(Instrument.QF6TRFIVMode);
    EXPECT_TRUE(Instrument.QF6TSBoxPolarity);
    choose(d.ComboSNum, 1);
    EXPECT_EQ(Instrument.QF6TSwitchNum, 2);
    EXPECT_EQ(d.LabelAlt->text().toStdString(), "Switch 1 is");

    type(d.EScale, "0");
    EXPECT_EQ(Sweep.fScale, 1);
    EXPECT_EQ(d.StatusBar1->currentMessage().toStdString(), "Error: Scale = 0 not allowed");
    type(d.EditLPT, "");
    EXPECT_EQ(Instrument.QF6TLPTAdress, 0x378) << "an empty address keeps the old one";
    d.CheckM1->setChecked(true);
    emit d.CheckM1->clicked(true);
    EXPECT_FALSE(d.CheckM2->isChecked());
    EXPECT_EQ(Instrument.QF6TThruDetector[0], 1);
    d.CheckM2->setChecked(true);
    emit d.CheckM2->clicked(true);
    EXPECT_EQ(Instrument.QF6TThruDetector[0], 2);

    Dialogs.AnswerMessage("Reserved filename! Select a different name!", mrOk, "Error");
    d.EditMC->setText("QUIV.CAL");
    emit d.EditMC->textEdited("QUIV.CAL");
    Dialogs.AnswerMessage("QUIV.CAL is a reserved filename! Select a different name!", mrOk, "Error");
    d.close();
    EXPECT_TRUE(d.isVisible());
    d.EditMC->setText("mine.cal");
    emit d.EditMC->textEdited("mine.cal");
    EXPECT_EQ(Calibration.MasterCalFileNames[1], "mine.cal");
    Calibration.MasterCalFileNames[1] = "QF6T_Mastercal.cal";

    choose(d.ComboInterface, 1);
    EXPECT_EQ(Instrument.QF6TInterface, 1);
    EXPECT_EQ(d.StatusBar1->currentMessage().toStdString(), "QF6T VNA USB mode support started, 2 detectors found!");
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(Form->isEnabled());
}

// "Browse and Load Master Cal.": a cancelled prompt changes nothing; a chosen file becomes the
// family's master calibration, the current calibration is kept in the family's own file and
// comes back, and the master is active on the current grid.
TEST_F(QF6TMainWindow, SetupLoadsTheChosenMasterCalibration) {
    Home.WriteEmulatorIni({{"LPTDevice", "qf6t"}, {"QF6TDetectors", "3"}});
    ASSERT_NO_FATAL_FAILURE(StartQF6T());
    // The master: five points from 1 to 5 MHz, thru 0.75; the current calibration: three points
    // from 1.5 to 4.5 MHz, thru 0.5.
    ASSERT_NO_FATAL_FAILURE(Calibrate(5, 1e6, 5e6, 0.75));
    ASSERT_TRUE(WriteCalFile(Home.Folder + "bench.cal", "bench master"));
    ASSERT_NO_FATAL_FAILURE(Calibrate(3, 1.5e6, 4.5e6, 0.5));
    Calibration.MasterCalFileName = Calibration.MasterCalFileNames[1] = "QF6T_Mastercal.cal";
    TFqf6tSetUp& d = OpenSetup();
    d.Pages->setCurrentIndex(1);
    ASSERT_TRUE(d.ButtonMC->isVisible());
    EXPECT_EQ(d.ButtonMC->text().toStdString(), "Browse and Load Master Cal.");

    Dialogs.AnswerOpen("");
    d.ButtonMC->click();
    EXPECT_EQ(d.EditMC->text().toStdString(), "QF6T_Mastercal.cal");
    EXPECT_EQ(Calibration.MasterCalFileNames[1], "QF6T_Mastercal.cal");
    EXPECT_FALSE(std::filesystem::exists(Home.Folder + "QF6T.cal")) << "a cancelled prompt writes nothing";
    EXPECT_FALSE(Calibration.MasterCalActive);

    Dialogs.AnswerOpen(Home.Folder + "bench.cal");
    d.ButtonMC->click();
    EXPECT_EQ(d.EditMC->text().toStdString(), "bench.cal") << "the name without its folder";
    EXPECT_EQ(Calibration.MasterCalFileNames[1], "bench.cal");
    EXPECT_EQ(Calibration.MasterCalFileName, "bench.cal");
    TCalFile familyFile;
    ASSERT_TRUE(LoadCalFile(Home.Folder + "QF6T.cal", familyFile).Complete);
    EXPECT_EQ(familyFile.Comment, "MasterCal QF6T Setup");
    EXPECT_EQ(Sweep.Frequencies, (TFloatArray{1.5e6, 3e6, 4.5e6}));
    EXPECT_EQ(Calibration.MeasThru[0].at(1).Re, 0.5);
    EXPECT_TRUE(Calibration.MasterCalActive);
    EXPECT_EQ(Calibration.MasterCalFreqs, (TFloatArray{1e6, 2e6, 3e6, 4e6, 5e6}));
    EXPECT_NEAR(Calibration.MeasThru[1].at(0).Re, 0.75, 1e-12);
    d.close();
    EXPECT_FALSE(d.isVisible());
}

// Opening the setup on the parallel port looks for the detectors again and shows what it found;
// on the USB interface, or without a port, the detectors of the start stay. The rate setting is
// kept and is what the converters get.
TEST_F(QF6TMainWindow, SetupOpenedOnTheParallelPortLooksForTheDetectors) {
    struct Case {
        const char* name;
        bool usb;
        const char* device;
        const char* detectors;
        const char* startPrompt;  // what the start asks about the detectors it found
        uint8_t before;           // the detectors the dialog finds recorded
        uint8_t after;
        const char* label1;
        const char* label2;
    } cases[] = {
        {"one detector left", false, "qf6t", "3", nullptr, 3, 1, "Detector 1: is available",
         "Detector 2: is not available"},
        {"both came back", false, "qf6t", "3", nullptr, 0, 3, "Detector 1: is available", "Detector 2: is available"},
        {"no port", false, "none", "3", "Found 0 detectors", 2, 2, "Detector 1: is not available",
         "Detector 2: is available"},
        {"USB interface", true, "qf6t", "3", nullptr, 0, 0, "Detector 1: is not available",
         "Detector 2: is not available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Home.WriteEmulatorIni({{"LPTDevice", c.device}, {"QF6TDetectors", c.detectors}, {"QF6TUSB", "ready"}});
        Instrument.QF6TDetectorMask = 0;  // as a program start finds it
        if (c.startPrompt) Dialogs.AnswerMessage(c.startPrompt, mrCancel, "QUIB: Available QF6T detectors");
        ASSERT_NO_FATAL_FAILURE(StartQF6T(c.usb, {{"ADC_Rate=1", "ADC_Rate=4"}}));
        if (std::string(c.name) == "one detector left")  // the board loses one after the start
            Home.WriteEmulatorIni({{"LPTDevice", c.device}, {"QF6TDetectors", "1"}});
        Instrument.QF6TDetectorMask = c.before;
        TFqf6tSetUp& d = OpenSetup();
        EXPECT_EQ(Instrument.QF6TDetectorMask, c.after);
        EXPECT_EQ(d.LabelDet1->text().toStdString(), c.label1);
        EXPECT_EQ(d.LabelDet2->text().toStdString(), c.label2);
        EXPECT_EQ(Instrument.QF6TADCRate, 4);
        d.close();
        d.show();  // the second opening finds the same and keeps the rate
        EXPECT_EQ(Instrument.QF6TDetectorMask, c.after);
        EXPECT_EQ(Instrument.QF6TADCRate, 4);
        d.close();
        StopForm();
        WriteFileBytes(Home.Folder + "QUIB.ini", SavedSettings);
    }
}

// The dialog comes back where the user left it, also after the program was started again with
// the settings file it wrote; Esc closes it as the close box does.
TEST_F(QF6TMainWindow, SetupComesBackWhereItWasLeft) {
    Home.WriteEmulatorIni({{"LPTDevice", "qf6t"}, {"QF6TDetectors", "3"}});
    const std::string commonIni = ReadFileBytes(Home.Folder + "QUCommon.ini");
    ASSERT_NO_FATAL_FAILURE(StartQF6T());
    TFqf6tSetUp* d = &OpenSetup();
    const QSize size = d->size();
    d->move(131, 87);
    const QPoint left = d->geometry().topLeft();
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(Form->isEnabled()) << "Esc gives the main window back";
    EXPECT_EQ(Files.WindowBounds[wtFqf6tS].Left, left.x());
    EXPECT_EQ(Files.WindowBounds[wtFqf6tS].Top, left.y());

    StopForm();  // the shutdown writes the settings
    Files.WindowBounds[wtFqf6tS] = {};
    WriteFileBytes(Home.Folder + "QUIB.ini", SavedSettings);
    ASSERT_NO_FATAL_FAILURE(StartQF6T());
    WriteFileBytes(Home.Folder + "QUCommon.ini", commonIni);
    d = &OpenSetup();
    EXPECT_EQ(d->geometry().topLeft(), left);
    EXPECT_EQ(d->size(), size) << "the dialog keeps its own size";
    EXPECT_TRUE(d->isEnabled()) << "the disabled main window leaves its setup usable";
    d->close();
}

}  // namespace
