#include "app/FormMain.h"

#include "core/ProgramFolder.h"
#include "files/CommonIni.h"
#include "platform/Dialogs.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QDir>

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

}  // namespace
