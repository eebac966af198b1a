/*
 * Drives the DDS serial routines against a recording parallel port and checks the bytes they put
 * on its data register. The fixture resets the global Core and App and attaches the recorder at
 * Core.LPTAddress; a test then sets frequencies, multipliers and control bytes in Core, calls a
 * routine and reads Port->DataWrites(). Those bytes are compared directly, or go through Decode,
 * which turns them into one bit stream per DDS, and Word, which cuts numbers out of a stream.
 * AD985x streams are read least significant bit first, AD9951 streams most significant bit first.
 */
#include "core/DdsSerial.h"

#include "platform/ParallelPort.h"
#include "platform/ParallelPortFake.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quib;

namespace {

// What the two DDS chips see on the port's data register: the bits on each data line at every
// rising clock edge, and the update and reset strobes in between.
struct TDecodedStream {
    std::vector<int> Bits1, Bits2;  // DDS 1 (bit 0) and DDS 2 (bit 3), in clock order
    std::vector<size_t> Updates;    // clock count at each rising edge of bit 2
    std::vector<size_t> Resets;     // clock count at each rising edge of bit 5
};

// Compares each byte with the one before it, so a line that stays high counts once however many
// bytes repeat it. The argument before gives the line levels ahead of the first write; a strobe
// bit set there would keep the first byte from showing a rising edge on that line. Example: 0x09,
// 0x0B, 0x00 puts a single 1 on both lines, sampled at 0x0B, where bit 1 rises.
TDecodedStream Decode(const std::vector<uint8_t>& bytes, uint8_t before = 0) {
    TDecodedStream d;
    uint8_t last = before;
    for (uint8_t b : bytes) {
        if ((b & 0x02) && !(last & 0x02)) {
            d.Bits1.push_back(b & 0x01);
            d.Bits2.push_back((b >> 3) & 1);
        }
        // The clock edge is handled first, so a bit clocked by this same byte is already in the
        // count.
        if ((b & 0x04) && !(last & 0x04)) d.Updates.push_back(d.Bits1.size());
        if ((b & 0x20) && !(last & 0x20)) d.Resets.push_back(d.Bits1.size());
        last = b;
    }
    return d;
}

// Bits [from, from + count) of a decoded line as a number, least (lsbFirst) or most significant
// bit first.
uint64_t Word(const std::vector<int>& bits, size_t from, size_t count, bool lsbFirst) {
    // The bits 1, 0, 0 give 1 with lsbFirst and 4 without. A stream that is too short makes at()
    // throw instead of reading past the end; count must not exceed 64, the width of the result.
    uint64_t w = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint64_t bit = static_cast<uint64_t>(bits.at(from + i));
        if (lsbFirst)
            w |= bit << i;
        else
            w = (w << 1) | bit;
    }
    return w;
}

// The two bytes of one serial clock: data with the clock low, then the clock high.
void ExpectClock(std::vector<uint8_t>& expected, uint8_t upper, uint8_t pattern) {
    // Only the upper half of upper is used; the data sits in bits 0 and 3 of pattern. With 0x90
    // and a 1 on both lines the bytes are 0x99 and 0x9B.
    expected.push_back(static_cast<uint8_t>((upper & 0xF0) | pattern));
    expected.push_back(static_cast<uint8_t>((upper & 0xF0) | pattern | 0x02));
}

class DdsSerial : public ::testing::Test {
protected:
    void SetUp() override {
        Core.Reset();
        App.Reset();
        auto port = std::make_unique<TRecordingParallelPort>();
        // The raw pointer has to be taken before the move: the port is handed over below, and the
        // test keeps only a borrowed view of it.
        Port = port.get();
        AttachParallelPort(static_cast<uint16_t>(Core.LPTAddress), std::move(port));
        // With these defaults a tuning word is trunc(2^32 * output / 100 MHz), unless a test sets
        // another clock or multiplier.
        Core.Premultiplier = 1;
        Core.DDS1Clock = Core.DDS2Clock = 100e6;
        Core.DDS1Mult = Core.DDS2Mult = 1;
    }
    void TearDown() override { DetachParallelPorts(); }
    TRecordingParallelPort* Port = nullptr;
};

TEST_F(DdsSerial, AD985xLoadPutsBothWordsAndControlBytesLsbFirstThenUpdates) {
    Core.DDS1Type = Core.DDS2Type = 0;
    Core.DDS1Output = 10e6;  // 2^32 / 10 = 429496729.6, truncated
    Core.DDS2Output = 1e6;   // 42949672.96
    Core.DDS1ControlBits = 0x04;
    Core.DDS2ControlBits = 0x80;
    Core.ControlByte = 0x90;      // switch bits 4 and 7 set: they must ride on every clock byte
    Core.ControlByteRest = 0x10;  // the update pulse starts from the resting byte
    LoadAD985xPair();

    const auto bytes = Port->DataWrites();
    std::vector<uint8_t> expected;
    const uint32_t w1 = 429496729u, w2 = 42949672u;
    // Each clock carries one bit of both words. w1 is odd and w2 even, so the first pair is 0x91,
    // 0x93.
    for (int k = 0; k < 32; ++k)
        ExpectClock(expected, 0x90, static_cast<uint8_t>(((w1 >> k) & 1) | (((w2 >> k) & 1) << 3)));
    for (int k = 0; k < 8; ++k)
        ExpectClock(expected, 0x90, static_cast<uint8_t>(((0x04 >> k) & 1) | (((0x80 >> k) & 1) << 3)));
    expected.insert(expected.end(), {0x10, 0x14, 0x10});
    EXPECT_EQ(bytes, expected);

    const TDecodedStream d = Decode(bytes, 0x90);
    ASSERT_EQ(d.Bits1.size(), 40u);
    EXPECT_EQ(Word(d.Bits1, 0, 32, true), w1);
    EXPECT_EQ(Word(d.Bits2, 0, 32, true), w2);
    EXPECT_EQ(Word(d.Bits1, 32, 8, true), 0x04u);
    EXPECT_EQ(Word(d.Bits2, 32, 8, true), 0x80u);
    EXPECT_EQ(d.Updates, std::vector<size_t>{40});
    // The update pulse leaves the resting byte as the current one, in place of the 0x90 set above.
    EXPECT_EQ(Core.ControlByte, 0x10);
}

TEST_F(DdsSerial, AD985xWordOfOneIsPatternOneOnTheFirstClockOnly) {
    Core.DDS1Type = Core.DDS2Type = 0;
    // The half tells truncation from rounding: a rounded word would be 2, which moves the single 1
    // to the second clock.
    Core.DDS1Output = 1.5 * 100e6 / 4294967296.0;  // W1 = trunc(1.5) = 1
    Core.DDS2Output = 0;
    LoadAD985xPair();
    const auto bytes = Port->DataWrites();
    ASSERT_GE(bytes.size(), 64u);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x03);
    for (size_t i = 2; i < 64; i += 2) {
        EXPECT_EQ(bytes[i], 0x00) << i;
        EXPECT_EQ(bytes[i + 1], 0x02) << i;
    }
}

TEST_F(DdsSerial, AD9851SixTimesMultiplierSetsControlBitZero) {
    struct Case { uint8_t type1, type2; int32_t mult1, mult2; uint64_t control1, control2; } cases[] = {
        {1, 1, 6, 6, 1, 1},  // AD9851 with its 6x multiplier
        {1, 0, 6, 6, 1, 0},  // an AD9850 has no such bit
        {1, 1, 5, 1, 0, 0},
    };
    // Bit 0 needs both type 1 and a multiplier of exactly 6. The multiplier still divides the
    // frequency word when the bit stays clear: in the second case DDS 2 gets trunc(2^32 / 600) =
    // 7158278 with control 0.
    for (const auto& c : cases) {
        // The recorder keeps adding to its list, so without this the 40 clocks of the case before
        // would be counted again.
        Port->Clear();
        Core.DDS1Type = c.type1;
        Core.DDS2Type = c.type2;
        Core.DDS1Mult = c.mult1;
        Core.DDS2Mult = c.mult2;
        Core.DDS1ControlBits = Core.DDS2ControlBits = 0;
        Core.DDS1Output = Core.DDS2Output = 1e6;
        LoadAD985xPair();
        const TDecodedStream d = Decode(Port->DataWrites());
        ASSERT_EQ(d.Bits1.size(), 40u);
        EXPECT_EQ(Word(d.Bits1, 32, 8, true), c.control1);
        EXPECT_EQ(Word(d.Bits2, 32, 8, true), c.control2);
        // The multiplier divides the clock of its own DDS only.
        EXPECT_EQ(Word(d.Bits1, 0, 32, true), static_cast<uint64_t>(std::trunc(4294967296.0 * 1e6 / (c.mult1 * 100e6))));
        EXPECT_EQ(Word(d.Bits2, 0, 32, true), static_cast<uint64_t>(std::trunc(4294967296.0 * 1e6 / (c.mult2 * 100e6))));
    }
}

TEST_F(DdsSerial, AD985xInitLoadsTwiceWithUnitMultipliersThenTwiceWithTheSettings) {
    Core.DDS1Type = Core.DDS2Type = 1;
    Core.DDS1Mult = 6;
    Core.DDS2Mult = 4;
    Core.DDS1Output = 12e6;
    Core.DDS2Output = 8e6;
    InitAD985xPair();
    EXPECT_EQ(Core.DDS1Mult, 6);
    EXPECT_EQ(Core.DDS2Mult, 4);
    const TDecodedStream d = Decode(Port->DataWrites());
    ASSERT_EQ(d.Bits1.size(), 160u);
    ASSERT_EQ(d.Updates.size(), 4u);
    for (size_t load = 0; load < 4; ++load) {
        // For DDS 1 the word is trunc(2^32 * 0.12) = 515396075 in loads 0 and 1, and a sixth of
        // that, 85899345, in loads 2 and 3. The control bit follows the multiplier in use, so it
        // appears only from load 2 on.
        const int32_t m1 = load < 2 ? 1 : 6, m2 = load < 2 ? 1 : 4;
        EXPECT_EQ(d.Updates[load], 40 * (load + 1));
        EXPECT_EQ(Word(d.Bits1, 40 * load, 32, true), static_cast<uint64_t>(std::trunc(4294967296.0 * 12e6 / (m1 * 100e6))));
        EXPECT_EQ(Word(d.Bits2, 40 * load, 32, true), static_cast<uint64_t>(std::trunc(4294967296.0 * 8e6 / (m2 * 100e6))));
        EXPECT_EQ(Word(d.Bits1, 40 * load + 32, 8, true), load < 2 ? 0u : 1u);
    }
}

TEST_F(DdsSerial, InstructionForRegisterFourIsOnBothLines) {
    // 4 is 00000100, so the only 1 falls on the sixth clock, as 0x09 and 0x0B because both lines
    // carry it.
    SendInstruction(4);
    const auto bytes = Port->DataWrites();
    const std::vector<uint8_t> expected{0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02,
                                        0x00, 0x02, 0x09, 0x0B, 0x00, 0x02, 0x00, 0x02};
    EXPECT_EQ(bytes, expected);
    const TDecodedStream d = Decode(bytes);
    EXPECT_EQ(d.Bits1, (std::vector<int>{0, 0, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(d.Bits2, d.Bits1);
}

TEST_F(DdsSerial, SendBitsIsMostSignificantBitFirstPerLine) {
    SendBits(5, 0x13, 0x0A);
    const TDecodedStream d = Decode(Port->DataWrites());
    EXPECT_EQ(d.Bits1, (std::vector<int>{1, 0, 0, 1, 1}));
    EXPECT_EQ(d.Bits2, (std::vector<int>{0, 1, 0, 1, 0}));
    Port->Clear();
    // A count of zero writes nothing, even with data bits set.
    SendBits(0, 1, 1);
    EXPECT_TRUE(Port->DataWrites().empty());
}

TEST_F(DdsSerial, UpdatePulseTakesTheUpperBitsOfTheRestingByteAndRecordsItsTime) {
    test::TFakePerfCounter counter{0, 1500000};  // 1.5 ms on at every reading
    // This value must not show in the pulse: the bytes come from 0x53 with its low half cleared,
    // giving 0x50, and from bit 2 on top of it, giving 0x54.
    Core.ControlByte = 0xFB;
    Core.ControlByteRest = 0x53;
    PulseUpdate();
    EXPECT_EQ(Port->DataWrites(), (std::vector<uint8_t>{0x50, 0x54, 0x50}));
    EXPECT_EQ(Core.ControlByte, 0x50);
    const int64_t first = Core.LastDDSUpdate;
    PulseUpdate();
    // The fake counter moves on by one step at each reading, so a difference of one step means one
    // reading from one recorded time to the next.
    EXPECT_EQ(Core.LastDDSUpdate - first, 1500000);
}

TEST_F(DdsSerial, ResetPulseSetsBitFiveThenClearsFiveAndSix) {
    // 0xD3 with bit 5 set is 0xF3; clearing bits 5 and 6 leaves 0x93. Unlike the update pulse,
    // this one keeps the low half of the byte.
    Core.ControlByte = 0xD3;
    PulseReset();
    EXPECT_EQ(Port->DataWrites(), (std::vector<uint8_t>{0xF3, 0x93}));
}

TEST_F(DdsSerial, AD9951InitWritesBothControlRegistersAndTheWordsMsbFirst) {
    Core.DDS1Type = Core.DDS2Type = 2;
    Core.DDS1Mult = 9;
    Core.DDS2Mult = 20;
    Core.DDS1XOut = true;
    Core.DDS2XOut = false;
    Core.DDS1Clock = Core.DDS2Clock = 20e6;
    Core.DDS1Output = 50e6;  // 2^32 * 50 / 180 = 1193046471.1
    Core.DDS2Output = 99e6;  // 2^32 * 99 / 400 = 1063004405.76
    InitAD9951Pair();

    const TDecodedStream d = Decode(Port->DataWrites());
    // The reset has to come before the first clock, and the single update after all 112 bits.
    ASSERT_EQ(d.Resets, std::vector<size_t>{0});
    ASSERT_EQ(d.Bits1.size(), 8u + 32 + 8 + 24 + 8 + 32);
    ASSERT_EQ(d.Updates, std::vector<size_t>{d.Bits1.size()});
    const auto& l1 = d.Bits1;
    const auto& l2 = d.Bits2;
    EXPECT_EQ(Word(l1, 0, 8, false), 0u);   // instruction: write register 0
    EXPECT_EQ(Word(l1, 8, 32, false), 0u);  // CFR1 := 0
    EXPECT_EQ(Word(l2, 8, 32, false), 0u);
    EXPECT_EQ(Word(l1, 40, 8, false), 1u);  // register 1
    EXPECT_EQ(Word(l2, 40, 8, false), 1u);
    // CFR2: 14 zeros, crystal out, zero, 5 multiplier bits, VCO range 1, 2 charge-pump zeros.
    EXPECT_EQ(Word(l1, 48, 24, false), (1u << 9) | (9u << 3) | (1u << 2));
    EXPECT_EQ(Word(l2, 48, 24, false), (20u << 3) | (1u << 2));
    EXPECT_EQ(Word(l1, 72, 8, false), 4u);  // register 4
    EXPECT_EQ(Word(l1, 80, 32, false), 1193046471u);
    EXPECT_EQ(Word(l2, 80, 32, false), 1063004405u);
}

TEST_F(DdsSerial, AD9951UpdateResetsWritesTheWordsAndUpdates) {
    Core.DDS1Output = 25e6;
    Core.DDS2Output = 0;
    Core.ControlByte = 0x80;
    Core.ControlByteRest = 0x80;
    UpdateAD9951Pair();
    const auto bytes = Port->DataWrites();
    EXPECT_EQ(bytes.front(), 0xA0);  // reset high, switch bit 7 kept
    EXPECT_EQ(bytes[1], 0x80);
    const TDecodedStream d = Decode(bytes, 0x80);
    // 8 instruction bits and 32 word bits; the control registers are not sent again.
    ASSERT_EQ(d.Bits1.size(), 40u);
    EXPECT_EQ(Word(d.Bits1, 0, 8, false), 4u);
    EXPECT_EQ(Word(d.Bits1, 8, 32, false), 1073741824u);  // a quarter of the clock
    EXPECT_EQ(Word(d.Bits2, 8, 32, false), 0u);
    EXPECT_EQ(d.Updates, std::vector<size_t>{40});
    for (uint8_t b : bytes) EXPECT_EQ(b & 0x80, 0x80);
}

TEST_F(DdsSerial, SlowPortOptionWritesEveryByteTwice) {
    Core.ControlByteRest = 0x10;
    PulseUpdate();
    const auto once = Port->DataWrites();
    Port->Clear();
    // Both pulses start from the same resting byte, so the option is the only difference. Each
    // byte is repeated at once, not the whole sequence: a, a, b, b.
    App.SlowLPTOption = true;
    PulseUpdate();
    const auto twice = Port->DataWrites();
    ASSERT_EQ(twice.size(), 2 * once.size());
    for (size_t i = 0; i < once.size(); ++i) {
        EXPECT_EQ(twice[2 * i], once[i]);
        EXPECT_EQ(twice[2 * i + 1], once[i]);
    }
}

TEST_F(DdsSerial, PortSpeedWritesTheLowByteOfTheLoopIndex) {
    auto port = std::make_unique<TRecordingParallelPort>();
    TRecordingParallelPort* other = port.get();
    AttachParallelPort(0x278, std::move(port));
    test::TFakePerfCounter counter{0, 1500000};  // the 100,000 writes take 1.5 ms
    const double us = MeasurePortSpeed(0x278);
    // 1,500,000 ns over 100,000 writes is 15 ns, or 0.015 microseconds, for each write.
    EXPECT_DOUBLE_EQ(us, 0.015);
    const auto bytes = other->DataWrites();
    ASSERT_EQ(bytes.size(), 100000u);
    // A stride of 977 samples the run and still checks the wrap at 256: index 977 must hold 977 -
    // 768 = 209.
    for (size_t i = 0; i < bytes.size(); i += 977) EXPECT_EQ(bytes[i], static_cast<uint8_t>(i));
    EXPECT_TRUE(Port->DataWrites().empty());  // the DDS port was not touched
}

}  // namespace
