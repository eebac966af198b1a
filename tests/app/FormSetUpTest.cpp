// The hardware setup dialog, offscreen: the close request and what closing applies, the tabs'
// visibility, and the audio and DDS handlers on the worked numbers, against the recording
// stand-in of the USB library.
#include "app/FormSetUp.h"

#include "app/FormMain.h"
#include "app/InstrumentProfiles.h"
#include "core/DdsHardware.h"
#include "core/ProgramFolder.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

using namespace quib;
using quib::test::TFakeUSBDevice;

namespace {

std::string Status(const TFormSetUp& form) { return form.StatusBar1->currentMessage().toStdString(); }

// The user's own changes: the handlers listen to these, not to the dialog's own settings.
void Type(QLineEdit* edit, const char* text) {
    edit->setText(text);
    emit edit->textEdited(edit->text());
}
void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}
void Tick(QCheckBox* box, bool checked) {
    box->setChecked(checked);
    emit box->clicked(checked);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FormSetUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        App.ControlMode = 2;
        App.InstrumentType = 3;
        Form = std::make_unique<TFormSetUp>();
    }
    void TearDown() override { Form.reset(); }

    TTestDialogs Dialogs;
    std::unique_ptr<TFormSetUp> Form;
};

// Each activity refuses the close with its own message; the first matching one wins, and only
// the capture is stopped by the refusal itself, so the next close goes through.
TEST_F(FormSetUpTest, CloseRefusalsInTheirOrder) {
    struct Case {
        bool rescan, usbTest, autoSetup, capture;
        const char* message;
    } cases[] = {
        {true, true, true, true, "Cannot interrupt Rescan USB Bus. Try closing window again when done!"},
        {false, true, true, true, "TestUSB aborted. Try closing window again!"},
        {false, false, true, true, "AutoSetup aborted. Try closing window again!"},
        {false, false, false, true, "Sound Device Stopped! Try to close the Window again!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        App.USBRescanRunning = c.rescan;
        App.USBTestRunning = c.usbTest;
        App.SetupAbortRequested = false;
        Form->AutoSetupBusy = c.autoSetup;
        Form->AutoSetupCancelled = false;
        Form->CaptureRunning = c.capture;
        Form->AutoSetupFinished = false;
        EXPECT_FALSE(Form->FormCloseQuery());
        EXPECT_EQ(Status(*Form), c.message);
        // A refused USB test is asked to stop; the automatic setup is asked to stop by every
        // request past the first two cases.
        EXPECT_EQ(App.SetupAbortRequested, !c.rescan && c.usbTest);
        EXPECT_EQ(Form->AutoSetupCancelled, !c.rescan && !c.usbTest);
        // The capture stops on its refusal only; that refusal also ends a waiting automatic step.
        EXPECT_EQ(Form->CaptureRunning, c.rescan || c.usbTest || c.autoSetup);
        EXPECT_EQ(Form->AutoSetupFinished, !c.rescan && !c.usbTest && !c.autoSetup);
    }
    App.USBRescanRunning = App.USBTestRunning = false;
    Form->AutoSetupBusy = false;
    EXPECT_TRUE(Form->FormCloseQuery());
    EXPECT_TRUE(Form->ScanningDevices);
}

// A reserved file name of the default master calibration keeps the dialog open on the misc tab;
// a name that only contains a reserved one does not.
TEST_F(FormSetUpTest, ReservedMasterCalibrationNameRefusesTheClose) {
    struct Case {
        const char* name;
        bool refused;
    } cases[] = {
        {"/some/folder/QUIB.CAL", true},
        {"quiv.cal", true},
        {"/some/folder/myquib.cal", false},
        {"quib.cal.bak", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form->PageControl1->setCurrentWidget(Form->TabInstrument);
        if (c.refused) Dialogs.AnswerMessage("Reserved filename! Select a different name!", IDOK, "Error");
        Type(Form->EditMC, c.name);
        if (c.refused)
            Dialogs.AnswerMessage(std::string(c.name) + " is a reserved filename! Select a different name!", IDOK,
                                  "Error");
        EXPECT_EQ(Form->FormCloseQuery(), !c.refused);
        EXPECT_EQ(Form->PageControl1->currentWidget() == Form->TabMisc, c.refused);
        EXPECT_TRUE(Form->AutoSetupFinished);
    }
    Form->EditMC->clear();
}

TEST_F(FormSetUpTest, ClosingAppliesTheBufferAndTheAuxiliaryInput) {
    struct Case {
        int32_t buffer;
        bool auxCodec;
        int32_t mode;
        int32_t capture;
        bool aux;
    } cases[] = {
        {3001, true, 0, 3000, true},   // rounded down to a multiple of 8
        {700, true, 2, 800, false},    // never shorter than 1/60 s; no auxiliary input in RF-IV
        {4800, false, 0, 4800, false},
    };
    for (const Case& c : cases) {
        App.BufferSamples = c.buffer;
        App.NominalSampleRate = 48000;
        App.AuxCodecAvailable = c.auxCodec;
        App.OperationMode = c.mode;
        Files.InstrumentIniComplete = false;
        Form->PageControl1->setCurrentWidget(Form->TabInstrument);
        Form->FormClose();
        EXPECT_EQ(App.CaptureBufferSamples, c.capture);
        EXPECT_EQ(App.AuxAudioAvailable, c.aux);
        EXPECT_TRUE(Files.InstrumentIniComplete);
        EXPECT_EQ(App.SetUpPanel, Form->PageControl1->indexOf(Form->TabInstrument));
        EXPECT_FALSE(Form->ButtonSerial->isHidden());
        EXPECT_TRUE(Form->EFCal->isHidden());
    }
}

TEST_F(FormSetUpTest, TabsFollowTheInterfaceAndTheAuxiliaryInput) {
    struct Case {
        int32_t mode;
        bool auxAudio;
        bool usb, cal, aux, lptPanels;
    } cases[] = {
        {0, true, false, true, false, true},  // no auxiliary input without USB
        {1, false, false, false, false, true},
        {2, false, true, false, false, false},
        {2, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        App.ControlMode = c.mode;
        App.AuxAudio = true;
        App.AuxCodecAvailable = c.auxAudio;
        App.AuxAudioAvailable = c.auxAudio;
        Form->FormCreate();
        auto shown = [&](QWidget* tab) { return Form->PageControl1->isTabVisible(Form->PageControl1->indexOf(tab)); };
        EXPECT_EQ(shown(Form->TabUSB), c.usb);
        EXPECT_EQ(shown(Form->TabCal), c.cal);
        EXPECT_EQ(shown(Form->TabAuxAudioLevel), c.aux);
        EXPECT_EQ(App.AuxAudioAvailable, c.aux);
        for (QWidget* always : {Form->TabInterface, Form->TabAudioSource, Form->TabAudioLevel, Form->TabInstrument,
                                Form->TabMisc})
            EXPECT_TRUE(shown(always));
        EXPECT_EQ(!Form->PanelLPT1->isHidden(), c.lptPanels);
        EXPECT_EQ(!Form->CheckAuxDevice->isHidden(), c.mode == 2);
    }
}

// The first refresh opens the page of the last close; later refreshes keep the user's page.
TEST(FormSetUpPage, FirstCreationRestoresThePageOnce) {
    TTestDialogs dialogs;
    App.ControlMode = 2;
    App.SetUpPanel = 6;
    TFormSetUp form;
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabInstrument);
    EXPECT_FALSE(App.RestoreSetupPage);
    form.PageControl1->setCurrentWidget(form.TabMisc);
    form.FormCreate();
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabMisc);
}

// A stored page whose tab is hidden falls back to the USB tab.
TEST(FormSetUpPage, HiddenStoredPageFallsBackToUSB) {
    TTestDialogs dialogs;
    App.ControlMode = 2;
    App.SetUpPanel = 5;  // the timing calibration: parallel port mode 0 only
    TFormSetUp form;
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabUSB);
}

TEST_F(FormSetUpTest, ClosingStoresTheOptionWordAndKeepsTheDevicesTestSetBitsInRFIV) {
    TFakeUSBDevice device;
    device.Open();
    test::AnswerLikeAHealthyAnalyzer(device.State());
    Instrument.USBDeviceFound = true;
    Instrument.USBTrafficBlocked = false;
    struct Case {
        int32_t mode;
        uint32_t expected;
    } cases[] = {
        // Test set available and auto, S11/S21 active high, reference left, delay 100 ms.
        {0, 0x1B | (100u << 16)},
        // The device answers 0x1F: bits 0-2 (7) kept, ours 3 and 4 added.
        {2, 0x1F | (100u << 16)},
    };
    for (const Case& c : cases) {
        App.OperationMode = c.mode;
        App.TestSetAvailable = true;
        App.TestSetAuto = true;
        App.ControlTestSet = false;
        App.ControlS11S21 = true;
        Sweep.LeftChannel = true;
        App.SwitchDelayMs = 100;
        device.Fake->Transfers.clear();
        Form->FormClose();
        bool sent = false;
        for (const auto& t : device.Fake->Transfers)
            if (t.Request == 78) {
                EXPECT_EQ(uint32_t(t.Value) | (uint32_t(t.Index) << 16), c.expected);
                sent = true;
            }
        EXPECT_TRUE(sent);
    }
}

// Each numeric edit lets through only the characters of its kind: hexadecimal digits for the
// port address, digits for counts, a number with exponent for clocks, and with a sign for the
// custom sweep scheme and the temperature offset.
TEST_F(FormSetUpTest, NumericEditsFilterTheirKeys) {
    struct Case {
        QLineEdit* edit;
        const char* typed;
        const char* kept;
    } cases[] = {
        {Form->EditLPT, "3bCg.7", "3bC7"},
        {Form->EditBufSz, "30.0e-", "300"},
        {Form->EditSamples, "1x2", "12"},
        {Form->EditOverhead, "-4", "4"},
        {Form->Edit3, "12.5e-3", "12.5e3"},
        {Form->ERA, "-1.5E-3x", "-1.5E-3"},
        {Form->EditTOffs, "-2,5", "-25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        c.edit->clear();
        c.edit->setFocus();
        for (const char* p = c.typed; *p; ++p) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*p)));
            QApplication::sendEvent(c.edit, &press);
        }
        EXPECT_EQ(c.edit->text().toStdString(), c.kept);
    }
}

TEST_F(FormSetUpTest, SamplesPerPeriodGiveTheIFAndTheSamplingTime) {
    App.NominalSampleRate = 48000;
    App.SampleRate = 48000;
    Type(Form->EditOverhead, "3");
    Type(Form->EditPost, "3");
    Type(Form->EditSamples, "20");
    Form->EditSamplesExit();
    EXPECT_EQ(Sweep.SamplesPerPeriod, 80);
    EXPECT_EQ(Form->LabelIF->text().trimmed(), "600.00 Hz");
    EXPECT_EQ(Form->LabelSampleTime->text().trimmed(), "1.79 ms");
    EXPECT_EQ(Form->LabelSampleTime->palette().color(QPalette::WindowText), QColor(Qt::red));

    Type(Form->EditSamples, "0");
    Form->EditSamplesExit();
    EXPECT_EQ(Sweep.SamplesPerPeriod, 80);
    EXPECT_EQ(Form->LabelIFCaption->text(), "ERROR: Shannon not fulfilled!");
}

TEST_F(FormSetUpTest, BufferShorterThanASixtiethIsRefused) {
    App.NominalSampleRate = 48000;
    App.BufferSamples = 3000;
    Type(Form->EditBufSz, "700");
    EXPECT_EQ(Status(*Form), "Buffer size must be >= 800 !");
    EXPECT_EQ(App.BufferSamples, 3000);
    Type(Form->EditBufSz, "800");
    EXPECT_EQ(App.BufferSamples, 800);
    EXPECT_DOUBLE_EQ(App.NormBufferSize, 800.0 / 48000);
}

TEST_F(FormSetUpTest, EightBitResolutionWarnsAndSetsBothInputs) {
    Form->RadioGroup1->SetItemIndex(0);
    Form->RadioGroup1Click();
    EXPECT_EQ(Status(*Form), "Warning: 8 bit resolution is not enough for proper QUIB operation!");
    EXPECT_EQ(App.Resolution, 8);
    EXPECT_EQ(App.AuxResolution, 8);
    EXPECT_EQ(Form->RadioGroup2->ItemIndex(), 0);
    Form->RadioGroup1->SetItemIndex(1);
    Form->RadioGroup1Click();
    EXPECT_EQ(Status(*Form), "");
    EXPECT_EQ(App.AuxResolution, 16);
}

TEST_F(FormSetUpTest, MultiplierCombosFollowTheChipsRules) {
    struct Case {
        int type;        // combo index of the LO type
        int multiplier;  // 1..20
        bool accepted;
    } cases[] = {
        {1, 6, true}, {1, 5, false}, {2, 2, false}, {2, 3, false}, {2, 1, true}, {2, 4, true}, {0, 1, true}, {0, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.multiplier);
        Choose(Form->ComboBox3, c.type);  // same family on both sides
        Choose(Form->ComboBox1, c.type);
        Choose(Form->ComboBox5, 0);
        Choose(Form->ComboBox5, c.multiplier - 1);
        EXPECT_EQ(Core.DDS1Mult, c.accepted ? c.multiplier : 1);
        if (!c.accepted) {
            EXPECT_NE(Status(*Form).find("Factor not allowed"), std::string::npos);
        }
    }
}

TEST_F(FormSetUpTest, AutoMultiplierInOneComboSelectsItInBoth) {
    Choose(Form->ComboBox1, 2);
    Choose(Form->ComboBox3, 2);
    Choose(Form->ComboBox5, 20);
    EXPECT_EQ(Form->ComboBox6->currentIndex(), 20);
    EXPECT_TRUE(Sweep.DDSAutoMult);
    EXPECT_EQ(Core.DDS1Mult, 1);
    EXPECT_EQ(Core.DDS2Mult, 1);
    EXPECT_EQ(Form->LClockLO->text(), "=> Clock = auto");
    Choose(Form->ComboBox6, 9);
    EXPECT_EQ(Form->ComboBox5->currentIndex(), 0);
    EXPECT_FALSE(Sweep.DDSAutoMult);
    EXPECT_EQ(Core.DDS2Mult, 10);
}

TEST_F(FormSetUpTest, OverclockedAD9851TurnsItsLabelRed) {
    struct Case {
        const char* clock;
        bool red;
    } cases[] = {{"30", true}, {"26", false}};
    Choose(Form->ComboPre, 9);  // external: premultiplier 1
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        Choose(Form->ComboBox1, 1);
        Choose(Form->ComboBox3, 1);
        Choose(Form->ComboBox5, 5);
        Choose(Form->ComboBox6, 5);
        Type(Form->Edit3, c.clock);
        EXPECT_EQ(Form->LClockRF->palette().color(QPalette::WindowText) == QColor(Qt::red), c.red);
        EXPECT_EQ(Status(*Form).find("WARNING: DDSs are being overclocked") == 0, c.red);
    }
}

TEST_F(FormSetUpTest, ClockEditSetsBothClocks) {
    Type(Form->Edit3, "36");
    EXPECT_DOUBLE_EQ(Core.DDS1Clock, 36e6);
    EXPECT_DOUBLE_EQ(Core.DDS2Clock, 36e6);
    EXPECT_EQ(Form->Edit1->text(), "36");
}

TEST_F(FormSetUpTest, ClockCalibrationTakesTheCounterReading) {
    App.InstrumentType = 1;
    Type(Form->Edit3, "36");
    Form->BCalFClick();
    EXPECT_FALSE(Form->EFCal->isHidden());

    Dialogs.AnswerMessage("Error: Frequency entry of 11.5 MHz unreasonably far away from expected 10 MHz!", IDOK);
    Type(Form->EFCal, "11.5");
    Form->BFDoneClick();
    EXPECT_FALSE(Form->EFCal->isHidden());
    EXPECT_DOUBLE_EQ(Core.DDS2Clock, 36e6);

    Type(Form->EFCal, "10.0005");
    Form->BFDoneClick();
    EXPECT_NEAR(Core.DDS2Clock, 36.0018e6, 1e-3);
    EXPECT_NEAR(Core.DDS1Clock, 36.0018e6, 1e-3);
    EXPECT_TRUE(Form->EFCal->isHidden());
}

// The profile written through the dialog holds what its controls show, byte for byte, and
// loading it back restores the controls.
TEST_F(FormSetUpTest, ProfileSavedAndLoadedThroughTheDialog) {
    Choose(Form->ComboBox1, 2);
    Choose(Form->ComboBox3, 2);
    Type(Form->Edit3, "35.9");
    Choose(Form->ComboBox6, 9);
    Choose(Form->ComboBox5, 8);
    Choose(Form->ComboPre, 1);
    Tick(Form->CRFXout, true);
    Tick(Form->CLOXout, false);
    Choose(Form->ComboControlS11, 1);
    App.TestSetAvailable = true;
    App.TestSetAuto = true;
    App.ControlTestSet = false;

    const std::string path = ProgramFolder() + "mine.prf";
    Dialogs.AnswerSave(path);
    Form->BSaveClick();
    std::string golden = ReadBytes(std::string(QUIB_APP_FIXTURES) + "/golden.prf");
    // The dialog has no automatic multiplier on one side only, nor low side injection with USB.
    golden.replace(golden.find("LOClockMultiplier=21"), 20, "LOClockMultiplier=9");
    golden.replace(golden.find("Injection=1"), 11, "Injection=0");
    EXPECT_EQ(ReadBytes(path), golden);

    Type(Form->Edit3, "12");
    Choose(Form->ComboBox6, 0);
    Choose(Form->ComboBox5, 0);
    Tick(Form->CRFXout, false);
    Dialogs.AnswerOpen(path);
    Form->BLoadClick();
    EXPECT_EQ(Form->Edit3->text(), "35.9");
    EXPECT_EQ(Form->ComboBox6->currentIndex(), 9);
    EXPECT_EQ(Form->ComboBox5->currentIndex(), 8);
    EXPECT_EQ(Core.DDS1Mult, 9);
    EXPECT_TRUE(Form->CRFXout->isChecked());
    EXPECT_DOUBLE_EQ(Core.DDS2Clock, 35.9e6);
    EXPECT_FALSE(App.ProfileLoading);
}

}  // namespace

namespace {

// The main window's setup command opens the dialog in front of a disabled main window; closing
// the dialog gives the main window back.
TEST(FormSetUpFromTheMainWindow, SetupCommandOpensTheDialog) {
    TTestDialogs dialogs;
    App.ControlMode = 2;
    App.InstrumentType = 3;
    TFormMain main;
    main.show();
    main.Setup1->trigger();
    ASSERT_NE(FormSetUp, nullptr);
    EXPECT_TRUE(FormSetUp->isVisible());
    EXPECT_FALSE(main.isEnabled());
    EXPECT_TRUE(FormSetUp->isEnabled());
    EXPECT_TRUE(FormSetUp->close());
    EXPECT_FALSE(FormSetUp->isVisible());
    EXPECT_TRUE(main.isEnabled());
    // The dialog lives on for the next command, which refreshes it from the settings.
    App.NormBufferSize = 0.1;  // the buffer is kept as a duration: 4800 frames at 48 kHz
    QApplication::setActiveWindow(&main);
    main.Setup1->trigger();
    QApplication::setActiveWindow(FormSetUp);  // as the desktop activates the shown dialog
    EXPECT_EQ(FormSetUp->EditBufSz->text(), "4800");
    FormSetUp->close();
}

}  // namespace
