#include "measure/InstrumentMaintenance.h"

#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

using namespace quib;
using quib::test::TFakeUSBDevice;

namespace {

class Maintenance : public ::testing::Test {
protected:
    void SetUp() override { Device.Open(); }
    TFakeUSBDevice Device;
};

}  // namespace

TEST_F(Maintenance, WaitModulationStopCountsTheRequests) {
    struct Case {
        int stoppedAt;  // the request that answers 115; 0: none
        int32_t result;
        size_t requests;
    } cases[] = {{1, 1, 1}, {2, 2, 2}, {500, 500, 500}, {501, -1, 501}, {502, -1, 502}, {0, -1, 502}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stoppedAt);
        Device.State().Transfers.clear();
        auto& answers = Device.State().Queued[145];
        answers.clear();
        for (int k = 1; k <= 600; ++k) answers.push_back(quib::test::Answer({uint8_t(k == c.stoppedAt ? 115 : 114)}));
        EXPECT_EQ(WaitModulationStop(3), c.result);
        const auto sent = Device.State().TransfersOf(145);
        ASSERT_EQ(sent.size(), c.requests);
        EXPECT_EQ(sent[0].Value, 3);
    }
}

TEST_F(Maintenance, WaitModulationStopWithoutADeviceGivesUp) {
    CloseUSBDevice();
    EXPECT_EQ(WaitModulationStop(0), -1);
    EXPECT_TRUE(Device.State().Transfers.empty());
}

TEST_F(Maintenance, PowercycleFollowsTheEnergyMode) {
    test::TFakePerfCounter counter{0, 50000000};  // the waits between the requests pass at once
    Core.PremultiplierIndex = 2;
    struct Case {
        int32_t energyMode;
        std::vector<std::pair<int, int>> requests;  // request, wValue
    } cases[] = {
        {0, {{113, 255}, {96, 0}, {113, 255}, {96, 0}}},  // the supply stays off
        {1, {{113, 255}, {96, 0}, {96, 1}, {113, 2}}},
        {2, {{113, 255}, {96, 0}, {96, 1}, {113, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.energyMode);
        Instrument.USB_EnergyMode = c.energyMode;
        Device.State().Transfers.clear();
        PowercycleUSBInstrument();
        std::vector<std::pair<int, int>> sent;
        for (const auto& t : Device.State().Transfers) sent.push_back({t.Request, t.Value});
        EXPECT_EQ(sent, c.requests);
    }
}
