#include "app/FormMain.h"

#include "calibration/gui/FormCalFull.h"
#include "core/ProgramFolder.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "tests/support/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace quib;

namespace {

constexpr uint32_t Full = CalReflect | CalIsolation | CalThru | CalThruMatch;

// A main window without an instrument.
class FormMainCalibration : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TFormMain>();
        Form->resize(900, 600);
        Form->show();
    }
    // The calibration label's menu as it opens.
    void OpenLabelMenu() { emit Form->PopupCal->aboutToShow(); }
    // A key combination typed into the active main window, as its menu shortcuts receive it.
    void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QApplication::setActiveWindow(Form.get());
        QTest::keyClick(Form.get(), key, modifiers);
    }

    std::unique_ptr<TFormMain> Form;
};

TEST_F(FormMainCalibration, CalibrateOpensTheWindowOnTheCurrentDirection) {
    App.DataClientMode = true;
    Form->Calibrate1Click();
    EXPECT_FALSE(FormCalFull->isVisible());
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Not allowed in data client mode!");

    App.DataClientMode = false;
    Sweep.MeasDirection = 2;
    Sweep.NoGraphUpdate = true;
    Form->Calibrate1Click();
    EXPECT_TRUE(FormCalFull->isVisible());
    EXPECT_TRUE(FormCalFull->RadioBWD->isChecked());
    EXPECT_FALSE(Sweep.NoGraphUpdate) << "the standards' sweeps show their progress";
    FormCalFull->close();
    EXPECT_TRUE(Sweep.NoGraphUpdate);
}

TEST_F(FormMainCalibration, LabelAndItsMenuShowTheTermsInUse) {
    Calibration.MeasuredStandards = {Full, 0, Full, 0};
    Calibration.CalStatus = {Full, 0, Full, 0};
    Form->UpdateCalLabel();
    EXPECT_FALSE(Form->LabelCal->isHidden());
    EXPECT_EQ(Form->LabelCal->text(), "Cal");
    EXPECT_EQ(Form->LabelCal->toolTip(), "Reflect  Isolation  Thru  ");
    EXPECT_EQ(FormCalFull->LFCal->toolTip(), Form->LabelCal->toolTip());
    OpenLabelMenu();
    for (QAction* item : {Form->Reflectoff1, Form->Isolationoff1, Form->hruoff1, Form->alloff1})
        EXPECT_TRUE(item->isVisible()) << item->text().toStdString();

    Calibration.CalSourceCode = {8, 8};
    Form->hruoff1->trigger();
    EXPECT_EQ(Calibration.CalStatus[0], CalReflect | CalIsolation);
    EXPECT_EQ(Calibration.CalStatus[2], CalReflect | CalIsolation);
    EXPECT_EQ(Calibration.CalSourceCode[0], 4) << "current isolation only";
    EXPECT_EQ(Form->LabelCal->toolTip(), "Reflect  Isolation  ");
    OpenLabelMenu();
    EXPECT_FALSE(Form->hruoff1->isVisible());

    Form->alloff1->trigger();
    EXPECT_TRUE(Form->LabelCal->isHidden());
    OpenLabelMenu();
    EXPECT_FALSE(Form->alloff1->isVisible());
}

TEST_F(FormMainCalibration, SavedCalibrationComesBackThroughTheMenus) {
    Sweep.NumPoints = 2;
    Calibration.MeasuredStandards = {CalReflect, 0, 0, 0};
    Calibration.CalStatus = {CalReflect, 0, 0, 0};
    for (auto* a : {&Calibration.MeasShort, &Calibration.MeasOpen, &Calibration.MeasLoad}) (*a)[0].assign(2, {0.5, 0.25});
    const std::string file = ProgramFolder() + "menu.cal";
    std::filesystem::remove(file);
    {
        TTestDialogs dialogs;
        Files.CalComment = "from the menu";
        dialogs.AnswerMessage("from the menu", mrOk, "Enter Comment").AnswerSave(file);
        Keys(Qt::Key_C, Qt::AltModifier);  // "Save" > "Calibration"
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Files.LastCalName, file);

    Calibration.MeasuredStandards = {};
    Calibration.CalStatus = {};
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(file);
        Keys(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);  // "Retrieve" > "Calibration"
        // The calibration file browser chooses (here as the prompt a test answers).
        ASSERT_FALSE(dialogs.Shown().empty());
        EXPECT_EQ(dialogs.Shown().back().Caption, "Open Calibration File");
    }
    EXPECT_EQ(Calibration.CalStatus[0], CalReflect);
    EXPECT_EQ(Files.CalFileComment, "from the menu");
    EXPECT_EQ(Form->LabelCal->text(), "Cal");
    {
        // "Retrieve" > "Mastercalibration" chooses its file the same way; cancelled, nothing changes.
        TTestDialogs dialogs;
        dialogs.AnswerOpen("");
        Keys(Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown().back().Caption, "Open Calibration File");
    }
    EXPECT_EQ(Calibration.CalStatus[0], CalReflect);

    // Invalidating forgets which file the calibration came from.
    FormCalFull->InvalidateCalibration();
    EXPECT_EQ(Files.LastCalName, "");
    EXPECT_TRUE(Form->LabelCal->isHidden());
}

// "Calibration to Master-Cal." of the Measure menu: the calibration in force becomes the master
// calibration, with its comment, in the program folder; without a measured standard it refuses.
TEST_F(FormMainCalibration, MeasureMenuSavesTheCalibrationAsMaster) {
    QAction* item = nullptr;
    for (QAction* a : Form->Measure1->actions())
        if (a->text() == "Calibration to &Master-Cal.") item = a;
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    Sweep.NumPoints = 2;
    Sweep.Frequencies = {1e6, 2e6};
    Calibration.MeasuredStandards = {};
    {
        TTestDialogs dialogs;
        Files.CalComment = "bench";
        dialogs.AnswerMessage("bench", mrOk, "Enter Comment")
            .AnswerMessage("No valid calibration to convert to a mastercal!", mrOk);
        item->trigger();
    }
    EXPECT_EQ(Calibration.MasterCalFileName, "");

    Calibration.MeasuredStandards = {CalReflect, 0, 0, 0};
    Calibration.CalStatus = {CalReflect, 0, 0, 0};
    for (auto* a : {&Calibration.MeasShort, &Calibration.MeasOpen, &Calibration.MeasLoad}) (*a)[0].assign(2, {0.5, 0.25});
    const std::string file = ProgramFolder() + "Bench.cal";
    std::filesystem::remove(file);
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("bench", mrOk, "Enter Comment").AnswerSave(file);
        item->trigger();
    }
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Calibration.MasterCalFileName, "Bench.cal");
    EXPECT_EQ(FormCalFull->LFCal->text(), "Master Calibration Activated");
}

}  // namespace
