// tests/display/gui/FTMarkerTest.cpp
#include "display/gui/FTMarker.h"

#include "core/Rounding.h"
#include "display/gui/UTime.h"
#include "display/timedomain/TimeDomain.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quib {
namespace {

// Trace 1 shows its time-domain view over 0 .. 10 ns with a normal time marker at 2.5 ns, a
// frequency marker and a maximum time marker.
class TimeMarkerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Traces.TraceEnabled[1] = true;
        Traces.TraceType[1] = TimeDomainBlock(1);
        Display.TStart = 0;
        Display.TStop = 10e-9;
        Core.TimeUnitIndex = 2;
        const int32_t kinds[] = {100, 2, 102};
        for (size_t m = 1; m <= 3; ++m) {
            Traces.MarkerEnabled[m] = true;
            Traces.MarkerKind[m] = kinds[m - 1];
        }
        Traces.MarkerFreq[1] = 2.5e-9;
        Traces.MarkerValueText[1][1] = "-12.5 dB";
        Settings = std::make_unique<TFormTime>();
        FormTime = Settings.get();
        Form = std::make_unique<TFTMarker>();
        Form->Open(1, 1);
        QApplication::processEvents();
    }
    void TearDown() override {
        Form.reset();
        Settings.reset();
    }
    std::unique_ptr<TFormTime> Settings;
    std::unique_ptr<TFTMarker> Form;
};

TEST_F(TimeMarkerWindow, ShowsTheMarkerAndTakesItsTime) {
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Marker 1 of trace 1"));
    EXPECT_EQ(Form->EditT->text(), QStringLiteral("2.5"));
    EXPECT_EQ(Form->Label1->text(), QStringLiteral("Trace 1: -12.5 dB"));
    EXPECT_TRUE(Form->EditT->isEnabled());
    // The unit box goes through the settings window: 2500 ps, the time in seconds unchanged.
    Form->ComboTU->setCurrentIndex(1);
    Form->ComboTUChange();
    EXPECT_EQ(Core.TimeUnitIndex, 1);
    EXPECT_EQ(Settings->ComboTU->currentIndex(), 1);
    EXPECT_EQ(Form->EditT->text(), QStringLiteral("2500"));
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 2.5e-9);
    Form->EditT->setText(QStringLiteral("3000"));
    Form->EditTChange();
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 3e-9);
    const int64_t beeps = ErrorBeepCount();
    Form->EditT->setText(QStringLiteral("-"));
    Form->EditTChange();
    EXPECT_GT(ErrorBeepCount(), beeps);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 3e-9);
}

TEST_F(TimeMarkerWindow, StepsBetweenTimeMarkersAndHidesWithItsMarker) {
    QTest::keyClick(Form.get(), Qt::Key_Greater, Qt::NoModifier);
    EXPECT_EQ(Form->Marker, 3);  // the frequency marker 2 is passed over
    QTest::keyClick(Form.get(), Qt::Key_Greater, Qt::NoModifier);
    EXPECT_EQ(Form->Marker, 3);  // the highest stays
    QTest::keyClick(Form.get(), Qt::Key_Less, Qt::NoModifier);
    EXPECT_EQ(Form->Marker, 1);
    // A maximum marker cannot be typed.
    Form->Open(1, 3);
    EXPECT_FALSE(Form->EditT->isEnabled());
    ASSERT_TRUE(Form->isVisible());
    Traces.MarkerEnabled[3] = false;
    Form->TimerTimer();
    EXPECT_FALSE(Form->isVisible());
    // A marker the window does not show is not opened.
    Form->Open(1, 2);
    EXPECT_FALSE(Form->isVisible());
}

}  // namespace
}  // namespace quib
