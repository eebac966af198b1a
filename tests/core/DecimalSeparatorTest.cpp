#include "state/CoreState.h"
#include "core/DecimalSeparator.h"
#include "core/NumberFormat.h"

#include <gtest/gtest.h>

using namespace quib;

namespace {
class DecimalSeparator : public ::testing::Test {
protected:
    void SetUp() override { Core.Reset(); }
    void TearDown() override { Core.Reset(); }
};
}  // namespace

TEST_F(DecimalSeparator, NormalizeDecimalPointConvertsTheFirstSeparatorOnly) {
    struct Case { const char* in; const char* out; } cases[] = {
        {"1,5,2", "1.5,2"},
        {"1.5", "1.5"},
        {"15", "15"},
        {"1,234.5", "1.234.5"},   // a thousands comma is replaced, the point kept
        {"", ""},
        {"-0,25e-3", "-0.25e-3"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeDecimalPoint(c.in), c.out) << c.in;
}

TEST_F(DecimalSeparator, ToLocaleDecimalUsesTheSavedLocaleSeparator) {
    EXPECT_EQ(ToLocaleDecimal("3.25"), "3.25");  // a locale with "."
    Core.LocaleDecimalSeparator = ',';
    EXPECT_EQ(ToLocaleDecimal("3.25"), "3,25");
    EXPECT_EQ(ToLocaleDecimal("1.5E-7 and 2.5"), "1,5E-7 and 2.5");
    EXPECT_EQ(ToLocaleDecimal("42"), "42");
}

TEST_F(DecimalSeparator, NumbersSurviveTheTripThroughTheLocaleForm) {
    // A value the program formats, shown to a user with a decimal comma and typed back in, reads
    // as the same number.
    Core.LocaleDecimalSeparator = ',';
    for (double x : {0.5, -1234.5678, 1.5e-7, 6.02214076e23, 3.0}) {
        const std::string shown = ToLocaleDecimal(FloatToStr(x));
        double back = 0;
        ASSERT_TRUE(TryStrToFloat(NormalizeDecimalPoint(shown), back)) << shown;
        EXPECT_EQ(back, x) << shown;
    }
}
