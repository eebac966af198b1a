#include "instrument/USBSweepLoad.h"

#include "SweepFixtures.h"
#include "instrument/USBSegments.h"
#include "tests/instrument/USBTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace quib;
using fakeusb::TTransfer;
using quib::test::ExpectWire;
using quib::test::Hex;
using quib::test::In;
using quib::test::Out;

namespace {

std::vector<int> RequestNumbers(const std::vector<TTransfer>& sent) {
    std::vector<int> numbers;
    for (const TTransfer& t : sent) numbers.push_back(t.Request);
    return numbers;
}

int SelectorCalls = 0;

class USBSweepLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Device.Bound.Result, 0);
        ASSERT_NE(Device.Fake, nullptr);
        Device.Open();
        ASSERT_TRUE(Instrument.USBDeviceOpen);
        test::SetUpHandWorkedSweep();
        Instrument.USBExtendedProtocol = true;
        SelectorCalls = 0;
        SetSweepClockSegmentSelector([] { ++SelectorCalls; });
    }
    void TearDown() override { SetSweepClockSegmentSelector(nullptr); }

    std::vector<TTransfer>& Sent() { return Device.State().Transfers; }
    // n linear segments of 2 points each.
    static void LinearSegments(int n) {
        Instrument.USBSegments.assign(n, TUSBSegment{2, 10, 10, 0.5, 0.6, 3, 1});
        Instrument.USBSegmentCount = n;
        Instrument.USBSegmentMode = 0;
    }

    test::TFakeUSBDevice Device;
};

TEST_F(USBSweepLoad, HandWorkedSweepGoesOutInOrder) {
    ASSERT_TRUE(BuildUSBSegmentTable());
    EXPECT_TRUE(LoadUSBDevice());
    ExpectWire(Sent(), {
                           {Out, 64, 0, 0, 7, Hex("0F 00 02 01 7D 02 00")},
                           {Out, 65, 0, 0, 7, Hex("E3 EC C3 67 D8 15 02")},
                           {Out, 66, 0, 0, 5, Hex("94 3D 2F 02 00")},
                           {Out, 67, 0, 0, 5, Hex("94 3D 2F 02 00")},
                           {Out, 68, 0, 0, 5, Hex("6A 03 9D 36 00")},
                           {Out, 71, 0, 0, 6, Hex("00 00 00 00 01 40")},
                           {Out, 75, 0, 0, 7, Hex("05 5B B0 05 5B 00 03")},
                           {Out, 73, 0, 0, 15, Hex("06 00 0A 0A B6 60 0B B6 00 0B B6 60 0B B6 00")},
                           {Out, 100, 0, 0, 0},
                       });
    EXPECT_EQ(SelectorCalls, 1);
    EXPECT_TRUE(Instrument.USBDeviceOpen);
}

TEST_F(USBSweepLoad, TimerCountAndPremultiplierComeFromTheSettings) {
    Sweep.TimePerPointCount = 0x1234;  // only the low byte travels
    Core.AutoPremultiplier = true;
    Core.PremultiplierIndex = 10;
    LinearSegments(1);
    Instrument.USBSegments[0].Premult = 6.25;
    Instrument.USBSegments[0].PremultIndex = 7;
    EXPECT_TRUE(LoadUSBDevice());
    EXPECT_EQ(Instrument.USBTimerCount, 0x34);
    EXPECT_EQ(Core.Premultiplier, 6.25);  // the first segment's premultiplier is the sweep's
    EXPECT_EQ(Sent().at(0).Data.at(0), 0x34);
}

TEST_F(USBSweepLoad, BuildLoadsOnlyAnOpenUSBInstrument) {
    BuildUSBSegments();
    const std::vector<int> loaded{14, 64, 65, 66, 67, 68, 71, 75, 73, 100, 14};
    EXPECT_EQ(RequestNumbers(Sent()), loaded);

    struct Case { const char* what; int32_t controlMode; bool open; } cases[] = {
        {"parallel port", 1, true},
        {"device closed", 2, false},
    };
    for (const auto& c : cases) {
        Sent().clear();
        App.ControlMode = c.controlMode;
        Instrument.USBDeviceOpen = c.open;
        Instrument.USBSegments.clear();
        BuildUSBSegments();
        EXPECT_TRUE(Sent().empty()) << c.what;
        EXPECT_EQ(Instrument.USBSegments.size(), 1u) << c.what;  // the table is built anyway
    }

    // Nothing to build (an empty list): nothing is loaded.
    App.ControlMode = 2;
    Instrument.USBDeviceOpen = true;
    Sweep.SweepType = 3;
    Sent().clear();
    BuildUSBSegments();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(USBSweepLoad, SegmentsBeyondTheCapacityAreRefused) {
    Instrument.SegmentCapacity = 39;
    LinearSegments(41);
    EXPECT_TRUE(SendUSBSegment(true, 39));
    EXPECT_FALSE(SendUSBSegment(true, 40));
    // Logarithmic segments take 18 bytes of the device's 15-byte slots: 39 * 15 div 18 = 32.
    for (TUSBSegment& s : Instrument.USBSegments) s.Start = 0.01;
    EXPECT_TRUE(SendUSBSegment(false, 32));
    EXPECT_FALSE(SendUSBSegment(false, 33));
    const auto sent = Device.State().TransfersOf(73);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Value, 39);
    EXPECT_EQ(sent[0].Index, 0);
    EXPECT_EQ(sent[1].Value, 32);
    EXPECT_EQ(sent[1].Index, 1);

    // A load of more segments than fit: the first 40 go out, then the load fails.
    Sent().clear();
    EXPECT_FALSE(LoadUSBDevice());
    EXPECT_EQ(Device.State().TransfersOf(73).size(), 40u);
    EXPECT_EQ(Sent().back().Request, 100);
}

TEST_F(USBSweepLoad, IllegalLogarithmicGridFailsTheLoad) {
    test::TRecordingInstrumentView view;
    Instrument.USBSegments = {
        {2, 10, 10, 0.1, 0.2, 3, 1}, {2, 10, 10, 0, 0.3, 3, 1}, {2, 10, 10, 0.4, 0.5, 3, 1}};
    Instrument.USBSegmentCount = 3;
    Instrument.USBSegmentMode = 1;
    EXPECT_FALSE(LoadUSBDevice());
    // Segment 0 is loaded, the one from 0 Hz and everything after it are not.
    const auto segments = Device.State().TransfersOf(73);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].Value, 0);
    EXPECT_EQ(view.Status, std::vector<std::string>{"Illegal logarithmic frequency grid!"});

    // A linear segment that cannot be formed fails quietly.
    view.Status.clear();
    Instrument.USBSegmentMode = 0;
    Instrument.USBSegments[1].MultLO = 0;
    EXPECT_FALSE(LoadUSBDevice());
    EXPECT_TRUE(view.Status.empty());
}

TEST_F(USBSweepLoad, FailuresOfTheLoad) {
    // Not open: the no-device error, nothing sent.
    Instrument.USBDeviceOpen = false;
    LinearSegments(1);
    EXPECT_THROW(LoadUSBDevice(), EUSBError);
    EXPECT_TRUE(Sent().empty());

    // An empty table loads nothing.
    Instrument.USBDeviceOpen = true;
    Instrument.USBSegments.clear();
    EXPECT_FALSE(LoadUSBDevice());
    EXPECT_TRUE(Sent().empty());

    // A transfer that fails marks the device closed, without a retry; the loading goes on as
    // the failure rule has it, but does not count as done.
    LinearSegments(1);
    Device.QueueThrow(66);
    EXPECT_FALSE(LoadUSBDevice());
    EXPECT_FALSE(Instrument.USBDeviceOpen);
    EXPECT_EQ(Device.State().TransfersOf(66).size(), 1u);
    EXPECT_EQ(Device.State().TransfersOf(73).size(), 1u);

    // A block the library answers with an error never reached the instrument: the same.
    struct Case { const char* what; int request; int result; } cases[] = {
        {"segment lost", 73, -EIO},
        {"timing block refused", 64, -EPIPE},
        {"off mask timed out", 100, -ETIMEDOUT},
    };
    for (const auto& c : cases) {
        Sent().clear();
        Instrument.USBDeviceOpen = true;
        LinearSegments(2);
        Device.Queue(c.request, {}, c.result);
        EXPECT_FALSE(LoadUSBDevice()) << c.what;
        EXPECT_FALSE(Instrument.USBDeviceOpen) << c.what;
        EXPECT_EQ(Device.State().TransfersOf(c.request).size(), c.request == 73 ? 2u : 1u) << c.what;
    }
}

TEST_F(USBSweepLoad, BlockedTrafficHoldsBackOnlyTheSweepIFWords) {
    Instrument.USBTrafficBlocked = true;
    SendUSBIFWords(10, 12000, 300000, 1, 3);
    EXPECT_TRUE(Sent().empty());
    SendUSBRateCalIFWords(1, 12000, 300000, 1, 3);
    EXPECT_EQ(RequestNumbers(Sent()), (std::vector<int>{65, 66, 67, 68, 71}));

    // Without the extended protocol there is no ratio word and the IF word has five bytes.
    Instrument.USBTrafficBlocked = false;
    Instrument.USBExtendedProtocol = false;
    Sent().clear();
    SendUSBIFWords(10, 12000, 300000, 1, 3);
    EXPECT_EQ(RequestNumbers(Sent()), (std::vector<int>{65, 66, 67, 68}));
    EXPECT_EQ(Sent()[0].Data.size(), 5u);
}

TEST_F(USBSweepLoad, RateCalibrationSweep) {
    Core.AutoPremultiplier = true;
    Core.PremultiplierIndex = 10;
    Core.Premultiplier = 5;
    Sweep.USBReloadNeeded = false;
    ASSERT_TRUE(InitUSBRateCalSweep(3002));
    // The instrument gets premultiplier entry 0 (2) for the sweep; the program keeps its own.
    ExpectWire(Sent(), {
                           {In, 14, 0, 0, 1},
                           {In, 113, 0, 0, 64},
                           {In, 115, 1, 0, 64},
                           {Out, 64, 0, 0, 7, Hex("0F 00 00 01 7D 00 00")},
                           {Out, 65, 0, 0, 7, Hex("33 33 33 33 33 03 03")},
                           {Out, 66, 0, 0, 5, Hex("33 33 33 33 03")},
                           {Out, 67, 0, 0, 5, Hex("A6 9B C4 20 00")},
                           {Out, 68, 0, 0, 5, Hex("33 33 33 33 03")},
                           {Out, 71, 0, 0, 6, Hex("00 00 00 00 01 40")},
                           {Out, 75, 0, 0, 7, Hex("55 55 55 55 55 35 03")},
                           {Out, 73, 0, 0, 15, Hex("B9 0B 01 01 55 55 55 55 35 00 00 00 00 00 00")},
                       });
    EXPECT_EQ(Core.PremultiplierIndex, 10);
    EXPECT_EQ(Core.Premultiplier, 5);
    EXPECT_TRUE(Sweep.USBReloadNeeded);
    EXPECT_EQ(Instrument.USBGapPoints, 0);
    ASSERT_EQ(Instrument.USBSegments.size(), 1u);
    EXPECT_EQ(Instrument.USBSegments[0].PointCount, 3001);
}

TEST_F(USBSweepLoad, RateCalibrationWithoutDevice) {
    Instrument.USBDeviceOpen = false;
    Core.AutoPremultiplier = false;
    EXPECT_FALSE(InitUSBRateCalSweep(100));
    EXPECT_TRUE(Sweep.USBReloadNeeded);
    EXPECT_TRUE(Sent().empty());

    // With the automatic premultiplier the premultiplier request raises the no-device error;
    // the program's premultiplier stays its own.
    Core.AutoPremultiplier = true;
    Core.PremultiplierIndex = 10;
    Core.Premultiplier = 5;
    EXPECT_THROW(InitUSBRateCalSweep(100), EUSBError);
    EXPECT_EQ(Core.PremultiplierIndex, 10);
    EXPECT_EQ(Core.Premultiplier, 5);
}

TEST_F(USBSweepLoad, FixedFrequenciesOfBothGenerators) {
    // 36 MHz clock (12 MHz, premultiplier 3): LO 10 MHz with multiplier 9, RF 12 MHz with 10.
    EXPECT_TRUE(SetUSBDDS(10, 9, 0x55, 10e6, 12e6));
    ExpectWire(Sent(), {{In, 14, 0, 0, 1},
                        {Out, 76, 0, 0, 8, Hex("4F B7 E6 07 89 88 88 08")},
                        {In, 4, 10 + 256 * 9, 0, 8}});
    EXPECT_DOUBLE_EQ(Core.EffectiveClock, 10 * 36e6);
}

}  // namespace
