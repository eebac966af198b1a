#include "state/AppState.h"
#include "measure/FrequencyMapping.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

using namespace quib;

namespace {
class FrequencyMapping : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        Sweep.Reset();
        App.Reset();
    }
};
}  // namespace

TEST_F(FrequencyMapping, PointsToSecondsFollowsTheControlMode) {
    Sweep.TimePerPointMs = 1.6;
    Sweep.PointTimeMs = 10;
    EXPECT_DOUBLE_EQ(PointsToSeconds(100), 0.16);  // USB: the USB time per point
    App.ControlMode = 1;
    EXPECT_DOUBLE_EQ(PointsToSeconds(100), 1.0);   // parallel port: its own time per point
    App.ControlMode = 0;
    EXPECT_DOUBLE_EQ(PointsToSeconds(2.5), 0.025); // a marker between two points
}

TEST_F(FrequencyMapping, FormatSecondsGoldenTexts) {
    struct Case { int32_t controlMode; double timePerPointMs; int32_t pointTimeMs; double points; const char* text; } cases[] = {
        {2, 1.6, 0, 100, "160ms"},
        {2, 1.6, 0, 1, "1.6ms"},
        {2, 1.6, 0, 0, "0s"},
        {2, 125 / 187.5, 0, 7, "4.67ms"},       // prescaler 125, count 1
        {2, 30 / 187.5, 0, 1, "160\xB5s"},      // the shortest USB time per point
        {0, 99, 10, 201, "2.01s"},
        {0, 99, 10, 12345, "123s"},
        {1, 99, 10, 1e6, "10ks"},
        {2, 1.6, 0, -50, "-80ms"},              // a marker difference to the left
    };
    for (const auto& c : cases) {
        App.ControlMode = c.controlMode;
        Sweep.TimePerPointMs = c.timePerPointMs;
        Sweep.PointTimeMs = c.pointTimeMs;
        std::string text;
        FormatSeconds(c.points, text);
        EXPECT_EQ(text, c.text) << c.points;
        EXPECT_EQ(FormatSeconds(c.points), c.text);
    }
}
