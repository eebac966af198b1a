// The DDS multiplier rules, clock limits, premultiplier texts and the clock calibration.
#include "app/DDSClockRules.h"

#include "core/FrequencyPlan.h"

#include <gtest/gtest.h>

#include <string>

using namespace quib;

TEST(MultiplierRules, EachChipItsOwnFactors) {
    struct Case {
        uint8_t type;
        int32_t mult;
        bool allowed;
    } cases[] = {
        {DDSTypeAD9850, 1, true},  {DDSTypeAD9850, 6, false}, {DDSTypeAD9851, 1, true},  {DDSTypeAD9851, 6, true},
        {DDSTypeAD9851, 5, false}, {DDSTypeAD9851, 20, false}, {DDSTypeAD9951, 1, true}, {DDSTypeAD9951, 2, false},
        {DDSTypeAD9951, 3, false}, {DDSTypeAD9951, 4, true},  {DDSTypeAD9951, 20, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MultiplierRefusal(c.type, c.mult).empty(), c.allowed) << int(c.type) << " x" << c.mult;
    EXPECT_EQ(MultiplierRefusal(DDSTypeAD9850, 2), "Factor not allowed for the AD9850, must be 1!");
    EXPECT_EQ(MultiplierRefusal(DDSTypeAD9851, 5), "Factor not allowed for the AD9851, must be 1 or 6!");
    EXPECT_EQ(MultiplierRefusal(DDSTypeAD9951, 3), "Factor not allowed for the AD9951, must not be 2 or 3!");
}

TEST(ClockLimits, OverclockedAboveTheChipsLimit) {
    struct Case {
        uint8_t type;
        int32_t mult;
        double clock, premult;
        bool over;
    } cases[] = {
        {DDSTypeAD9851, 6, 30e6, 1, true},      // 180 MHz
        {DDSTypeAD9851, 6, 26e6, 1, false},     // 156 MHz
        {DDSTypeAD9850, 1, 125e6, 1, false},    // exactly at the limit
        {DDSTypeAD9850, 1, 125.1e6, 1, true},
        {DDSTypeAD9951, 10, 12e6, 3, false},    // 360 MHz
        {DDSTypeAD9951, 12, 12e6, 3, true},     // 432 MHz
        {DDSTypeAD9951, 11, 35.9e6, 1, false},  // 394.9 MHz
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOverclocked(c.type, c.mult, c.clock, c.premult), c.over) << c.mult << " x " << c.clock;
    EXPECT_EQ(EffectiveClockText(6, 30e6, 1), "=> Clock =    180.00 MHz");
}

TEST(DDSTypes, MixingTheFamiliesIsReported) {
    EXPECT_EQ(DDSTypeMixWarning(DDSTypeAD9851, DDSTypeAD9951), "RF DDS must be of same family (AD9850, AD9851)!");
    EXPECT_EQ(DDSTypeMixWarning(DDSTypeAD9951, DDSTypeAD9850), "RF DDS must be of same type AD9951!");
    EXPECT_EQ(DDSTypeMixWarning(DDSTypeAD9850, DDSTypeAD9851), "");
    EXPECT_EQ(DDSTypeMixWarning(DDSTypeAD9951, DDSTypeAD9951), "");
}

TEST(Premultiplier, ItemAndLabelTexts) {
    const char* items[] = {"2", "3", "3.125", "4", "5", "5.3125", "6", "6.25", "8", "external", "auto"};
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(PremultiplierItemText(i), items[i]) << i;
    EXPECT_EQ(PremultiplierLabelText(2), "x  3.125");
    EXPECT_EQ(PremultiplierLabelText(9), "    external");
    EXPECT_EQ(PremultiplierLabelText(10), "    auto");
    EXPECT_EQ(PremultiplierSignText(9), "x");
    EXPECT_EQ(PremultiplierSignText(10), "");
}

TEST(ClockCalibration, TestMultipliers) {
    struct Case {
        double clock, premult;
        int32_t lo, rf;
    } cases[] = {
        {12e6, 3, 13, 12},
        {125e6, 1, 4, 1},     // RF 3 is below 4: 1
        {35.9e6, 1, 13, 12},
        {100e6, 2, 1, 1},     // LO 2 and RF 1 are both below 4
        {1e6, 1, 20, 19},     // capped at 20
    };
    for (const auto& c : cases) {
        int32_t lo = 0, rf = 0;
        ClockCalibrationMultipliers(c.clock, c.premult, lo, rf);
        EXPECT_EQ(lo, c.lo) << c.clock;
        EXPECT_EQ(rf, c.rf) << c.clock;
    }
}

TEST(ClockCalibration, ReadingGivesTheClockAndFarReadingsAreRefused) {
    EXPECT_NEAR(CalibratedClock(10.0005e6, 36e6), 36.0018e6, 1e-3);
    EXPECT_TRUE(IsPlausibleCalReading(10.0005e6));
    EXPECT_TRUE(IsPlausibleCalReading(9e6));
    EXPECT_FALSE(IsPlausibleCalReading(11.5e6));
    EXPECT_FALSE(IsPlausibleCalReading(0));
    EXPECT_EQ(ImplausibleCalReadingText(11.5e6),
              "Error: Frequency entry of 11.5 MHz unreasonably far away from expected 10 MHz!");
}
