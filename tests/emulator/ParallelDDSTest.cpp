// The parallel-port analyzer's DDS pair decodes what quib's own serial loading writes to the port.
#include "emulator/model/ParallelDDS.h"

#include "core/DdsSerial.h"
#include "core/FrequencyPlan.h"
#include "platform/ParallelPort.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "tests/support/ForwardingParallelPort.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quib;

namespace {

TEST(ParallelDDS, DecodesTheHostsAD9951Loading) {
    TParallelDDS dds;
    int updates = 0;
    const auto toTheDDS = [&](uint8_t value) {
        if (dds.Write(value)) ++updates;
    };
    AttachParallelPort(0x378, std::make_unique<test::TForwardingParallelPort>(toTheDDS, 0));
    App.ControlMode = 0;
    Core.LPTAddress = 0x378;
    Core.DDS1Type = Core.DDS2Type = DDSTypeAD9951;
    Core.DDS1Clock = Core.DDS2Clock = 20e6;
    Core.DDS1Mult = 9;  // the two chips multiply their clocks differently
    Core.DDS2Mult = 10;
    Core.Premultiplier = 1;
    Core.DDS2Freq = 1e6;
    Core.DDS1Freq = 1e6 + 7500;
    SetS11S21Switch();  // initialises the pair: registers and tuning words
    const double loStep = 9 * 20e6 / 4294967296.0, rfStep = 10 * 20e6 / 4294967296.0;
    EXPECT_EQ(updates, 1);
    EXPECT_NEAR(dds.Frequency(0, 20e6), 1e6 + 7500, loStep);
    EXPECT_NEAR(dds.Frequency(1, 20e6), 1e6, rfStep);

    // A later load sends the tuning words alone; the multipliers stay.
    Core.DDS1Freq = 1e6 + 167500;
    SetDDSFrequencies();
    EXPECT_EQ(updates, 2);
    EXPECT_NEAR(dds.Frequency(0, 20e6), 1e6 + 167500, loStep);
    EXPECT_NEAR(dds.Frequency(1, 20e6), 1e6, rfStep);
    DetachParallelPorts();
}

// Words clocked in take effect only at the update edge.
TEST(ParallelDDS, WordsWaitForTheUpdate) {
    TParallelDDS dds;
    const auto clockBit = [&](bool one) {
        const uint8_t data = one ? 0x09 : 0x00;
        dds.Write(data);
        dds.Write(uint8_t(data | 0x02));
    };
    dds.Write(0x20);  // serial reset
    dds.Write(0x00);
    for (int bit = 7; bit >= 0; --bit) clockBit((4 >> bit) & 1);  // instruction: tuning word
    for (int bit = 31; bit >= 0; --bit) clockBit((0x40000000u >> bit) & 1);
    EXPECT_EQ(dds.Frequency(0, 4294967296.0), 0);
    EXPECT_TRUE(dds.Write(0x04));
    EXPECT_DOUBLE_EQ(dds.Frequency(0, 4294967296.0), 0x40000000);
    EXPECT_DOUBLE_EQ(dds.Frequency(1, 4294967296.0), 0x40000000);
}

}  // namespace
