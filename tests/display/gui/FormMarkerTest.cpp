// tests/display/gui/FormMarkerTest.cpp
#include "display/gui/FormMarker.h"

#include "core/Rounding.h"
#include "core/gui/WheelEdit.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "tests/display/diagrams/DiagramTestSupport.h"
#include "tests/support/DisplayViews.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace quib {
namespace {

using namespace test;

class FormMarker : public ::testing::Test {
protected:
    TRecordingMarkerView View;
    void SetUp() override {
        LinearSweep(11, 1e6, 2e6);
        OnlyTrace(1, 0, 1, clBlue);
        Core.cUnit = 2;
        for (int32_t m : {1, 2}) {
            Traces.MarkerEnabled[m] = true;
            Traces.MarkerFreq[m] = 1.5e6;
        }
        Traces.MarkerKind[2] = 2;
    }
    static void Wheel(QWidget* w, int delta) {
        QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(FormMarker, WheelStepsTheMarkerFromPointToPointAndStopsAtTheEnds) {
    TFormMarker form;
    form.ShowMarker(1, 1, true);
    EXPECT_EQ(form.EditF->text(), "1.5");
    Wheel(form.EditF, 120);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 1.6e6);
    EXPECT_EQ(form.EditF->text(), "1.6");
    EXPECT_TRUE(Display.RedrawRequested);
    EXPECT_GE(View.Readouts, 1);
    EXPECT_EQ(View.Status.back().substr(0, 18), "Trace 1 / Marker  ");
    for (int i = 0; i < 10; ++i) Wheel(form.EditF, 120);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 2e6);
    for (int i = 0; i < 20; ++i) Wheel(form.EditF, -120);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 1e6);
}

TEST_F(FormMarker, TypedFrequencyMovesTheMarkerAndBadTextBeeps) {
    TFormMarker form;
    form.ShowMarker(1, 1, true);
    form.EditF->setText("1.25");
    form.EditFChange();
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 1.25e6);
    EXPECT_DOUBLE_EQ(Traces.MarkerPos[1], 0.25);
    const int64_t beeps = ErrorBeepCount();
    form.EditF->setText("");
    form.EditFChange();
    EXPECT_EQ(ErrorBeepCount(), beeps + 1);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 1.25e6);
    // The unit box rewrites the same frequency in the new unit.
    form.ComboCU->setCurrentIndex(1);
    EXPECT_EQ(form.EditF->text(), "1250");
    EXPECT_EQ(Core.cUnit, 1);
}

TEST_F(FormMarker, ExtendedInfoOfAnOpenAndThePlainList) {
    Traces.MarkerData[1][1] = {1, 0};
    TFormMarker form;
    form.ShowMarker(1, 1, true);
    EXPECT_NE(form.ReadoutText.find("VSWR = 1E99"), std::string::npos) << form.ReadoutText;
    EXPECT_EQ(form.windowTitle(), "Marker 1 of trace 1");
    form.CExt->click();
    Traces.MarkerValueText[1][1] = " 0.00dB";
    form.Refresh(false);
    EXPECT_EQ(form.ReadoutText, "Trace 1:  0.00dB\r\n");
}

TEST_F(FormMarker, IndicatorCharacterOfAMaximumMarker) {
    TFormMarker form;
    form.ShowMarker(1, 1, false);
    EXPECT_TRUE(form.Label3->isHidden());
    form.ShowMarker(1, 2, false);
    EXPECT_FALSE(form.EditF->isEnabled());
    ASSERT_FALSE(form.Label3->isHidden());
    EXPECT_EQ(form.Label3->text(), "Max Marker Indicator = ");
    EXPECT_EQ(form.ComboBox1->count(), 256);
    EXPECT_EQ(form.ComboBox1->currentIndex(), 4);
    EXPECT_EQ(form.ComboBox1->itemText(0xB5), QStringLiteral(" \u00B5"));
    form.ComboBox1->setCurrentIndex(0xB0);
    form.ComboBox1Change();
    EXPECT_EQ(static_cast<unsigned char>(Traces.MaxChar), 0xB0);
}

TEST_F(FormMarker, TrackingInSpectrumAnalyserMode) {
    App.OperationMode = 3;
    TFormMarker form;
    form.ShowMarker(1, 1, true);
    EXPECT_TRUE(form.CExt->isHidden());
    ASSERT_FALSE(form.CTrack->isHidden());
    form.CTrack->click();
    EXPECT_EQ(Traces.TrackedMarker, 1);
    EXPECT_TRUE(View.TrackingShown);
    EXPECT_EQ(View.TrackingHint, "Tracking  Marker 1 of Trace 1");
    form.CTrack->click();
    EXPECT_EQ(Traces.TrackedMarker, -1);
    EXPECT_FALSE(View.TrackingShown);
}

TEST_F(FormMarker, KeysSwitchMarkersAndTheTimerFollowsTheMarker) {
    TFormMarker form;
    form.ShowMarker(1, 1, true);
    QKeyEvent next(QEvent::KeyPress, Qt::Key_Greater, Qt::NoModifier, QStringLiteral(">"));
    QApplication::sendEvent(&form, &next);
    EXPECT_EQ(form.Marker, 2);
    Traces.MarkerEnabled[2] = false;
    form.TimerTimer();
    EXPECT_TRUE(form.isHidden());
}

}  // namespace
}  // namespace quib
