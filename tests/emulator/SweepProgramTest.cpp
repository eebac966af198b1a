// The sweep as the device decodes and runs it.
#include "emulator/model/EmulatedInstrument.h"
#include "emulator/model/SweepProgram.h"
#include "tests/emulator/ClockedDevice.h"
#include "tests/emulator/DeviceTransfers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quib;
using namespace quib::emutest;

namespace {

void LoadWorkedExample(TEmulatedInstrument& device) {
    ASSERT_EQ(In(device, 113, ExamplePremultIndex).Result, 0);
    ASSERT_EQ(Out(device, 64, ExampleTiming), 7);
    ASSERT_EQ(Out(device, 66, ExampleIFWord), 5);
    ASSERT_EQ(Out(device, 73, ExampleSegment, 0, 0), 15);
}

std::vector<uint8_t> LinearSegment(int points, int multRF, int multLO, uint64_t start, uint64_t step) {
    std::vector<uint8_t> b{uint8_t(points), uint8_t(points >> 8), uint8_t(multRF), uint8_t(multLO)};
    for (int i = 0; i < 5; ++i) b.push_back(uint8_t(start >> (8 * i)));
    for (int i = 0; i < 6; ++i) b.push_back(uint8_t(step >> (8 * i)));
    return b;
}

uint32_t Word(const TTransfer& t) { return uint32_t(LittleEndianValue(t.Bytes.data(), 4)); }

}  // namespace

TEST(SweepProgram, DecodesTheWorkedExample) {
    TEmulatedInstrument device;
    LoadWorkedExample(device);
    const TSweepPlan plan = device.SweepPlan();
    ASSERT_EQ(plan.PointCount(), 6);
    for (int j = 0; j < 6; ++j) {
        // Each point lies 0.15 mHz below its round frequency: the words' quantisation.
        EXPECT_NEAR(plan.RFFrequency(j), 10e6 * (j + 1) - 0.15e-3, 0.02e-3) << j;
        EXPECT_EQ(plan.PointStartTick(j), 5625 + 1875 * j) << j;  // sync and two pre-points first
        EXPECT_NEAR(plan.LOFrequency(j), plan.RFFrequency(j) + 12000, 1e-3);
    }
    EXPECT_EQ(plan.EndTick(), 16875);
    EXPECT_NEAR(plan.IFFrequency(), 12000.0001, 1e-4);
}

TEST(SweepProgram, DecodesALogarithmicSegmentOfEncodedFloats) {
    // 1, 10 and 100 MHz, multipliers 1, premultiplier off (the words count in 12 MHz): start
    // 2^32 / 12 as mantissa 0x155555555555 with exponent 3, ratio 10 with exponent 0.
    const std::vector<uint8_t> segment{0x03, 0x00, 0x01, 0x01, 0x55, 0x55, 0x55, 0x55, 0x55,
                                       0x15, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00};
    TEmulatedInstrument device;
    ASSERT_EQ(Out(device, 64, {15, 0, 0, 1, 125, 0, 1}), 7);
    ASSERT_EQ(Out(device, 73, segment, 0, 1), 18);
    const TSweepPlan plan = device.SweepPlan();
    ASSERT_EQ(plan.PointCount(), 3);
    EXPECT_NEAR(plan.RFFrequency(0), 1e6, 1e-6);
    EXPECT_NEAR(plan.RFFrequency(1), 10e6, 1e-5);
    EXPECT_NEAR(plan.RFFrequency(2), 100e6, 1e-4);
}

TEST(SweepProgram, DecodesTheSevenByteFloat) {
    struct Case {
        std::vector<uint8_t> bytes;
        double value;
    } cases[] = {
        {{0, 0, 0, 0, 0, 1, 0}, 1.0},          // mantissa 2^40, exponent 0
        {{0, 0, 0, 0, 0x2C, 0x01, 1}, 300.0},  // mantissa 300 * 2^32, exponent 1
        {{0, 0, 0, 0, 0, 0, 0}, 0.0},
        {{0, 0, 0, 0, 0, 1, 0xFF}, 1.0 / 256},  // a negative exponent
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(DecodeUSBFloat(c.bytes.data()), c.value);
}

TEST(SweepProgram, PointsStartWhereTheHostsTableSaysAfterGapsAndLonePoints) {
    // Segments of 2, 1 and 3 points, one pre-point, two gap points: the host's start table
    // counts one pre-point slot after the sync slot, the gaps before every later segment and a
    // second slot for the lone point; its last entry is one slot after the last point.
    TTimingBlock timing{.Count = 10, .GapPoints = 2, .SegmentCount = 3, .Prescaler = 63, .PrePoints = 1};
    std::array<TSegmentSlot, SegmentSlotCount> slots{};
    const int points[] = {2, 1, 3};
    for (int s = 0; s < 3; ++s) {
        slots[size_t(s)].Loaded = true;
        std::vector<uint8_t> b = LinearSegment(points[s], 1, 1, uint64_t(s + 1) << 36, uint64_t(1) << 44);
        std::copy(b.begin(), b.end(), slots[size_t(s)].Bytes.begin());
    }
    const TSweepPlan plan(timing, slots, TFrequencyWords{}, TClockState{});
    ASSERT_EQ(plan.PointCount(), 6);
    const int64_t expectedSlots[] = {2, 3, 7, 10, 11, 12, 13};
    for (int k = 0; k <= 6; ++k) EXPECT_EQ(plan.PointStartTick(k), expectedSlots[k] * 630) << k;

    // Settling slots hold the frequency that follows them.
    EXPECT_DOUBLE_EQ(plan.SlotFrequency(0), plan.RFFrequency(0));
    EXPECT_DOUBLE_EQ(plan.SlotFrequency(5), plan.RFFrequency(2));
    EXPECT_DOUBLE_EQ(plan.SlotFrequency(6), plan.RFFrequency(2));
    EXPECT_DOUBLE_EQ(plan.SlotFrequency(9), plan.RFFrequency(3));
    EXPECT_DOUBLE_EQ(plan.SlotFrequency(12), plan.RFFrequency(5));
}

TEST(SweepProgram, RateCalibrationSweepEndsNTimesTenMillisecondsAfterItsPulse) {
    // The host's rate calibration with N = 3002: 10 ms per point, no pre- or gap points, one
    // segment of N - 1 points at 5 MHz (start word 2^40 * 5/12, step 0).
    const int n = 3002;
    TEmulatedInstrument device;
    ASSERT_EQ(Out(device, 64, {15, 0, 0, 1, 125, 0, 0}), 7);
    const uint64_t start = uint64_t(std::llround(std::ldexp(5e6 / 12e6, 40)));
    ASSERT_EQ(Out(device, 73, LinearSegment(n - 1, 1, 1, start, 0), 0, 0), 15);
    const TSweepPlan plan = device.SweepPlan();
    ASSERT_EQ(plan.PointCount(), n - 1);
    EXPECT_NEAR(plan.RFFrequency(n - 2), 5e6, 1e-4);
    EXPECT_EQ(plan.EndTick(), int64_t(n) * 1875);  // the interval the host divides by
}

TEST(SweepProgram, TimerCountZeroLastsTwoHundredFiftySixCounts) {
    TTimingBlock timing{.Count = 0, .Prescaler = 125};
    EXPECT_EQ(timing.SlotTicks(), 125 * 256);
}

TEST(SweepProgram, AutomaticPremultiplierTakesEachSegmentsOwn) {
    // Premultiplier index 8 (x8) in the top bits of the multiplier bytes: 8 = 0 + 8 * 1.
    std::vector<uint8_t> b = LinearSegment(1, 2, 3, uint64_t(1) << 30, 0);
    b[3] |= 0x20;
    TEmulatedInstrument device;
    In(device, 113, 1);  // x3, ignored with the automatic premultiplier
    Out(device, 64, {15, 0, 0, 1, 125, 0, 0});
    Out(device, 73, b, 0, 0);
    const double start = std::ldexp(1.0, 30 - 40) * 2 * 3 * DeviceReferenceClock;
    EXPECT_DOUBLE_EQ(device.SweepPlan().RFFrequency(0), start * 3);
    In(device, 115, 1);
    EXPECT_DOUBLE_EQ(device.SweepPlan().RFFrequency(0), start * 8);
    EXPECT_EQ(device.SweepPlan().Segments()[0].MultLO, 3);  // the top bits are not multiplier
}

TEST(SweepProgram, SweepRunsFromItsStartUntilItsEndTick) {
    TClockedDevice d;
    LoadWorkedExample(d.Device);
    EXPECT_EQ(d.Device.RunState(), TRunState::Idle);
    EXPECT_EQ(In(d.Device, 13, 0x0103).Result, 0);
    EXPECT_EQ(d.Device.RunState(), TRunState::Sweep);
    EXPECT_EQ(d.Device.Live.Switches, 3);
    EXPECT_EQ(d.Device.Live.SecondSwitches, 1);

    // The RF word follows the point that runs: pre-point slots hold the first frequency.
    const double clock = 10 * DeviceReferenceClock * 3;
    auto expectedWord = [&](double f) { return uint32_t(std::llround(f / clock * 4294967296.0)); };
    EXPECT_EQ(Word(In(d.Device, 53)), expectedWord(d.Device.SweepPlan().RFFrequency(0)));
    EXPECT_EQ(In(d.Device, 58).Bytes, std::vector<uint8_t>{10});
    d.AdvanceTicks(5625 + 1875 * 2 + 1);  // into point 2
    EXPECT_EQ(Word(In(d.Device, 53)), expectedWord(d.Device.SweepPlan().RFFrequency(2)));

    d.AdvanceTicks(16875 - (5625 + 1875 * 2 + 1) - 1);  // one tick before the end
    EXPECT_EQ(d.Device.RunState(), TRunState::Sweep);
    d.AdvanceTicks(1);
    EXPECT_EQ(d.Device.RunState(), TRunState::Idle);
    EXPECT_EQ(Word(In(d.Device, 53)), expectedWord(d.Device.SweepPlan().RFFrequency(0)));  // idle: first point

    // A start during a sweep starts it again.
    In(d.Device, 13, 2);
    d.AdvanceTicks(10000);
    In(d.Device, 13, 2);
    d.AdvanceTicks(10000);
    EXPECT_EQ(d.Device.RunState(), TRunState::Sweep);
}

TEST(SweepProgram, EveryStopRequestEndsASweep) {
    struct Case {
        const char* what;
        uint8_t type, request;
        uint16_t value;
        std::vector<uint8_t> stage;
    } cases[] = {
        {"stop", VendorIn, 14, 0, {}},
        {"idle segment", VendorIn, 2, 2, {}},
        {"new timing block", VendorOut, 64, 0, ExampleTiming},
        {"power off", VendorIn, 96, 0, {}},
        {"hard reset", VendorIn, 112, 0, {}},
    };
    for (const auto& c : cases) {
        TClockedDevice d;
        LoadWorkedExample(d.Device);
        In(d.Device, 13, 2);
        ASSERT_EQ(d.Device.RunState(), TRunState::Sweep);
        EXPECT_GE(Transfer(d.Device, c.type, c.request, c.value, 0, uint16_t(c.type == VendorIn ? 64 : c.stage.size()),
                           c.stage).Result,
                  0)
            << c.what;
        EXPECT_EQ(d.Device.RunState(), TRunState::Idle) << c.what;
    }
}

TEST(SweepProgram, FixedFrequenciesTakeEffectWithTheMultipliers) {
    TEmulatedInstrument device;
    std::vector<uint8_t> words = LittleEndianBytes(0x11223344, 4);
    const std::vector<uint8_t> rf = LittleEndianBytes(0x0A0B0C0D, 4);
    words.insert(words.end(), rf.begin(), rf.end());
    ASSERT_EQ(Out(device, 76, words), 8);
    EXPECT_EQ(device.RunState(), TRunState::Idle);
    ASSERT_EQ(Transfer(device, VendorIn, 4, 5 + 256 * 7, 0, 8).Result, 0);  // RF x5, LO x7
    EXPECT_EQ(device.RunState(), TRunState::CW);
    EXPECT_EQ(device.Live.CWWordLO, 0x11223344u);
    EXPECT_EQ(Word(In(device, 53)), 0x0A0B0C0Du);
    EXPECT_EQ(In(device, 58).Bytes, std::vector<uint8_t>{5});
    EXPECT_EQ(device.Live.CWMultLO, 7);

    In(device, 112);  // hard reset: stopped, words gone
    EXPECT_EQ(device.RunState(), TRunState::Idle);
    EXPECT_EQ(device.Live.CWWordRF, 0u);
}

TEST(SweepProgram, KeepsTheFrequencyWordsAsSent) {
    TEmulatedInstrument device;
    ASSERT_EQ(Out(device, 65, {0xE3, 0xEC, 0xC3, 0x67, 0xD8, 0x15, 0x02}), 7);
    ASSERT_EQ(Out(device, 67, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 5);  // -1 in 40 bits
    ASSERT_EQ(Out(device, 71, {0, 0, 0, 0, 1, 0xC0}), 6);            // ratio -1
    ASSERT_EQ(Out(device, 75, {0x05, 0x5B, 0xB0, 0x05, 0x5B, 0x00, 0x03}), 7);
    EXPECT_EQ(device.Live.Words.IFWord.size(), 7u);
    EXPECT_EQ(device.Live.Words.OffsetIF, -1);
    EXPECT_EQ(device.Live.Words.SyncWord[6], 3);
    EXPECT_DOUBLE_EQ(device.SweepPlan().LOToRFRatio(), -1.0);
}
