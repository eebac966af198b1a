#include "core/Conversions.h"
#include "core/Rounding.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quib;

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
