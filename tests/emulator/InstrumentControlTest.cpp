// Power, levels, switches, premultiplier, temperature and modulation of the analyzer.
#include "emulator/model/EmulatedInstrument.h"
#include "tests/emulator/ClockedDevice.h"
#include "tests/emulator/DeviceTransfers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quib;
using namespace quib::emutest;

namespace {

// The host's reading: raw and offset in 125/8192 degree steps, shown with one decimal.
double HostTemperature(TEmulatedInstrument& device) {
    TTransfer raw = In(device, 133);
    TTransfer offset = In(device, 134);
    EXPECT_EQ(raw.Result, 2);
    EXPECT_EQ(offset.Result, 4);
    const double t = (raw.Bytes[0] + 256 * raw.Bytes[1]) * TemperatureStep -
                     (offset.Bytes[0] + 256 * offset.Bytes[1]) * TemperatureStep + 20;
    return std::round(t * 10) / 10;
}

}  // namespace

TEST(InstrumentControl, RequestsSetTheirState) {
    struct Case {
        const char* what;
        uint8_t request;
        uint16_t value, index;
        std::function<bool(const TVolatileState&)> holds;
    } cases[] = {
        {"levels", 88, 1000, 2000, [](const TVolatileState& s) { return s.TXLevel == 1000 && s.LOLevel == 2000; }},
        {"levels above full scale", 88, 20000, 65535,
         [](const TVolatileState& s) { return s.TXLevel == FullLevel && s.LOLevel == FullLevel; }},
        {"power off", 96, 0, 0, [](const TVolatileState& s) { return !s.PowerOn; }},
        {"detector to transmission", 97, 1, 0, [](const TVolatileState& s) { return s.Switches == 3; }},
        {"detector takes bit 0 only", 97, 2, 0, [](const TVolatileState& s) { return s.Switches == 2; }},
        {"direction to reverse", 98, 0, 0, [](const TVolatileState& s) { return s.Switches == 0; }},
        {"direction takes bit 1 only", 98, 1, 0, [](const TVolatileState& s) { return s.Switches == 0; }},
        {"idle segment carries the direction", 2, 0, 0, [](const TVolatileState& s) { return s.Switches == 0; }},
        {"auxiliary switch box", 102, 5, 0, [](const TVolatileState& s) { return s.AuxSwitches == 5; }},
        {"premultiplier", 113, 8, 0, [](const TVolatileState& s) { return s.PremultIndex == 8; }},
        {"premultiplier off", 113, 255, 0, [](const TVolatileState& s) { return s.PremultIndex == PremultiplierOff; }},
        {"automatic premultiplier", 115, 1, 0, [](const TVolatileState& s) { return s.AutoPremult; }},
        {"DDS off mask", 100, 3, 0, [](const TVolatileState& s) { return s.DDSOffMask == 3; }},
        {"modulation start", 144, 3, 0,
         [](const TVolatileState& s) { return s.Modulation.Running && s.Modulation.Mode == 3; }},
        {"AM degree spans both words", 148, 0x5678, 0x0012,
         [](const TVolatileState& s) { return s.Modulation.AMDegree == 0x125678; }},
        {"FM degree", 149, 1, 1, [](const TVolatileState& s) { return s.Modulation.FMDegree == 0x10001; }},
        {"CW period B", 157, 77, 0, [](const TVolatileState& s) { return s.Modulation.CWPeriods[1] == 77; }},
        {"stack limit", 152, 9, 0, [](const TVolatileState& s) { return s.Modulation.StackLimit == 9; }},
    };
    for (const auto& c : cases) {
        TEmulatedInstrument device;
        const uint8_t type = c.request == 100 ? VendorOut : VendorIn;
        EXPECT_GE(Transfer(device, type, c.request, c.value, c.index, type == VendorIn ? 64 : 0).Result, 0)
            << c.what;
        EXPECT_TRUE(c.holds(device.Live)) << c.what;
    }
}

TEST(InstrumentControl, PowerUpForgetsTheVolatileState) {
    TEmulatedInstrument device;
    In(device, 88, 100, 200);
    In(device, 113, 4);
    In(device, 115, 1);
    In(device, 97, 1);
    Out(device, 64, ExampleTiming);
    device.PowerUp();
    EXPECT_EQ(device.Live.TXLevel, FullLevel);
    EXPECT_EQ(device.Live.PremultIndex, PremultiplierOff);
    EXPECT_FALSE(device.Live.AutoPremult);
    EXPECT_EQ(device.Live.Switches, 2);  // reflection, forward
    EXPECT_EQ(device.SweepPlan().Timing().SegmentCount, 0);
    EXPECT_EQ(In(device, 114).Bytes, std::vector<uint8_t>{9});
}

TEST(InstrumentControl, TemperatureReadsTrueWithTheFactoryOffsetAndTwentyAfterAReset) {
    TClockedDevice d;
    EXPECT_DOUBLE_EQ(HostTemperature(d.Device), 25.0);
    d.AdvanceSeconds(600);  // one time constant of the warm-up
    EXPECT_DOUBLE_EQ(HostTemperature(d.Device), 31.3);

    // A reset invalidates the offset until the next power-up, which takes that moment's
    // reading as the offset: the host then reads 20 degrees.
    EXPECT_EQ(In(d.Device, 136).Result, 0);
    EXPECT_EQ(In(d.Device, 134).Bytes, (std::vector<uint8_t>{0x0A, 0x57, 1, 1}));
    d.AdvanceSeconds(60);
    d.Device.PowerUp();
    TTransfer offset = In(d.Device, 134);
    EXPECT_EQ(offset.Bytes[2], 0);
    EXPECT_EQ(offset.Bytes[3], 0);
    EXPECT_DOUBLE_EQ(HostTemperature(d.Device), 20.0);

    // A stored offset holds from the next reading on.
    EXPECT_EQ(In(d.Device, 135, 22000).Result, 0);
    EXPECT_EQ(In(d.Device, 134).Bytes, (std::vector<uint8_t>{0xF0, 0x55, 0, 0}));
}

TEST(InstrumentControl, ModulationAnswersEchoTheLowByteAndStopAlwaysSucceeds) {
    TEmulatedInstrument device;
    for (uint8_t r : {146, 147, 148, 149, 156, 157, 158}) EXPECT_EQ(In(device, r, 0x0142).Bytes, std::vector<uint8_t>{0x42}) << int(r);
    for (uint8_t r : {144, 152, 154, 159}) EXPECT_EQ(In(device, r, 0x0142).Result, 0) << int(r);
    EXPECT_TRUE(device.Live.Modulation.Running);
    EXPECT_EQ(In(device, 145).Bytes, std::vector<uint8_t>{ModulationStopped});
    EXPECT_FALSE(device.Live.Modulation.Running);
}
