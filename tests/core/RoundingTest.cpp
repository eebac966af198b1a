#include "core/Conversions.h"
#include "state/CoreState.h"
#include "core/Rounding.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quib;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();

// The label texts read program-wide settings: every test starts from the defaults.
class LabelTexts : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        Core.Reset();
        Sweep.Reset();
        Display.Reset();
    }
};

int BeepsHeard = 0;
void CountBeep() { ++BeepsHeard; }

}  // namespace

TEST(SafeRound, HalfToEvenAndSaturation) {
    struct Case { double x; int32_t expected; } cases[] = {
        {3e9, 2147418111},  {-3e9, -2147418111}, {2147483647.0, 2147418111}, {-2147483646.0, -2147418111},
        {2147483646.0, 2147483646}, {2.5, 2},    {3.5, 4},                   {-0.5, 0},
        {-1.5, -2},         {0.49999999999999994, 0}, {-2.6, -3},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeRound(c.x), c.expected) << c.x;
}

TEST(SafeTrunc, TowardZeroAndSaturation) {
    struct Case { double x; int64_t expected; } cases[] = {
        {1e300, 9223372036854775807LL},
        {-1e300, -9223372036854775807LL},
        {9223372036854775807.0, 9223372036854775807LL},    // 2^63 as a double
        {-9223372036854775808.0, -9223372036854775807LL},
        {std::numeric_limits<double>::quiet_NaN(), 9223372036854775807LL},
        {-0.5, 0},
        {2.9, 2},
        {-2.9, -2},
        {4294967296.7, 4294967296LL},
        {9007199254740993.0, 9007199254740992LL},           // beyond 2^53 doubles are whole already
    };
    for (const auto& c : cases) EXPECT_EQ(SafeTrunc(c.x), c.expected) << c.x;
}

TEST(FloorInt, TowardMinusInfinityWithinThirtyTwoBits) {
    struct Case { double x; int32_t expected; } cases[] = {
        {-2, -2}, {-2.5, -3}, {2.9, 2}, {0, 0}, {-0.0, 0}, {-1e-20, -1}, {-0.9999999999999999, -1},
        {2147483647, Int32Max}, {-2147483648.0, Int32Min},
        {1e10, Int32Max}, {-1e10, Int32Min}, {NaN, Int32Max},   // beyond 32 bits: saturated
    };
    for (const auto& c : cases) EXPECT_EQ(FloorInt(c.x), c.expected) << c.x;
}

TEST(TruncToSignificant, CutsDigitsAndBeepsOnFaults) {
    struct Case { int32_t n; double x, expected; } cases[] = {
        {3, 1234.5, 1230},
        {3, -0.0012345, -0.00123},
        {2, 0.999, 0.99},           // the factor 1.000000000001 keeps 99.9 from reading 99.89..
        {3, 0, 0},
        {4, 1.9786302228, 1.978},
        {1, 9.99, 9},
        {3, 100, 100},
        {4, -123456789, -123400000},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TruncToSignificant(c.n, c.x), c.expected) << c.n << " " << c.x;

    BeepsHeard = 0;
    SetErrorBeepHandler(CountBeep);
    const int64_t before = ErrorBeepCount();
    EXPECT_TRUE(std::isnan(TruncToSignificant(3, NaN)));   // returned unchanged, no beep
    EXPECT_EQ(ErrorBeepCount(), before);
    EXPECT_EQ(TruncToSignificant(3, Inf), 0);             // its decade does not fit an integer
    EXPECT_EQ(TruncToSignificant(400, 1), 0);             // the step underflows to zero
    EXPECT_EQ(TruncToSignificant(-400, 1e300), 0);        // the step overflows
    EXPECT_EQ(TruncToSignificant(Int32Min, 1), 0);        // the digit count overflows 32 bits
    EXPECT_EQ(ErrorBeepCount(), before + 4);
    EXPECT_EQ(BeepsHeard, 4);
    SetErrorBeepHandler(nullptr);
    TruncToSignificant(3, -Inf);
    EXPECT_EQ(BeepsHeard, 4);                             // no handler: only counted
    EXPECT_EQ(ErrorBeepCount(), before + 5);
}

TEST(RoundToSignificant, HalfToEvenAndThirtyTwoBitQuotient) {
    struct Case { int32_t n; double x, expected; } cases[] = {
        {2, 1250, 1200},
        {2, 1350, 1400},
        {3, -0.0012345, -0.00123},
        {3, 0, 0},
        {1, 0.96, 1},
        {12, 1234.5, 2147418111 * 1e-8},   // the quotient 1.2345e11 saturates at SafeRound's limit
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundToSignificant(c.n, c.x), c.expected) << c.n << " " << c.x;
    EXPECT_DOUBLE_EQ(RoundToSignificantInt64(12, 1234.5), 1234.5);  // 64 bits keep all twelve digits
    EXPECT_DOUBLE_EQ(RoundToSignificantInt64(2, -1250), -1200);
    EXPECT_TRUE(std::isnan(RoundToSignificant(3, NaN)));
    EXPECT_EQ(RoundToSignificant(3, -Inf), -Inf);
}

TEST(RoundToDecade, StepsAndUnchangedFaults) {
    struct Case { double x, ref, expected; } ofCases[] = {
        {1234, 0, 1234},        // no decade of 0: unchanged
        {1234, 50, 1230},
        {1234, 0.05, 1234},     // step 0.1
        {1.26, 0.05, 1.3},
        {0, 5, 0},
        {1234, NaN, 1234},
        {1e300, 1e-300, 1e300}, // the quotient leaves the integer range: unchanged
    };
    for (const auto& c : ofCases) EXPECT_DOUBLE_EQ(RoundToDecadeOf(c.x, c.ref), c.expected) << c.x << " " << c.ref;

    struct DCase { int32_t offset; double x, expected; } cases[] = {
        {-2, 1234, 1230}, {-1, 1234, 1200}, {0, 1234, 1000}, {0, 0, 0},
        {0, 2500, 2000},        // half to even
        {0, -1500, -2000},
        {-12, 12.3456789012345678, 12.34567890123},    // 13 significant digits for the edit fields
        {-400, 1, 1},           // step underflows: unchanged
        {400, 1, 1},            // step overflows: unchanged
        {0, Inf, Inf},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundToDecade(c.offset, c.x), c.expected) << c.offset << " " << c.x;
}

TEST(RoundToUnitStep, WholeHertzInTheTypedUnit) {
    struct Case { int32_t unit; double x, expected; } cases[] = {
        {2, 12.3456789, 12.345679},
        {1, 0.0015, 0.002},      // 1.5 Hz rounds to even
        {0, 2.5, 2},
        {3, 1.23456789012, 1.234567890},
        {5, 12.3456789, 12.3456789},
        {-1, 7.25, 7.25},
        {3, 1e300, 1e300},       // beyond 64-bit hertz: unchanged
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundToUnitStep(c.unit, c.x), c.expected) << c.unit << " " << c.x;
}

TEST_F(LabelTexts, ClipToPixelStaysInsideTheClipRange) {
    EXPECT_EQ(ClipToPixel(-1e12), -100);
    EXPECT_EQ(ClipToPixel(1e12), 10000);
    EXPECT_EQ(ClipToPixel(2.5), 2);
    EXPECT_EQ(ClipToPixel(-99.5), -100);
    EXPECT_EQ(ClipToPixel(NaN), 10000);
    Core.PixelMax = 1380;  // a layout of a 1280 pixel wide window
    EXPECT_EQ(ClipToPixel(1e12), 1380);
    EXPECT_EQ(ClipToPixel(1379.4), 1379);
}

TEST_F(LabelTexts, FormatImpedanceTextGoldenTexts) {
    struct Case { double re, im, freq; const char* text; } cases[] = {
        {0, 0, 10e6, " => Z =   50.00+i   0.00 Ohm  =   50.00 Ohm ||    0.00 fF"},
        // open: Z and Y come out 0 through the zero-divisor rule
        {1, 0, 1e6, " => Z =    0.00+i   0.00 Ohm  = inf Ohm ||    0.00 fF"},
        // pure inductance j50: the parallel capacitance is negative
        {0, 1, 1e6, " => Z =    0.00+i  50.00 Ohm  = inf Ohm ||   -3.18 nF"},
        {0, -1, 1e6, " => Z =    0.00-i  50.00 Ohm  = inf Ohm ||    3.18 nF"},
        {0.2, 0.1, 100e6, " => Z =   73.08+i  15.38 Ohm  =   76.32 Ohm ||   -4.39 pF"},
        {-0.5, 0.3, 5e6, " => Z =   14.10+i  12.82 Ohm  =   25.76 Ohm ||   -1.12 nF"},
        // at DC no capacitance is shown
        {0, 0, 0, " => Z =   50.00+i   0.00 Ohm  =   50.00 Ohm || "},
    };
    for (const auto& c : cases) {
        std::string text = "stale";
        FormatImpedanceText(c.re, c.im, c.freq, text);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(LabelTexts, FreqToStrLinearSweepResolvesTheSpan) {
    struct Case { double fStart, fStop; int32_t unit; double f; const char* text; const char* shortText; } cases[] = {
        {1e6, 61e6, 2, 30.5e6, "  30.5MHz", "   31MHz"},
        {1e6, 61e6, 1, 30.5e6, "30500kHz", "30500kHz"},
        {100, 110, 0, 105.125, " 105.13Hz", "  105Hz"},
        {1e9, 3e9, 3, 2.4e9, "   2.400GHz", "   2.4GHz"},
        {1e6, 1e6, 2, 1e6, "   1.00000000MHz", "   1.000000MHz"},   // zero span: resolution 0.01 Hz
        {1e6, 61e6, 7, 30.5e6, "   0.0305GHz", "   0.03GHz"},        // a unit beyond the table: GHz
    };
    for (const auto& c : cases) {
        Sweep.FStart = c.fStart;
        Sweep.FStop = c.fStop;
        Core.cUnit = c.unit;
        std::string text;
        FreqToStr(c.f, text);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(FreqToStr(c.f), c.text);
        FreqToStrShort(c.f, text);
        EXPECT_EQ(text, c.shortText);
        EXPECT_EQ(FreqToStrShort(c.f), c.shortText);
    }
}

TEST_F(LabelTexts, FreqToStrOtherSweepsUseFourSignificantDigits) {
    struct Case { int32_t sweepType; double f; const char* text; } cases[] = {
        {2, 12345678, "12.35MHz"},
        {2, 123456789e3, "1.235E5MHz"},   // more than four integer digits
        {2, 5, "5E-6MHz"},                // below 0.00001
        {2, 10e6, "10MHz"},
        {3, 7.0625e6, "7.063MHz"},        // listed sweeps alike
    };
    Sweep.FStart = 1e3;
    Sweep.FStop = 1e9;  // the span does not matter here
    for (const auto& c : cases) {
        Sweep.SweepType = c.sweepType;
        EXPECT_EQ(FreqToStr(c.f), c.text);
        EXPECT_EQ(FreqToStrShort(c.f), c.text);
    }
}

TEST_F(LabelTexts, TimeValueToStrWithDistance) {
    struct Case { double tStop; int32_t unit; double factor, multiplier, t; const char* text; } cases[] = {
        {100e-9, 2, 0.66, 1, 10e-9, "  10.0ns = 1.978 m"},
        {100e-9, 3, 0.66, 1, 10e-9, "   0.0100\xB5s = 1.978 m"},
        {100e-9, 2, 0.66, 1, 0, "   0.0ns = 0 nm"},
        {100e-9, 2, 1, 1, -1e-9, "  -1.0ns = -299.7 mm"},
        {100e-9, 2, 0.66, 2, 10e-9, "  10.0ns = 3.957 m"},
        {10e-12, 1, 0.66, 1, 2.5e-12, "   2.50ps = 494.6 \xB5m"},
        // five divisions reach beyond km: one is taken back
        {1, 5, 0.66, 1, 1, "   1.000s = 197800 km"},
    };
    for (const auto& c : cases) {
        Display.TStop = c.tStop;
        Core.TimeUnitIndex = c.unit;
        Core.ShorteningFactor = c.factor;
        Core.ShorteningFactorMultiplier = c.multiplier;
        std::string text;
        TimeValueToStr(c.t, text);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(TimeValueToStr(c.t), c.text);
    }
}

TEST_F(LabelTexts, RoundTimeValueReadsWhatTheLabelShows) {
    Display.TStop = 100e-9;
    EXPECT_DOUBLE_EQ(RoundTimeValue(12.345678e-9), 12.3);  // ns with one decimal
    Core.TimeUnitIndex = 3;
    EXPECT_DOUBLE_EQ(RoundTimeValue(12.345678e-9), 0.0123);  // us with four decimals
    Display.TStart = 1e-9;
    Display.TStop = 2e-9;
    Core.TimeUnitIndex = 1;
    EXPECT_DOUBLE_EQ(RoundTimeValue(1.23456e-9), 1235);  // ps: 1 ns / 1024 needs no decimal
}
