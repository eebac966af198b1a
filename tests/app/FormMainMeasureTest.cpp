#include "app/FormMain.h"

#include "calibration/CalibrationView.h"
#include "calibration/ErrorCorrection.h"
#include "calibration/gui/FormCalFull.h"
#include "core/ProgramFolder.h"
#include "instrument/CaptureThread.h"
#include "measure/DataSpaces.h"
#include "measure/SweepView.h"
#include "platform/Messages.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/ErrorBox.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace quib;

namespace {

class FormMainMeasure : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TFormMain>();
        Form->resize(900, 600);
        Form->show();
    }

    void DoubleClickCalibrationLabel() {
        const QPointF at(2, 2);
        QMouseEvent click(QEvent::MouseButtonDblClick, at, Form->LabelCal->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form->LabelCal, &click);
    }

    std::unique_ptr<TFormMain> Form;
};

TEST_F(FormMainMeasure, DirectionCommandsSetTheDirectionAndItsLabel) {
    Form->Backwd->trigger();
    EXPECT_EQ(Sweep.MeasDirection, 2);
    EXPECT_EQ(Sweep.MeasSlot, 2);
    EXPECT_TRUE(Form->Backwd->isChecked());
    EXPECT_FALSE(Form->Forwd->isChecked());
    EXPECT_EQ(Form->LabelDir->text(), "<=");
    Form->Forwd->trigger();
    EXPECT_EQ(Sweep.MeasDirection, 0);
    EXPECT_EQ(Sweep.MeasSlot, 0);
    EXPECT_TRUE(Form->Forwd->isChecked());
    EXPECT_FALSE(Form->Backwd->isChecked());
    EXPECT_EQ(Form->LabelDir->text(), "=>");
}

// "&Calibrate" and the calibration label's double click open the calibration window on the
// measurement direction; not in data-client mode, and the label not while a sweep runs.
TEST_F(FormMainMeasure, CalibrationWindowFromTheMenuAndTheLabel) {
    Form->Calibrate1->trigger();
    EXPECT_TRUE(FormCalFull->isVisible());
    EXPECT_TRUE(FormCalFull->RadioFWD->isChecked());
    FormCalFull->hide();
    Form->Backwd->trigger();
    DoubleClickCalibrationLabel();
    EXPECT_TRUE(FormCalFull->isVisible());
    EXPECT_TRUE(FormCalFull->RadioBWD->isChecked());
    FormCalFull->hide();

    Form->MarkSweepRunning();
    DoubleClickCalibrationLabel();
    Form->MarkSweepStopped();
    EXPECT_FALSE(FormCalFull->isVisible()) << "no calibration under a running sweep";
    DoubleClickCalibrationLabel();
    EXPECT_TRUE(FormCalFull->isVisible());
    FormCalFull->hide();

    App.DataClientMode = true;
    Form->Calibrate1->trigger();
    EXPECT_FALSE(FormCalFull->isVisible());
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Not allowed in data client mode!");
}

// The calibration label follows the status words; "Isolation off" is offered while the
// isolation term is in use and takes it out of both directions.
TEST_F(FormMainMeasure, CalibrationLabelAndIsolationOff) {
    Calibration.CalStatus = {0x3F, 0, 0x3F, 0};
    UpdateCalLabel();
    EXPECT_FALSE(Form->LabelCal->isHidden());
    EXPECT_EQ(Form->LabelCal->text(), "Cal");
    EXPECT_EQ(Form->LabelCal->toolTip(), "Reflect  Isolation  Thru  ");
    ASSERT_TRUE(Form->PopupCal->actions().contains(Form->Isolationoff1));
    emit Form->PopupCal->aboutToShow();
    EXPECT_TRUE(Form->Isolationoff1->isVisible());

    Form->Isolationoff1->trigger();
    EXPECT_EQ(Calibration.CalStatus, (std::array<uint32_t, 4>{0x37, 0, 0x37, 0}));
    EXPECT_EQ(Form->LabelCal->toolTip(), "Reflect  Thru  ");
    emit Form->PopupCal->aboutToShow();
    EXPECT_FALSE(Form->Isolationoff1->isVisible());

    Calibration.CalStatus = {};
    UpdateCalLabel();
    EXPECT_TRUE(Form->LabelCal->isHidden());
}

// "12 term correction" stands in the diagram while the correction runs, also when the points
// are corrected on another thread.
TEST_F(FormMainMeasure, TwelveTermIndicator) {
    std::vector<bool> seen;
    struct TWatch : QObject {
        TWatch(QLabel* label, std::vector<bool>& seen) : Label(label), Seen(seen) { label->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show || event->type() == QEvent::Hide) Seen.push_back(!Label->isHidden());
            return false;
        }
        QLabel* Label;
        std::vector<bool>& Seen;
    } watch(Form->L12term, seen);

    test::SizeCalibrationArrays(3);
    AllocatePointArrays();
    Calibration.CalStatus = {0x3F, 0, 0x3F, 0};
    ASSERT_TRUE(SelectCalibrationSources());
    Correct12TermAll();
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Form->L12term->isHidden());

    std::thread worker([] { CalibrationView()->ShowTwelveTermIndicator(true); });
    worker.join();
    EXPECT_TRUE(Form->L12term->isHidden()) << "not from the worker itself";
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(Form->L12term->isHidden());
}

// An audio error of the capture ends the program: beeps, the statistics line, the capture and the
// sweep stopped, the box, then the window closes.
TEST_F(FormMainMeasure, AudioErrorEndsTheProgram) {
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Please report:     Error Code 5 on node 2", mrOk, "Audio Error");
    Sweep.AnalysisActive = true;
    Form->MarkSweepRunning();
    ASSERT_TRUE(PostMessage(App.MainWindowHandle, WM_AUDIO_ERROR, 5, 2));
    QCoreApplication::sendPostedEvents();
    EXPECT_NE(test::ReadFileBytes(ProgramFolder() + "statistics").find("Error Code 5 on node 2"), std::string::npos);
    EXPECT_FALSE(Sweep.AnalysisActive);
    EXPECT_FALSE(Form->SpeedButtonSweep->isChecked());
    EXPECT_FALSE(Form->isVisible());
}

// Points of an instrument library (message 1125) while no library is loaded: nothing changes.
TEST_F(FormMainMeasure, LibraryPointMessageChangesNothing) {
    AllocatePointArrays();
    Form->SpeedButtonSweep->setChecked(true);
    const TComplexArray before = Sweep.DataSpaces.Copy();
    ASSERT_TRUE(PostMessage(App.MainWindowHandle, 1125, 0, 0));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(Sweep.DataSpaces.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) ASSERT_EQ(Sweep.DataSpaces[k].Re, before[k].Re);
    EXPECT_EQ(Sweep.SweepPoint, 0);
}

}  // namespace
