#include "instrument/USBSweepWords.h"

#include "SweepFixtures.h"
#include "instrument/USBSegments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quib;
using quib::test::Hex;

namespace {

std::vector<uint8_t> Float(double x) {
    std::array<uint8_t, 7> bytes{};
    EncodeUSBFloat(bytes, x);
    return {bytes.begin(), bytes.end()};
}

// The value the device reads from the format: mantissa * 256^(e - 5).
double DecodeFloat(const std::vector<uint8_t>& bytes) {
    uint64_t mantissa = 0;
    for (int i = 5; i >= 0; --i) mantissa = mantissa << 8 | bytes[i];
    return static_cast<double>(mantissa) * std::pow(256.0, static_cast<int8_t>(bytes[6]) - 5);
}

TEST(EncodeUSBFloat, MantissaAndExponentOfTypicalValues) {
    struct Case { double x; const char* bytes; } cases[] = {
        {1.0, "00 00 00 00 00 01 00"},         // mantissa 2^40, exponent 0
        {300, "00 00 00 00 2C 01 01"},         // 300 * 2^32, exponent 1
        {10.0, "00 00 00 00 00 0A 00"},
        {0.5, "00 00 00 00 80 00 00"},
        {1193046.471111111, "BC 9A 78 56 34 12 02"},
        {1e-3, "C6 4B 37 89 41 00 FF"},        // exponent -1
        // Exact powers of 256 keep a 48-bit mantissa.
        {256, "00 00 00 00 00 01 01"},
        {65536, "00 00 00 00 00 01 02"},
        {0, "00 00 00 00 00 00 00"},
        {-5, "00 00 00 00 00 00 00"},
        {std::numeric_limits<double>::quiet_NaN(), "00 00 00 00 00 00 00"},
    };
    for (const auto& c : cases) EXPECT_EQ(Float(c.x), Hex(c.bytes)) << c.x;
}

TEST(EncodeUSBFloat, DeviceReadsTheValueBack) {
    // The mantissa keeps at least 32 bits below 1 (the exponent is truncated toward zero) and
    // 40 bits from 1 up.
    for (double x : {1e-9, 0.0123, 0.99})
        EXPECT_NEAR(DecodeFloat(Float(x)) / x, 1.0, 2.4e-10) << x;
    for (double x : {1.000001, 255.999, 256.0, 4.2e7, 2.5e14, 1e17})
        EXPECT_NEAR(DecodeFloat(Float(x)) / x, 1.0, 1e-12) << x;
}

class USBSweepWords : public ::testing::Test {
protected:
    void SetUp() override { test::SetUpHandWorkedSweep(); }
};

TEST_F(USBSweepWords, HandWorkedSweepGivesItsGoldenBlocks) {
    ASSERT_TRUE(BuildUSBSegmentTable());
    ASSERT_EQ(Instrument.USBSegments.size(), 1u);

    const TUSBOutRequest timing = USBTimingBlockRequest(Sweep.TimerPrescaler);
    EXPECT_EQ(timing.Request, 64);
    EXPECT_FALSE(timing.Value);
    EXPECT_FALSE(timing.Index);
    EXPECT_EQ(timing.Data, Hex("0F 00 02 01 7D 02 00"));

    const auto segment = USBSegmentRequest(Instrument.USBSegments[0], true, 0);
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->Request, 73);
    EXPECT_EQ(segment->Value, 0);
    EXPECT_EQ(segment->Index, 0);
    EXPECT_EQ(segment->Data, Hex("06 00 0A 0A B6 60 0B B6 00 0B B6 60 0B B6 00"));

    const auto ifWords = USBIFWordRequests(10, 3, true);
    ASSERT_EQ(ifWords.size(), 2u);
    EXPECT_EQ(ifWords[0].Request, 65);
    EXPECT_EQ(ifWords[0].Data, Hex("E3 EC C3 67 D8 15 02"));
    EXPECT_EQ(ifWords[1].Request, 66);
    EXPECT_EQ(ifWords[1].Data, Hex("94 3D 2F 02 00"));

    const auto offsets = USBOffsetWordRequests(10, 12000, 300000, Core.FrequencyPlan[6], 3, true);
    ASSERT_EQ(offsets.size(), 3u);
    EXPECT_EQ(offsets[0].Request, 67);
    EXPECT_EQ(offsets[0].Data, Hex("94 3D 2F 02 00"));
    EXPECT_EQ(offsets[1].Request, 68);
    EXPECT_EQ(offsets[1].Data, Hex("6A 03 9D 36 00"));
    EXPECT_EQ(offsets[2].Request, 71);
    EXPECT_EQ(offsets[2].Data, Hex("00 00 00 00 01 40"));  // ratio 1

    const auto sync = USBSyncFrequencyRequest(10, 10, 3);
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->Request, 75);
    EXPECT_EQ(sync->Data, Hex("05 5B B0 05 5B 00 03"));  // 5 MHz
}

TEST_F(USBSweepWords, LinearSegmentWords) {
    TUSBSegment s{1, 10, 10, 10e6 / 36e6, 10e6 / 36e6, 3, 1};
    auto one = USBSegmentRequest(s, true, 39);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Value, 39);
    // One point: no step, whatever Stop holds.
    s.Stop = 99;
    one = USBSegmentRequest(s, true, 0);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Data, Hex("01 00 0A 0A B6 60 0B B6 00 00 00 00 00 00 00"));

    // The automatic premultiplier scales the words by the segment's premultiplier and carries
    // its index in the top bits of both multiplier bytes (low three bits, then the next three).
    Core.AutoPremultiplier = true;
    const TUSBSegment premult{10, 7, 9, 50e6 / 12e6, 60e6 / 12e6, 6.25, 7};
    auto request = USBSegmentRequest(premult, true, 2);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Data, Hex("0A 00 E9 07 60 AD 80 B5 02 3A 6E 42 69 0F 00"));
    TUSBSegment high = premult;
    high.PremultIndex = 8;
    request = USBSegmentRequest(high, true, 2);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Data[2], 0x09);
    EXPECT_EQ(request->Data[3], 0x27);
    // Without it the premultiplier field means nothing.
    Core.AutoPremultiplier = false;
    request = USBSegmentRequest(premult, true, 2);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Data[2], 0x09);
    EXPECT_EQ(request->Data[3], 0x07);
}

TEST_F(USBSweepWords, LogarithmicSegmentWords) {
    const TUSBSegment s{3, 10, 10, 1e6 / 36e6, 100e6 / 36e6, 3, 1};
    const auto request = USBSegmentRequest(s, false, 5);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Request, 73);
    EXPECT_EQ(request->Value, 5);
    EXPECT_EQ(request->Index, 1);
    // Start 2^32 * Start / m, then the point ratio 10.
    EXPECT_EQ(request->Data, Hex("03 00 0A 0A BC 9A 78 56 34 12 02 00 00 00 00 00 0A 00"));
}

TEST_F(USBSweepWords, SegmentWhoseWordsFaultIsNotFormed) {
    struct Case { const char* what; TUSBSegment segment; bool linear; } cases[] = {
        {"multiplier 0", {10, 0, 10, 1, 2, 3, 1}, true},
        {"multiplier 256 (low byte 0)", {10, 10, 256, 1, 2, 3, 1}, true},
        {"start not finite", {10, 10, 10, std::numeric_limits<double>::infinity(), 2, 3, 1}, true},
        {"start word beyond 64 bits", {10, 10, 10, 1e10, 2e10, 3, 1}, true},
        {"log from 0", {10, 10, 10, 0, 2, 3, 1}, false},
        {"log to a negative stop", {10, 10, 10, 1, -2, 3, 1}, false},
        {"log multiplier 0", {10, 10, 0, 1, 2, 3, 1}, false},
    };
    for (const auto& c : cases) EXPECT_FALSE(USBSegmentRequest(c.segment, c.linear, 0)) << c.what;
    Core.AutoPremultiplier = true;  // a premultiplier of 0 from an unset table row
    EXPECT_FALSE(USBSegmentRequest({10, 10, 10, 1, 2, 0, 0}, true, 0));
}

TEST_F(USBSweepWords, IFWordForms) {
    // Plain protocol: the IF word / premultiplier * 256 in five bytes.
    auto words = USBIFWordRequests(10, 3, false);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].Data, Hex("C4 67 D8 15 00"));
    EXPECT_EQ(words[1].Data, Hex("94 3D 2F 02 00"));
    // The automatic premultiplier sends the IF word undivided (request 66 stays divided).
    Core.AutoPremultiplier = true;
    words = USBIFWordRequests(10, 3, true);
    EXPECT_EQ(words[0].Data, Hex("A8 C6 4B 37 89 41 02"));
    EXPECT_EQ(words[1].Data, Hex("94 3D 2F 02 00"));
    // A low-side LO gives a negative word in two's complement.
    Core.AutoPremultiplier = false;
    Core.LOInjection = -1;
    UpdateFrequencyPlan();
    words = USBIFWordRequests(10, 3, true);
    EXPECT_EQ(words[0].Data, Hex("1D 13 3C 98 27 EA 02"));
    // A premultiplier of 0 forms no word.
    EXPECT_TRUE(USBIFWordRequests(10, 0, true).empty());
}

TEST_F(USBSweepWords, RateCalibrationIFWordsNormaliseBelow256) {
    // 2^32 * 300 kHz / (12 MHz * 8) = 13421772.8 = 204.8 * 256^2: kept at 204.8 (bit 47 set).
    auto words = USBRateCalIFWordRequests(1, 300000, 8, true);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].Request, 65);
    EXPECT_EQ(words[0].Data, Hex("CD CC CC CC CC CC 02"));
    EXPECT_EQ(words[1].Request, 66);
    EXPECT_EQ(words[1].Data, Hex("CD CC CC CC 00"));
    words = USBRateCalIFWordRequests(1, 300000, 8, false);
    EXPECT_EQ(words[0].Data, Hex("CD CC CC CC 00"));
}

TEST_F(USBSweepWords, OffsetAndRatioWords) {
    auto words = USBOffsetWordRequests(10, 12000, 300000, 0.5, 3, false);
    ASSERT_EQ(words.size(), 2u);  // no ratio word without the extended protocol
    EXPECT_EQ(words[0].Data, Hex("5B AF 4B C9 11"));

    struct Case { double ratio; const char* bytes; } cases[] = {
        {1, "00 00 00 00 01 40"},
        {-1, "00 00 00 00 01 C0"},
        {0.5, "00 00 00 80 00 00"},
        {-2, "00 00 00 00 02 80"},
    };
    for (const auto& c : cases) {
        words = USBOffsetWordRequests(10, 12000, 300000, c.ratio, 3, true);
        ASSERT_EQ(words.size(), 3u);
        EXPECT_EQ(words[2].Request, 71);
        EXPECT_EQ(words[2].Data, Hex(c.bytes)) << c.ratio;
    }
}

TEST_F(USBSweepWords, SyncWordFollowsTheSetting) {
    Instrument.SyncFStart = true;
    auto sync = USBSyncFrequencyRequest(10, 10, 3);
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->Data, Hex("0B B6 60 0B B6 00 03"));  // FStart 10 MHz
    EXPECT_FALSE(USBSyncFrequencyRequest(10, 0, 3));     // no LO multiplier to divide by
    EXPECT_FALSE(USBSyncFrequencyRequest(0, 10, 3));
}

TEST_F(USBSweepWords, DDSOffMask) {
    struct Case { bool rfOff, loOff; uint16_t value; } cases[] = {
        {false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 3}};
    for (const auto& c : cases) {
        Core.DDS2Off = c.rfOff;
        Core.DDS1Off = c.loOff;
        const TUSBOutRequest r = USBDDSOffMaskRequest();
        EXPECT_EQ(r.Request, 100);
        EXPECT_EQ(r.Value, c.value);
        EXPECT_FALSE(r.Index);
        EXPECT_TRUE(r.Data.empty());
    }
}

}  // namespace
