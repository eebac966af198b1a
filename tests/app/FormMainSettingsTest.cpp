#include "app/FormMain.h"

#include "core/ProgramFolder.h"
#include "files/AllSettings.h"
#include "files/CommonIni.h"
#include "files/InstrumentIni.h"
#include "measure/SignalGenerator.h"
#include "platform/Dialogs.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "tests/support/ProgramState.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QSlider>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace quib;

namespace {

TEST(FormMainSettings, AutosaveKeepsTheNormalBoundsAndTheSettings) {
    TFormMain form;
    Files.WindowBounds[wtMainF] = {40, 30, 700, 500};
    form.ApplyMainWindowBounds();
    form.show();
    Sweep.FStart = 4e6;
    form.setWindowState(Qt::WindowMaximized);
    form.AutosaveInstrumentState();
    EXPECT_EQ(Files.WasMaximized, 1);
    const TWindowBounds& b = Files.WindowBounds[wtMainF];
    EXPECT_EQ(b.Width, 700);
    EXPECT_EQ(b.Height, 500);
    const std::string saved = test::ReadFileBytes(ProgramFolder() + CommonIniName);
    EXPECT_NE(saved.find("\r\nFStart=4000000.00\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nMainF.W=700\r\nMainF.H=500\r\nWasMaximized=1\r\n"), std::string::npos);
    // The mode's own calibration file as well.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(ProgramFolder() + "QUIB.cal")));
}

TEST(FormMainSettings, MaximisedOnceWhenItWasAtTheLastAutosave) {
    TFormMain form;
    Files.WasMaximized = 1;
    form.ApplyMainWindowBounds();
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(Files.WasMaximized, 0);
}

TEST(FormMainSettings, ASaveThatFailsIsShown) {
    TFormMain form;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ProgramFolder() + CommonIniName)));
    TTestDialogs dialogs;
    dialogs.AnswerMessage("The settings could not be saved:\r\nQUCommon.ini: ", mrOk, "Error");
    EXPECT_FALSE(form.SaveAllSettings());
}

// The line of Key in the program folder's settings file Name.
std::string SavedLine(const std::string& name, const std::string& key) {
    const std::string text = test::ReadFileBytes(ProgramFolder() + name);
    const size_t at = text.find("\n" + key);
    return at == std::string::npos ? "" : text.substr(at + 1, text.find('\r', at) - at - 1);
}

TEST(FormMainSettings, GeneratorAndCounterPanelsShowTheirSettingsAndGiveThemBack) {
    Sweep.SigGenShown = true;
    Sweep.ModPRate = 1200;
    Sweep.ModPN_Low = LowLevelCodeAt(600);
    Sweep.FreqMeterOn = true;
    Sweep.FreqDisp = 1;
    Sweep.FreqLog = true;
    Sweep.FreqLogFile = "/data/counter.dat";
    Sweep.FMeterPos = 3;
    Display.ZoomMode = 0;
    Display.OverlayUnzoomed = true;
    ASSERT_TRUE(quib::SaveAllSettings());
    test::ResetProgramState();

    TFormMain form;
    form.LoadAllSettings();
    EXPECT_TRUE(form.SignalGenerator->isChecked());
    EXPECT_FALSE(form.GroupSigGen->isHidden());
    EXPECT_EQ(form.TrackRate->value(), 1200);
    EXPECT_EQ(LowLevelCodeAt(form.TrackLow->value()), LowLevelCodeAt(600));
    EXPECT_TRUE(form.FrequencyMeter->isChecked());
    EXPECT_EQ(form.CF->currentIndex(), 1);
    EXPECT_TRUE(form.autolog->isChecked());
    EXPECT_EQ(form.SaveFreq.FileName, "/data/counter.dat");
    EXPECT_TRUE(form.BR_->isChecked());
    EXPECT_TRUE(form.XO->isChecked());
    EXPECT_TRUE(form.OverlayUnzoomed->isChecked());

    form.TrackRate->setValue(2000);
    form.OverlayUnzoomed->setChecked(false);
    ASSERT_TRUE(form.SaveAllSettings());
    EXPECT_EQ(SavedLine(InstrumentIniName, "ModPRate="), "ModPRate=2000");
    EXPECT_EQ(SavedLine(CommonIniName, "OverlayUnzoomed="), "OverlayUnzoomed=0");
}

}  // namespace
