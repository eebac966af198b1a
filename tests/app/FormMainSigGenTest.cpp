// The main window's level commands, signal generator and frequency counter panels, offscreen,
// against the recording stand-in of the USB library.
#include "app/FormMain.h"

#include "core/DdsHardware.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "instrument/gui/FPower.h"
#include "measure/DataSpaces.h"
#include "scripting/remote/FormRC.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"
#include "tools/UTXLevel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace quib;
using quib::test::Answer;
using quib::test::TFakeUSBDevice;

namespace {

class FormMainPanels : public ::testing::Test {
protected:
    void SetUp() override {
        Device.Open();
        Device.State().Fixed[145] = Answer({115});
        App.StartingUp = false;
        App.PowerLevelsAvailable = true;
        Instrument.ModulationAvailable = true;
        Form = std::make_unique<TFormMain>();
        Form->resize(1000, 700);
        Form->show();
        // The display timer asks the instrument for its temperature whenever an event loop runs
        // late enough (the generator's stop waits in one): on a busy machine that request would
        // land among the ones these tests count.
        Form->StopDisplayTimer();
        Form->Timer3->stop();
        Device.Fake->Transfers.clear();
    }
    // Requests and their wValue since the last call.
    std::vector<std::pair<int, int>> Take() {
        std::vector<std::pair<int, int>> sent;
        for (const auto& t : Device.Fake->Transfers) sent.push_back({t.Request, t.Value});
        Device.Fake->Transfers.clear();
        return sent;
    }
    static size_t Count(const std::vector<std::pair<int, int>>& sent, int request) {
        return size_t(std::count_if(sent.begin(), sent.end(), [request](const auto& s) { return s.first == request; }));
    }
    static bool Has(const std::vector<std::pair<int, int>>& sent, int request, int value) {
        return std::find(sent.begin(), sent.end(), std::make_pair(request, value)) != sent.end();
    }
    static void Turn(QWidget* over, int delta) {
        QWheelEvent wheel(QPointF(2, 2), over->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &wheel);
    }
    void OpenGenerator() {
        Form->SignalGenerator->trigger();
        ASSERT_TRUE(Form->SigGenPanelVisible());
        Take();
    }

    TFakeUSBDevice Device;
    std::unique_ptr<TFormMain> Form;
};

class TRecordingSaver : public TSettingsSaver {
public:
    TRecordingSaver() { SetSettingsSaver(this); }
    ~TRecordingSaver() override { SetSettingsSaver(nullptr); }
    void SaveAllSettings() override { ++Saves; }
    int Saves = 0;
};

}  // namespace

TEST_F(FormMainPanels, GeneratorPanelReplacesTheLevelWindowAndLabel) {
    EXPECT_FALSE(Form->LPower->isHidden());
    Form->PowerLevelsClick();
    EXPECT_TRUE(FPower->isVisible());
    Form->SignalGenerator->trigger();
    EXPECT_TRUE(Form->SignalGenerator->isChecked());
    EXPECT_TRUE(Form->SigGenPanelVisible());
    EXPECT_FALSE(FPower->isVisible());
    EXPECT_TRUE(Form->LPower->isHidden()) << "the panel shows the level itself";
    EXPECT_FALSE(Form->SetLevels1->isEnabled());
    Form->PowerLevelsClick();
    EXPECT_FALSE(FPower->isVisible()) << "no level window while the generator is open";

    Form->SignalGenerator->trigger();
    EXPECT_FALSE(Form->SignalGenerator->isChecked());
    EXPECT_FALSE(Form->SigGenPanelVisible());
    EXPECT_FALSE(Form->LPower->isHidden());
    // The instrument is put back for sweeping.
    EXPECT_TRUE(Sweep.USBReloadNeeded);
    EXPECT_EQ(Form->SGON->text(), "OFF");
}

TEST_F(FormMainPanels, OutputOnProgramsSwitchesCarrierAndLevel) {
    App.ControlMode = 2;
    Sweep.SigGenPort = 1;
    Sweep.SigGenAmp = 8192;
    OpenGenerator();
    Form->GenThru->trigger();
    Form->WSG->setText("10.5");
    EXPECT_EQ(Sweep.SigGenFreq, 10.5e6);
    EXPECT_TRUE(Take().empty()) << "nothing goes out while the output is off";

    Form->SGON->click();
    EXPECT_EQ(Form->SGON->text(), "ON");
    auto sent = Take();
    EXPECT_TRUE(Has(sent, 98, App.ReverseSwitchBit)) << "port 2";
    EXPECT_TRUE(Has(sent, 97, Sweep.TransmissionSwitchBit));
    EXPECT_TRUE(Has(sent, 152, 2144 - 75));
    EXPECT_TRUE(Has(sent, 154, 200));
    EXPECT_EQ(Count(sent, 76), 1u) << "both DDS once";
    EXPECT_EQ(sent.back(), std::make_pair(88, 8192));
    EXPECT_FALSE(Form->Sweep1->isEnabled()) << "no sweeps while the generator sends";

    // A new carrier goes out at once without modulation.
    Form->BMPClick();
    EXPECT_EQ(Form->WSG->text(), "11.5");
    EXPECT_EQ(Count(Take(), 76), 1u);

    Form->SGON->click();
    EXPECT_EQ(Form->SGON->text(), "OFF");
    sent = Take();
    EXPECT_TRUE(Has(sent, 145, 0)) << "the modulation is stopped";
    EXPECT_TRUE(Has(sent, 88, 0));
    EXPECT_EQ(sent.back(), std::make_pair(102, 0));
    EXPECT_TRUE(Form->Sweep1->isEnabled());
}

TEST_F(FormMainPanels, StepsWorkInHertzAndIgnoreNegativeResults) {
    OpenGenerator();
    Form->CSGU->setCurrentIndex(1);  // kHz
    Form->WSG->setText("5");
    Form->RG[4]->trigger();  // +/- 10 kHz
    Turn(Form->WSG, -120);
    EXPECT_EQ(Form->WSG->text(), "5") << "-5 kHz is ignored";
    Turn(Form->WSG, 120);
    EXPECT_EQ(Form->WSG->text(), "15");
    EXPECT_EQ(Sweep.SigGenFreq, 15e3);
    Form->BKMClick();
    Form->BHPClick();
    EXPECT_EQ(Form->WSG->text(), "14.001");

    Form->CSGU->setCurrentIndex(2);  // the same carrier in MHz
    EXPECT_EQ(Form->WSG->text(), "0.014001");
    Form->WSG->setText("1");
    Form->BMPClick();
    EXPECT_EQ(Form->WSG->text(), "2");
    Form->BMMClick();
    Form->BMMClick();
    Form->BMMClick();
    EXPECT_EQ(Form->WSG->text(), "0") << "1 MHz - 1 MHz is 0; below that nothing";

    const int64_t beeps = ErrorBeepCount();
    Form->WSG->setText("abc");
    EXPECT_EQ(ErrorBeepCount(), beeps + 1);
    EXPECT_EQ(Sweep.SigGenFreq, 0) << "an unreadable number keeps the carrier";
}

TEST_F(FormMainPanels, MemoriesOfFrequencyAndLevel) {
    OpenGenerator();
    Form->WSG->setText("7.5");
    Form->SF[2]->trigger();
    EXPECT_EQ(Form->RF[2]->text(), "2: 7.5 MHz");
    EXPECT_EQ(Form->RF[1]->text(), "1");
    Form->WSG->setText("3");
    Form->RF[1]->trigger();  // empty
    EXPECT_EQ(Form->WSG->text(), "3");
    Form->RF[2]->trigger();
    EXPECT_EQ(Form->WSG->text(), "7.5");
    EXPECT_EQ(Sweep.SigGenFreq, 7.5e6);

    Instrument.ShowAttenuation = true;
    Form->TrackTXL->setValue(351);
    EXPECT_EQ(Sweep.SigGenAmp, 52);
    Form->sl[5]->trigger();
    EXPECT_EQ(Form->rl[5]->text(), "5: 50 dB");
    Form->TrackTXL->setValue(850);
    Form->SGON->click();
    Take();
    Form->rl[4]->trigger();  // empty
    EXPECT_EQ(Sweep.SigGenAmp, 16383);
    Form->rl[5]->trigger();
    EXPECT_EQ(Sweep.SigGenAmp, 52);
    EXPECT_EQ(Form->TrackTXL->value(), 351);
    EXPECT_EQ(Take(), (std::vector<std::pair<int, int>>{{88, 52}})) << "the recalled level reaches the output";
    EXPECT_EQ(Form->LTXL->text(), "TX Att.  = 50 dB");
    EXPECT_EQ(Form->LDTXL->text(), "Level = 0034");
}

TEST_F(FormMainPanels, LevelSliderSendsOnlyWithoutModulation) {
    OpenGenerator();
    Form->SGON->click();
    Take();
    Form->TrackTXL->setValue(790);
    EXPECT_EQ(Take(), (std::vector<std::pair<int, int>>{{88, 8210}}));
    Form->RadioAM->click();
    Form->TrackTXL->setValue(800);
    EXPECT_TRUE(Take().empty()) << "the modulation timer sends it";
    EXPECT_EQ(Sweep.SigGenAmp, 9212);
}

TEST_F(FormMainPanels, ModulationRunsThroughTheTimer) {
    OpenGenerator();
    Form->EModFreq->setText("1000");
    Form->EAM->setText("50");
    EXPECT_EQ(Sweep.ModFreq, 1000);
    EXPECT_NEAR(Sweep.AMDepth, 66.67, 0.005);
    Form->RadioAM->click();
    EXPECT_EQ(Sweep.ModMode, 1);
    EXPECT_FALSE(Form->TSGA->isActive()) << "only while the output is on";
    Form->SGON->click();
    EXPECT_TRUE(Form->TSGA->isActive());
    Take();
    Form->TSGATimer();
    auto sent = Take();
    EXPECT_EQ(sent.front().first, 145);
    EXPECT_EQ(sent.back(), std::make_pair(144, 10));
    EXPECT_TRUE(Form->TSGA->isActive());
    Form->TSGATimer();
    EXPECT_TRUE(Take().empty()) << "nothing changed";

    Form->TrackLow->setValue(351);
    EXPECT_EQ(Sweep.ModPN_Low, 52);
    Form->TSGATimer();
    sent = Take();
    EXPECT_TRUE(Has(sent, 159, 52));
    EXPECT_EQ(sent.back(), std::make_pair(144, 10));

    Form->RadioNoMod->click();
    EXPECT_FALSE(Form->TSGA->isActive());
    sent = Take();
    EXPECT_EQ(sent.front().first, 145);
    EXPECT_TRUE(Has(sent, 88, Sweep.SigGenAmp));
    EXPECT_EQ(Count(sent, 76), 1u) << "the plain carrier again";
}

// The remote generator commands act as the clicks on the panel do.
TEST_F(FormMainPanels, RemoteModulationCommandActsLikeAClick) {
    App.InstrumentType = 3;
    App.ControlMode = 2;
    Instrument.USBDeviceOpen = true;
    ASSERT_NE(FormRC, nullptr);
    FormRC->HandleCommandLine("sg on", nullptr);
    ASSERT_EQ(Scripting.RemoteStatus, 0);
    EXPECT_TRUE(Form->SGON->isChecked());
    Take();
    FormRC->HandleCommandLine("sg_mod am", nullptr);
    EXPECT_EQ(Scripting.RemoteStatus, 0);
    EXPECT_TRUE(Form->RadioAM->isChecked());
    EXPECT_EQ(Sweep.ModMode, 1);
    EXPECT_TRUE(Form->TSGA->isActive());
    Form->TSGATimer();
    EXPECT_EQ(Take().back().first, 144) << "the modulation started";

    FormRC->HandleCommandLine("sg_mod none", nullptr);
    EXPECT_EQ(Sweep.ModMode, 0);
    EXPECT_FALSE(Form->TSGA->isActive());
    EXPECT_EQ(Take().front().first, 145) << "the modulation stopped";
}

TEST_F(FormMainPanels, ModulationStopThatFailsSavesAndEndsTheProgram) {
    TRecordingSaver saver;
    OpenGenerator();
    Form->SGON->click();
    Device.State().Fixed[145] = Answer({0});  // the instrument never confirms
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Error stopping Signal Generator!\rUnplug QUIB! Application will be terminated!", mrOk);
        Form->SGON->click();
    }
    EXPECT_TRUE(Sweep.SigGenFailed);
    EXPECT_EQ(saver.Saves, 1);
    EXPECT_FALSE(Form->isVisible()) << "the main window closed";
    // Its close let go of the USB library: nothing can go out any more.
    EXPECT_FALSE(Instrument.LibUSBLoaded);
    EXPECT_FALSE(Form->SetModulationMode(0));
}

TEST_F(FormMainPanels, CounterPanelReadsItsSource) {
    Sweep.NumPoints = 20;
    AllocatePointArrays();
    Sweep.FStart = Sweep.FStop = 10e6;
    EXPECT_EQ(Form->FrequencyCounterSource(), -1);
    Form->FrequencyMeter->trigger();
    EXPECT_TRUE(Form->FrequencyMeter->isChecked());
    EXPECT_FALSE(Form->GroupFMeter->isHidden());
    EXPECT_EQ(Sweep.FStart, 10e6) << "the span went to 0 around the sweep's centre";
    // The zero-span sweep that follows.
    const double step = 2 * std::numbers::pi * 0.0123456789 * Sweep.TimePerPointMs / 1000;
    TComplex* s11 = DataSpaceBlock(1);
    for (int k = 0; k < Sweep.NumPoints; ++k) s11[k] = {std::cos(step * k), std::sin(step * k)};
    Form->CSource->setCurrentIndex(1);
    EXPECT_EQ(Form->FrequencyCounterSource(), 1);
    Form->CF->setCurrentIndex(1);
    Form->CFUnit->setCurrentIndex(1);
    EXPECT_EQ(Form->LabelCount->text(), "12.345679") << "taken to nanohertz";
    EXPECT_TRUE(Form->CPPM->isHidden());
    Form->CF->setCurrentIndex(2);
    EXPECT_FALSE(Form->CPPM->isHidden());
    EXPECT_TRUE(Form->CFUnit->isHidden());
    EXPECT_EQ(Form->LTime->text(), "Measurement Time = 0.0267 s    Range = +/- 300 Hz");
    EXPECT_EQ(Form->LTXOffset->text(), "TX Offset = 0 mHz");

    // The generator switches the counter off, and the other way round.
    Form->SignalGenerator->trigger();
    EXPECT_FALSE(Form->FrequencyMeter->isChecked());
    EXPECT_TRUE(Form->GroupFMeter->isHidden());
    Form->FrequencyMeter->trigger();
    EXPECT_FALSE(Form->SigGenPanelVisible());
    EXPECT_FALSE(Form->SignalGenerator->isChecked());
    Form->FCOff->trigger();
    EXPECT_FALSE(Form->FrequencyMeter->isChecked());
    EXPECT_EQ(Form->FrequencyCounterSource(), -1);
}

TEST_F(FormMainPanels, AutologWritesALinePerSweepToTheChosenFile) {
    const std::string file = ProgramFolder() + "count.dat";
    Form->FrequencyMeter->trigger();
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave("");  // cancelled: no logging
        Form->autolog->trigger();
    }
    EXPECT_FALSE(Form->autolog->isChecked());
    EXPECT_TRUE(Form->LAL->isHidden());
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(file);
        Form->autolog->trigger();
    }
    EXPECT_TRUE(Form->autolog->isChecked());
    EXPECT_FALSE(Form->LAL->isHidden());
    EXPECT_EQ(Form->LAL->toolTip().toStdString(), "autologging to " + file);
    Sweep.FStart = 10e6;
    Form->UpdateFrequencyCounter();  // a sweep is done
    Form->UpdateFrequencyCounter();
    const std::string text = test::ReadFileBytes(file);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_NE(text.find(" 10000000"), std::string::npos) << text;

    Form->autologgingOFF1->trigger();
    EXPECT_FALSE(Form->autolog->isChecked());
    EXPECT_TRUE(Form->LAL->isHidden());
    Form->UpdateFrequencyCounter();
    EXPECT_EQ(test::ReadFileBytes(file), text);
}

TEST_F(FormMainPanels, ClockCalibrationNeedsANominalFrequency) {
    Sweep.FStart = 0;
    Core.DDS1Clock = 12e6;
    const int64_t beeps = ErrorBeepCount();
    Form->CalibrateSystemClockonthisFrequency1->trigger();
    EXPECT_EQ(ErrorBeepCount(), beeps + 1);
    EXPECT_EQ(Core.DDS1Clock, 12e6);
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "No clock calibration: the nominal frequency is 0 Hz!");
}

TEST_F(FormMainPanels, LevelLabelWheelAndIncrements) {
    Form->N1dB1->trigger();
    EXPECT_EQ(Instrument.TXLevelWheelStep, 1);
    Turn(Form->LPower, -120);
    EXPECT_EQ(Core.DDS2Amp, 14601);
    EXPECT_EQ(Take(), (std::vector<std::pair<int, int>>{{88, 14601}}));
    Form->N10dB1->trigger();
    for (int i = 0; i < 8; ++i) Turn(Form->LPower, -120);
    EXPECT_EQ(Core.DDS2Amp, 52) << "-50 dB is the floor";
    Form->N01dB1Click();
    EXPECT_EQ(Instrument.TXLevelWheelStep, 0.1);
}

TEST_F(FormMainPanels, LevelWindowOnlyForTheBuiltInModels) {
    App.InstrumentType = -1;
    Form->SetLevels2->trigger();
    EXPECT_FALSE(FPower->isVisible());
    App.InstrumentType = 3;
    Form->SetLevels2->trigger();
    EXPECT_TRUE(FPower->isVisible());
}

TEST_F(FormMainPanels, ReferenceLevelWindowIsPlacedBesideTheLabel) {
    TFTXLevel reference;
    ASSERT_TRUE(Form->DefineTXLevel1->isEnabled());
    Form->move(100, 50);
    Form->DefineTXLevel1->trigger();
    EXPECT_EQ(reference.pos(), QPoint(Form->x() + Form->LPower->x() + 200, Form->y() + 150));
    EXPECT_TRUE(reference.isVisible());
    Form->DefineTXLevel2->trigger();
    EXPECT_EQ(reference.pos(), QPoint(Form->x() + Form->LPower->x() + 20,
                                      std::max(0, Form->y() + Form->LPower->y() - Form->LPower->height() - 20)));
}

TEST_F(FormMainPanels, GeneratorEditsTakeOnlyNumberCharacters) {
    OpenGenerator();
    for (QLineEdit* edit : {Form->WSG, Form->EModFreq, Form->EAM, Form->EFM}) {
        edit->clear();
        for (const char* key : {"1", "a", ".", "-", "5", "e", "2", " "}) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(key));
            QApplication::sendEvent(edit, &press);
        }
        EXPECT_EQ(edit->text(), "1.5e2");
    }
    EXPECT_EQ(Sweep.SigGenFreq, 150e6);
    EXPECT_EQ(Sweep.ModFreq, 150);
}

// The panel's four places: each item stores its place and is the only one checked.
TEST_F(FormMainPanels, GeneratorPanelPlaceMenuChecksOneItem) {
    QAction* const items[] = {Form->opLeft1, Form->opRight1, Form->BottomLeft1, Form->BottomRight1};
    for (int32_t place : {3, 1, 2, 0}) {
        items[place]->trigger();
        EXPECT_EQ(Sweep.SigGenPos, place);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(items[k]->isChecked(), k == place) << place << " " << k;
    }
}
