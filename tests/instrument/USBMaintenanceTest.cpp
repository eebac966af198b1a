#include "instrument/USBMaintenance.h"

#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "tests/instrument/USBTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace quib;
using quib::test::Answer;
using quib::test::TFakeUSBDevice;
using quib::test::TRecordingInstrumentView;

namespace {

class USBMaintenance : public ::testing::Test {
protected:
    void SetUp() override { Device.Open(); }
    size_t Sent(int request) const { return Device.Fake->TransfersOf(request).size(); }
    TFakeUSBDevice Device;
};

}  // namespace

TEST_F(USBMaintenance, WaitUSBModulationStoppedCountsItsTries) {
    struct Case {
        int stoppedAt;  // 0: never
        int32_t result;
        size_t requests;
    } cases[] = {{1, 1, 1}, {3, 3, 3}, {500, 500, 500}, {501, -1, 501}, {0, -1, 501}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stoppedAt);
        Device.Fake->Transfers.clear();
        auto& answers = Device.State().Queued[145];
        answers.clear();
        for (int k = 1; k <= 600; ++k) answers.push_back(Answer({uint8_t(k == c.stoppedAt ? 115 : 0)}));
        EXPECT_EQ(WaitUSBModulationStopped(4), c.result);
        EXPECT_EQ(Sent(145), c.requests);
    }
}

TEST_F(USBMaintenance, WaitUSBModulationStoppedShowsItsTimeAboveDebugLevelTen) {
    TRecordingInstrumentView view;
    Device.State().Fixed[145] = Answer({115});
    WaitUSBModulationStopped(0);
    EXPECT_TRUE(view.Status.empty());
    Core.DebugLevel = 11;
    WaitUSBModulationStopped(0);
    ASSERT_EQ(view.Status.size(), 1u);
    EXPECT_NE(view.Status[0].find("ms  n=1"), std::string::npos);
}

TEST_F(USBMaintenance, FlashReadSizeFollowsTheModel) {
    struct Case {
        int32_t model;
        size_t pages;
    } cases[] = {{0, 128}, {2, 128}, {3, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        App.InstrumentType = c.model;
        Device.Fake->Transfers.clear();
        Device.State().Flash.assign(32768, 0);
        for (size_t a = 0; a < 32768; ++a) Device.State().Flash[a] = uint8_t(a / 64);
        Core.FlashReadBuffer.fill(0xEE);
        EXPECT_TRUE(ReadUSBFlash());
        EXPECT_EQ(Sent(238), c.pages);
        EXPECT_EQ(Core.FlashReadBuffer[64 * c.pages - 1], uint8_t(c.pages - 1));
        if (c.pages < 512) {
            EXPECT_EQ(Core.FlashReadBuffer[64 * c.pages], 0xEE);
        }
    }
    Device.State().Queued[238].push_back({{}, -EIO, false});
    EXPECT_FALSE(ReadUSBFlash());
    EXPECT_EQ(Sent(238), 513u);  // the first page failed: nothing more is read
    EXPECT_THROW(ReadUSBFlash(), EUSBError);
}

TEST_F(USBMaintenance, EEPROMIsReadByteByByte) {
    for (int a = 0; a < 512; ++a) Device.State().Queued[21].push_back(Answer({uint8_t(a ^ 0x55)}));
    EXPECT_TRUE(ReadUSBEEPROM());
    const auto reads = Device.Fake->TransfersOf(21);
    ASSERT_EQ(reads.size(), 512u);
    EXPECT_EQ(reads[511].Value, 511);
    EXPECT_EQ(Core.FlashReadBuffer[0], 0x55);
    EXPECT_EQ(Core.FlashReadBuffer[511], uint8_t(511 ^ 0x55));

    Device.Fake->Transfers.clear();
    Device.State().Queued[21].push_back(Answer({1}));
    Device.State().Queued[21].push_back({{}, -ENODEV, false});
    EXPECT_FALSE(ReadUSBEEPROM());
    EXPECT_EQ(Device.Fake->TransfersOf(21).size(), 2u);
    EXPECT_FALSE(ReadUSBEEPROM());  // no device: nothing is sent
    EXPECT_EQ(Device.Fake->TransfersOf(21).size(), 2u);
}

TEST_F(USBMaintenance, TemperatureInDegreesOrTheMissingMark) {
    Instrument.TemperatureOffset = 22282 * 0.0152587890625;  // 339.996 degrees
    Device.State().Queued[133].push_back(Answer({0x33, 0x58}));  // raw 22579: 4.53 degrees above
    EXPECT_DOUBLE_EQ(GetUSBTemperature(), 24.5);
    Device.State().Queued[133].push_back(Answer({0x33, 0x58, 0x00}));
    EXPECT_EQ(GetUSBTemperature(), -300);
}

TEST(GetMaxIFFrequency, BoundedByTheCodecBand) {
    App.SampleRate = 48000;
    EXPECT_EQ(GetMaxIFFrequency(), 18000);
    App.SampleRate = 24000;
    EXPECT_NEAR(GetMaxIFFrequency(), 9000, 1e-3);
}
