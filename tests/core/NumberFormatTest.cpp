#include "core/NumberFormat.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace quib;

namespace {
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

TEST(Format, GoldenTexts) {
    struct Case { std::string got, expected; } cases[] = {
        // fixed: two decimals without precision, right-aligned in the width
        {Format("%7f", {50.0}), "  50.00"},
        {Format("%7f", {-1234.567}), "-1234.57"},
        {Format("%11.7f", {1.5}), "  1.5000000"},
        {Format("%10.2f", {-0.004}), "      0.00"},         // a value rounded away has no sign
        {Format("%.2f", {0.125}), "0.13"},                  // halves go away from zero
        {Format("%.2f", {2.675}), "2.67"},                  // 2.675 is 2.67499.. in binary
        {Format("%.0f", {0.5}), "1"},
        {Format("%.1f", {9.96}), "10.0"},                   // carry into a new digit
        {Format("%f", {1e20}), "100000000000000000000.00"},
        {Format("%5f", {3}), " 3.00"},                      // an integer argument is widened
        // exponent: precision = significant digits, at least 2, 15 when absent; 3 exponent digits
        {Format("%e", {1.234e-3}), "1.23400000000000E-003"},
        {Format("%e", {0.0}), "0.00000000000000E+000"},
        {Format("%14.7e", {1234567.8}), " 1.234568E+006"},
        {Format("%20.13e", {1e-9}), " 1.000000000000E-009"},
        {Format("%7.1e", {1e-9}), "1.0E-009"},
        {Format("%7.1e", {1e10}), "1.0E+010"},
        {Format("%18.11e", {1e6}), " 1.0000000000E+006"},
        {Format("%.3e", {-9.9996}), "-1.00E+001"},
        {Format("%e", {1e-300}), "1.00000000000000E-300"},
        // general
        {Format("%3.8g", {0.377720650000001}), "0.37772065"},
        {Format("%5.3g", {0.0123456}), "0.0123"},
        {Format("%g", {1e99}), "1E99"},
        // integers, hex, texts
        {Format("%6d|%2d", {42, 7}), "    42| 7"},
        {Format("%.4d", {-7}), "-0007"},
        {Format("%x", {255}), "FF"},
        {Format("%6.6x", {0x1234}), "001234"},
        {Format("%x", {-1}), "FFFFFFFF"},
        {Format("%u", {-1}), "4294967295"},
        {Format("%-5s|%5s|%.2s", {"ab", "cd", "xyz"}), "ab   |   cd|xy"},
        {Format("%50s at %11.3f ms", {"Sweep started", 12.3456}),
         std::string(37, ' ') + "Sweep started at      12.346 ms"},
        {Format("100%% %s", {"done"}), "100% done"},
        {Format("%*.*f", {8, 3, 3.14159}), "   3.142"},
        {Format("%d %d", {1}), "1 "},                       // a missing argument prints nothing
        {Format("%d", {2.9}), "2"},                         // a float for %d is truncated
        // not-a-number and infinities
        {Format("%7f|%e|%g", {NaN, Inf, -Inf}), "    NAN|INF|-INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Format, CharacterArgumentSurvivesACopy) {
    std::vector<TFormatArg> args;
    {
        const TFormatArg original('x');
        args.push_back(original);
    }
    EXPECT_EQ(args[0].TextValue, "x");
}

TEST(FloatToStr, ShortestFifteenDigitForm) {
    struct Case { double x; const char* expected; } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {-12.5, "-12.5"},
        {100, "100"},
        {1e99, "1E99"},
        {1.5e-7, "1.5E-7"},
        {0.00001, "0.00001"},           // the smallest value in fixed notation
        {0.000001, "1E-6"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},                 // 16 integer digits switch to scientific
        {123456789012345678.0, "1.23456789012346E17"},
        {0.1 + 0.2, "0.3"},             // 15 digits hide the binary noise
        {5e-324, "4.94065645841247E-324"},
        {NaN, "NAN"},
        {-Inf, "-INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.x), c.expected) << c.x;
}

TEST(FloatToStr, OtherForms) {
    EXPECT_EQ(FloatToStrGeneral(30.5, 4), "30.5");
    EXPECT_EQ(FloatToStrGeneral(12345, 4), "1.235E4");  // more integer digits than the precision
    EXPECT_EQ(FloatToStrGeneral(1234, 4), "1234");
    EXPECT_EQ(FloatToStrGeneral(0.0000012346, 4), "1.235E-6");
    EXPECT_EQ(FloatToStrGeneral(0.000012346, 4), "0.00001235");
    EXPECT_EQ(FloatToStrExp(50, 15, 3), "5.00000000000000E+001");
    EXPECT_EQ(FloatToStrExp(-0.5, 3, 0), "-5.00E-1");
    EXPECT_EQ(FloatToStrFixed(-2.5, 0), "-3");
    EXPECT_EQ(IntToStr(-9223372036854775807LL), "-9223372036854775807");
}

TEST(RealToStr23, DefaultRealText) {
    struct Case { double x; const char* expected; } cases[] = {
        {0.7, " 7.00000000000000E-0001"},
        {0, " 0.00000000000000E+0000"},
        {-40, "-4.00000000000000E+0001"},
        {1.5e6, " 1.50000000000000E+0006"},
        {0.66, " 6.60000000000000E-0001"},
        {1e-6, " 1.00000000000000E-0006"},
        {-1.7976931348623157e308, "-1.79769313486232E+0308"},
        {NaN, "                    Nan"},
        {Inf, "                   +Inf"},
        {-Inf, "                   -Inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RealToStr23(c.x), c.expected) << c.x;
        EXPECT_EQ(RealToStr23(c.x).size(), 23u);
    }
}

TEST(TryStrToFloat, AcceptsTheRunTimeSyntaxOnly) {
    struct Case { const char* text; bool ok; double value; } cases[] = {
        {"1.5", true, 1.5},
        {"  -2.5e3 ", true, -2500},
        {"1.5E+06", true, 1.5e6},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"+7", true, 7},
        {"1e-400", true, 0},       // underflow reads as zero
        {"1,5", false, 0},         // never the locale's comma
        {"1e", false, 0},
        {"e5", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1.5x", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"0x10", false, 0},
        {"1e400", false, 0},       // overflow
    };
    for (const auto& c : cases) {
        double v = 99;
        EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 99) << c.text;  // a failed conversion leaves the value
    }
}

// The quick conversion of short numbers must round exactly as the C library does, at every
// length, scale and sign, and hand longer or extreme numbers on.
TEST(TryStrToFloat, RoundsLikeTheCLibrary) {
    std::vector<std::string> texts = {"0.1", "-0.0", "0.30000000000000004", "9007199254740993", "9007199254740992",
                                      "123456789012345678", "1234567890123456789", "12345678901234567890",
                                      "0.000000000000000000001234", "1e22", "1e23", "4.9e-324", "2.2250738585072011e-308",
                                      "1.7976931348623157e308", "00000000000000000000001.5", "1.00000000000000000000001",
                                      "-1234.5678e-3", "7.", "+.25e+2"};
    uint64_t seed = 12345;
    const auto next = [&] { return seed = seed * 6364136223846793005ULL + 1442695040888963407ULL; };
    for (int k = 0; k < 20000; ++k) {
        std::string t = (next() >> 63) ? "-" : "";
        const int intDigits = int(next() % 6), fracDigits = int(next() % 19);
        for (int d = 0; d < intDigits; ++d) t += char('0' + next() % 10);
        if (fracDigits > 0 || intDigits == 0) {
            t += '.';
            for (int d = 0; d < std::max(fracDigits, 1); ++d) t += char('0' + next() % 10);
        }
        if (next() % 3 == 0) {
            t += 'e';
            t += std::to_string(int(next() % 61) - 30);
        }
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        double v = 0;
        ASSERT_TRUE(TryStrToFloat(t, v)) << t;
        const double expected = std::strtod(t.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&v, &expected, sizeof v), 0) << t << ": " << v << " vs " << expected;
        // The same number inside a row, with more text behind it.
        double w = 0;
        size_t used = 0;
        const std::string row = t + " 12345678 x";
        ASSERT_TRUE(TryTakeFloat(row, w, used)) << row;
        EXPECT_EQ(used, t.size()) << row;
        EXPECT_EQ(std::memcmp(&w, &expected, sizeof w), 0) << row;
    }
}

TEST(TryTakeFloat, TakesTheNumberAtTheStart) {
    struct Case { const char* text; bool ok; double value; size_t used; } cases[] = {
        {"1.25 2", true, 1.25, 4},
        {"-3e2\t", true, -300, 4},
        {"7,5", true, 7, 1},      // the caller decides what may follow
        {"1e+x", false, 0, 0},
        {" 1", false, 0, 0},      // no blanks before it
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        double v = 99;
        size_t used = 0;
        EXPECT_EQ(TryTakeFloat(c.text, v, used), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
}

TEST(TryStrToFloat, IgnoresTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
    double v = 0;
    EXPECT_TRUE(TryStrToFloat("2.25", v));
    EXPECT_EQ(v, 2.25);
    EXPECT_EQ(Format("%.2f", {2.25}), "2.25");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(TryStrToInt, DecimalAndHexTexts) {
    struct Case { const char* text; bool ok; int32_t value; } cases[] = {
        {"42", true, 42},
        {"  -17", true, -17},
        {"$1F", true, 31},
        {"x1f", true, 31},
        {"0X10", true, 16},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},    // hex is a bit pattern
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-12 ", false, 0},         // nothing may follow, not even a blank
        {"12a", false, 0},
        {"", false, 0},
        {"$", false, 0},
        {"$100000000", false, 0},
    };
    for (const auto& c : cases) {
        int32_t v = 99;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 99) << c.text;
    }
}

TEST(NumberText, RoundTripsThroughTheFormatter) {
    const double values[] = {0, 1, -1, 0.1, 1.0 / 3, 6.02214076e23, -1.602176634e-19, 50e6, 1e-300, 1e300};
    for (double x : values) {
        double back = 0;
        ASSERT_TRUE(TryStrToFloat(RealToStr23(x), back)) << x;
        EXPECT_NEAR(back, x, std::fabs(x) * 1e-14) << x;
        ASSERT_TRUE(TryStrToFloat(FloatToStr(x), back)) << x;
        EXPECT_NEAR(back, x, std::fabs(x) * 1e-14) << x;
    }
}

namespace {

// The decimal route in its plainest form: 18 digits from the C library, then the run-time's
// half-away rounding at the digits a format keeps. The fast conversions must agree with it.
struct TRefDecimal {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
};

TRefDecimal RefDecimal(double x, int keepFrom, bool keepIsDecimals) {
    TRefDecimal d;
    d.Negative = std::signbit(x);
    if (x != 0) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17e", std::fabs(x));
        d.Digits = std::string(1, buf[0]) + std::string(buf + 2, 17);
        d.Exponent = std::atoi(buf + 20) + 1;
    }
    int keep = std::min(keepIsDecimals ? d.Exponent + keepFrom : keepFrom, 18);
    if (keep < 0) return {};
    if (keep < int(d.Digits.size())) {
        const bool up = d.Digits[keep] >= '5';
        d.Digits.resize(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d.Digits[i] == '9') d.Digits[i--] = '0';
            if (i >= 0) {
                ++d.Digits[i];
            } else {
                d.Digits = "1";
                ++d.Exponent;
            }
        }
    }
    while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
    if (d.Digits.empty()) return {};
    return d;
}

char RefDigit(const TRefDecimal& d, int i) { return i >= 0 && i < int(d.Digits.size()) ? d.Digits[i] : '0'; }

std::string RefFixed(double x, int decimals) {
    const TRefDecimal d = RefDecimal(x, decimals, true);
    std::string s = d.Negative && !d.Digits.empty() ? "-" : "";
    if (d.Exponent <= 0) s += '0';
    for (int i = 0; i < d.Exponent; ++i) s += RefDigit(d, i);
    if (decimals > 0) s += '.';
    for (int i = 0; i < decimals; ++i) s += RefDigit(d, d.Exponent + i);
    return s;
}

std::string RefExp(double x, int precision, int expDigits) {
    const TRefDecimal d = RefDecimal(x, precision, false);
    std::string s = d.Negative && !d.Digits.empty() ? "-" : "";
    s += RefDigit(d, 0);
    if (precision > 1) s += '.';
    for (int i = 1; i < precision; ++i) s += RefDigit(d, i);
    const int e = d.Digits.empty() ? 0 : d.Exponent - 1;
    std::string digits = std::to_string(std::abs(e));
    if (int(digits.size()) < expDigits) digits.insert(0, expDigits - digits.size(), '0');
    return s + "E" + (e < 0 ? "-" : "+") + digits;
}

}  // namespace

// The formatter takes fast routes for the common magnitudes; across random values, exact halves,
// values a hair beside a half and the 18th-digit ties they must give the plain decimal route's
// text to the last character.
TEST(Format, FastRoutesMatchTheDecimalRoute) {
    std::mt19937_64 rng(20240519);
    std::vector<double> values = {0.5, 1.5, 2.5, 0.125, 2.675, 1e-10, 9.999999999999999e17, 1e18,
                                  4503599627370495.5, 0.05, 0.00000005, 99999999.999999995};
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> exponent(-14, 20);
    for (int i = 0; i < 200000; ++i) values.push_back(unit(rng) * std::pow(10.0, exponent(rng)));
    for (int i = 0; i < 20000; ++i) {
        // Exact halves at the 7th decimal and their neighbours.
        const double half = (double(rng() % 100000000000ULL) + 0.5) / 1e7;
        values.push_back(half);
        values.push_back(std::nextafter(half, 0));
        values.push_back(std::nextafter(half, 1e300));
        // Ties at the 18th significant digit: 11 integer digits and 8 binary fraction digits.
        values.push_back(double(10000000000ULL + rng() % 89999999999ULL) + double(rng() % 256) / 256);
        values.push_back(std::bit_cast<double>(rng()));  // any bit pattern
    }
    for (double x : values) {
        if (!std::isfinite(x)) continue;
        for (int decimals : {0, 2, 7, 11}) ASSERT_EQ(FloatToStrFixed(x, decimals), RefFixed(x, decimals)) << x;
        ASSERT_EQ(FloatToStrExp(x, 15, 3), RefExp(x, 15, 3)) << x;
        ASSERT_EQ(FloatToStrExp(x, 6, 3), RefExp(x, 6, 3)) << x;
        std::string appended;
        AppendExp(appended, x, 0, 7, 3);
        ASSERT_EQ(appended, RefExp(x, 7, 3)) << x;
    }
}

// The appending forms give the text of Format, after whatever the output held.
TEST(Format, AppendingFormsMatchFormat) {
    const double values[] = {0, -0.0, 1.5, -0.00000004, 0.00000005, 123456.123456789, -1e20, 1e300, 4503599627370496.0};
    for (double x : values) {
        for (int width : {0, 11, 45}) {
            for (int decimals : {0, 2, 7}) {
                std::string out = "head";
                AppendFixed(out, x, width, decimals);
                EXPECT_EQ(out, "head" + Format("%*.*f", {width, decimals, x})) << x << " " << width << " " << decimals;
            }
        }
        for (int width : {0, 14, 30}) {
            std::string out = "head";
            AppendExp(out, x, width, 7, 3);
            EXPECT_EQ(out, "head" + Format("%*.7e", {width, x})) << x << " " << width;
        }
        std::string out = "head";
        FormatTo(out, "%-12.3f|%e", {x, x});
        EXPECT_EQ(out, "head" + Format("%-12.3f|%e", {x, x}));
    }
}
