#include "calibration/CalibratorNumbers.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

using namespace quib;

namespace {

// PackFloat16's worked values are checked with the spline tool that shares it; here the way back.
TEST(UnpackFloat16, KeepsTheEightUpperMantissaBits) {
    EXPECT_EQ(UnpackFloat16(0), 1.0f);
    EXPECT_EQ(UnpackFloat16(0x8100), -2.0f);
    EXPECT_EQ(UnpackFloat16(0x7F00), 0.5f);
    for (float x : {1.0f, -3.14159f, 1e-12f, 7.77e15f, -2.5e-3f, 0.999f, 1e18f}) {
        const float back = UnpackFloat16(PackFloat16(x));
        EXPECT_LT(std::fabs(back - x) / std::fabs(x), 1.0f / 256) << x;
        // Truncated, never rounded up: the magnitude never grows.
        EXPECT_LE(std::fabs(back), std::fabs(x)) << x;
    }
    // The seven exponent bits reach both ends of the clamped range.
    EXPECT_NEAR(UnpackFloat16(PackFloat16(1e19f)) / 1e19f, 1, 1.0 / 256);
    EXPECT_NEAR(UnpackFloat16(PackFloat16(0.0f)) / 1e-19f, 1, 1.0 / 256);
}

TEST(Double48, DropsTheTwoLowestBytes) {
    for (double x : {45292.5, -1.0 / 3.0, 0.0, 1e300, -123456.789}) {
        std::array<uint8_t, 6> packed{};
        PackDouble48(packed, x);
        uint8_t bytes[8];
        std::memcpy(bytes, &x, 8);
        EXPECT_EQ(0, std::memcmp(packed.data(), bytes + 2, 6)) << x;
        bytes[0] = bytes[1] = 0;
        double expected = 0;
        std::memcpy(&expected, bytes, 8);
        EXPECT_EQ(std::bit_cast<uint64_t>(UnpackDouble48(packed)), std::bit_cast<uint64_t>(expected)) << x;
    }
}

TEST(CalcEEPROMChecksum, CoversOnlyItsTwoRanges) {
    std::array<uint8_t, 512> image{};
    EXPECT_EQ(CalcEEPROMChecksum(image, 511), 0);
    struct Case {
        size_t at;
        uint16_t sum;
    } cases[] = {{0, 0}, {4, 0}, {5, 1}, {255, 1}, {256, 0}, {258, 0}, {260, 0}, {261, 1}, {511, 1}};
    for (const Case& c : cases) {
        image.fill(0);
        image[c.at] = 1;
        EXPECT_EQ(CalcEEPROMChecksum(image, 511), c.sum) << c.at;
    }
    // Held in 16 bits: 502 bytes of 0xFF sum to 128010, which wraps.
    image.fill(0xFF);
    EXPECT_EQ(CalcEEPROMChecksum(image, 511), uint16_t(502 * 255));
    // A shorter image than the ranges: what is not there counts nothing.
    EXPECT_EQ(CalcEEPROMChecksum(std::span<const uint8_t>(image.data(), 10), 9), 5 * 255);
}

}  // namespace
