// The second family's USB packets, byte for byte as its interface takes them, and the readings of
// its answer words.
#include "instrument/QF6TUSB.h"

#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace quib;

namespace {

template <size_t N>
std::vector<uint8_t> Bytes(const std::array<uint8_t, N>& packet) {
    return std::vector<uint8_t>(packet.begin(), packet.end());
}

class QF6TPackets : public ::testing::Test {
protected:
    void SetUp() override {
        Instrument.QF6TClock = 156.25;
        Instrument.QF6TDetectorMask = 3;
        Instrument.QF6TADCRate = 1;
        Instrument.QF6TDUTSettling = 1;
        Instrument.QF6TSwitchNum = 1;
        Instrument.QF6TAltSwitch = 0;
        Instrument.QF6TAtten = -1;
        Instrument.QF6TSBoxPolarity = true;
        Sweep.MeasDirection = 0;
    }
};

// A point of a running sweep at 10 MHz, both detectors, rate setting 1: the new-point packet, a
// phase step of 90 degrees, a repeat (which keeps the bytes of the step) and the sweep's end.
TEST_F(QF6TPackets, MeasurementPacketsOfOnePoint) {
    TQF6TLongPacket p{};
    BuildQF6TMeasurementPacket(p, TQF6TPacketKind::NewPoint, 0, 10e6, true);
    EXPECT_EQ(Bytes(p), (std::vector<uint8_t>{0x55, 0x59, 0x01, 0x01, 0x41, 0x00, 0x10, 0x62, 0x4D, 0xD2, 0x00, 0x10,
                                              0x62, 0x4D, 0xD2}));
    BuildQF6TMeasurementPacket(p, TQF6TPacketKind::NextPhaseStep, 64, 10e6, true);
    EXPECT_EQ(Bytes(p), (std::vector<uint8_t>{0x55, 0x79, 0x0C, 0x01, 0x41, 0x40, 0x10, 0x62, 0x4D, 0xD2, 0x00, 0x10,
                                              0x62, 0x4D, 0xD2}));
    BuildQF6TMeasurementPacket(p, TQF6TPacketKind::Repeat, 128, 20e6, true);
    EXPECT_EQ(Bytes(p), (std::vector<uint8_t>{0x55, 0x18, 0x00, 0x01, 0x41, 0x40, 0x10, 0x62, 0x4D, 0xD2, 0x00, 0x10,
                                              0x62, 0x4D, 0xD2}));
    BuildQF6TMeasurementPacket(p, TQF6TPacketKind::End, 0, 10e6, false);
    EXPECT_EQ(Bytes(p), (std::vector<uint8_t>{0x55, 0x61, 0x0C, 0x00, 0x41, 0x00, 0x10, 0x62, 0x4D, 0xD2, 0x00, 0x10,
                                              0x62, 0x4D, 0xD2}));
}

// The detector byte by the detectors found, the rate code reversed into its low five bits.
TEST_F(QF6TPackets, DetectorByteByMaskAndRate) {
    struct Case {
        uint8_t mask, rate, byte;
    } cases[] = {{1, 1, 0x01}, {2, 1, 0x81}, {3, 1, 0x41}, {0, 1, 0x01}};
    for (const Case& c : cases) {
        Instrument.QF6TDetectorMask = c.mask;
        Instrument.QF6TADCRate = c.rate;
        EXPECT_EQ(QF6TDetectorSelectByte(), c.byte) << int(c.mask);
    }
}

// The DDS packets: 1 MHz carries trunc(2^32 / 156.25), the phase codes are multiplied by 8; the
// diagnosis form refuses a word beyond 32 bits, the plain one sends its low bits.
TEST_F(QF6TPackets, DdsPackets) {
    EXPECT_EQ(Bytes(QF6TDDSPacket(0xC0, 8, 0, 1e6, 1e6)),
              (std::vector<uint8_t>{0x55, 0xC0, 0, 0, 0, 0x40, 0x01, 0xA3, 0x6E, 0x2E, 0x00, 0x01, 0xA3, 0x6E, 0x2E}));
    EXPECT_THROW(QF6TDDSPacket(0x40, 0, 0, 200e6, 1e6), std::out_of_range);
    EXPECT_NO_THROW(QF6TDDSPacket(0xC0, 0, 0, 200e6, 1e6));
    EXPECT_EQ(Bytes(QF6TDetectorScanPacket(0x80)), (std::vector<uint8_t>{0x55, 0, 0, 0x01, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The switch byte weighs the test box's line and the alternative switch by the line number; the
// control packet sends a negative attenuator as 0 and the direction's polarity (negated forward).
TEST_F(QF6TPackets, SwitchAndControlPackets) {
    struct Case {
        int32_t switchNum, altSwitch, s;
        uint8_t byte;
    } cases[] = {{1, 0, 1, 1}, {1, 1, 0, 2}, {1, 1, 1, 3}, {2, 1, 0, 1}, {2, 1, 1, 3}};
    for (const Case& c : cases) {
        Instrument.QF6TSwitchNum = c.switchNum;
        Instrument.QF6TAltSwitch = c.altSwitch;
        EXPECT_EQ(Bytes(QF6TSwitchPacket(c.s)), (std::vector<uint8_t>{0x5A, 0x08, 0, 0, 0, 0, c.byte}))
            << c.switchNum << " " << c.altSwitch << " " << c.s;
    }
    Instrument.QF6TSwitchNum = 1;
    Instrument.QF6TAltSwitch = 0;
    EXPECT_EQ(Bytes(QF6TControlPacket()), (std::vector<uint8_t>{0x5A, 0x20, 0, 0, 0, 0, 0}));
    Instrument.QF6TAtten = 3;
    Sweep.MeasDirection = 2;
    EXPECT_EQ(Bytes(QF6TControlPacket()), (std::vector<uint8_t>{0x5A, 0x20, 0, 0, 3, 0, 1}));
}

// Answer words: the flag bits above bit 29 do not count; the midscale 2^29 reads 0.
TEST_F(QF6TPackets, AnswerWordsReadSigned) {
    TQF6TAnswer answer{};
    const uint8_t words[] = {0x20, 0x00, 0x00, 0x05, 0x1F, 0xFF, 0xFF, 0xFB};
    std::copy(std::begin(words), std::end(words), answer.begin() + 5);
    EXPECT_EQ(QF6TWordReading(QF6TAnswerWord(answer, 1)), 5);
    EXPECT_EQ(QF6TWordReading(QF6TAnswerWord(answer, 2)), -5);
    EXPECT_EQ(QF6TWordReading(0x80000000u | (1u << 29)), 0);
}

}  // namespace
