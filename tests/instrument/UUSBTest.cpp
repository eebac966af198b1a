#include "instrument/UUSB.h"

#include "instrument/USBDDSHardware.h"
#include "instrument/USBMaintenance.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

using namespace quib;
using fakeusb::TTransfer;
using quib::test::ExpectWire;
using quib::test::In;
using quib::test::Out;
using quib::test::TFakeUSBDevice;
using quib::test::TWire;

namespace {

class USBRequests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Device.Bound.Result, 0);
        ASSERT_NE(Device.Fake, nullptr);
        Device.Open();
        ASSERT_TRUE(Instrument.USBDeviceOpen);
    }
    std::vector<TTransfer>& Sent() { return Device.State().Transfers; }
    TFakeUSBDevice Device;
};

}  // namespace

TEST_F(USBRequests, EveryRequestOnTheWire) {
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<TWire> wire;
    } cases[] = {
        {"idle segment forward", [] { SendUSBIdleSegment(); }, {{In, 2, 2, 0, 64}}},
        {"idle segment reverse",
         [] {
             Sweep.MeasDirection = 2;
             SendUSBIdleSegment();
         },
         {{In, 2, 0, 0, 64}}},
        {"start sweep", [] { StartUSBSweep(0x0102); }, {{In, 13, 0x0102, 0, 64}}},
        {"stop sweep", [] { StopUSBSweep(); }, {{In, 14, 0, 0, 1}}},
        {"power-up on", [] { WriteUSBPowerSettings(true); }, {{In, 20, 0, 255, 64}}},
        {"power-up off", [] { WriteUSBPowerSettings(false); }, {{In, 20, 0, 0, 64}}},
        {"power-up read",
         [] {
             bool on;
             ReadUSBPowerSettings(on);
         },
         {{In, 21, 0, 0, 64}}},
        {"DDS word", [] { GetUSBDDSWord(); }, {{In, 53, 0, 0, 64}}},
        {"DDS multiplier", [] { GetUSBDDSMultiplier(); }, {{In, 58, 0, 0, 64}}},
        {"segment capacity", [] { EXPECT_THROW(GetUSBSegmentCapacity(), EUSBError); }, {{In, 63, 0, 0, 64}}},
        {"write clock 12 MHz", [] { WriteUSBClock(12e6); },
         {{Out, 69, 0, 0, 8, {0x00, 0x00, 0x00, 0x00, 0x60, 0xE3, 0x66, 0x41}}}},
        {"read clock",
         [] {
             double clock;
             GetUSBReferenceClock(clock);
         },
         {{In, 70, 0, 0, 64}}},
        {"options", [] { WriteUSBOptions(0x00640013); }, {{Out, 78, 0x0013, 0x0064, 0}}},
        {"read options",
         [] {
             uint32_t options;
             ReadUSBOptions(options);
         },
         {{In, 79, 0, 0, 64}}},
        {"levels, negative sent as 0", [] { SetUSBPowerLevels(-5, 3); }, {{In, 88, 0, 3, 64}}},
        {"levels of the settings",
         [] {
             Core.DDS2Amp = 1000;
             Core.DDS1Amp = 2000;
             SendUSBPowerLevels();
         },
         {{In, 88, 1000, 2000, 64}}},
        {"S11/S21 switch", [] { SetUSBS11S21Switch(1); }, {{In, 97, 1, 0, 64}}},
        {"switch box", [] { SetUSBSwitchBox(2); }, {{In, 98, 2, 0, 64}}},
        {"aux switch box", [] { SetUSBSwitchBoxAux(3); }, {{In, 102, 3, 0, 64}}},
        {"hard reset", [] { ResetUSBHard(); }, {{In, 112, 0, 0, 64}}},
        {"premultiplier",
         [] {
             Core.PremultiplierIndex = 4;
             Core.AutoPremultiplier = true;
             SetUSBPreMult();
         },
         {{In, 113, 4, 0, 64}, {In, 115, 1, 0, 64}}},
        {"premultiplier index", [] { GetUSBPreMultIndex(); }, {{In, 114, 0, 0, 64}}},
        {"temperature", [] { GetUSBTemperatureRaw(); }, {{In, 133, 0, 0, 64}}},
        {"temperature offset", [] { GetUSBTemperatureOffset(); }, {{In, 134, 0, 0, 64}}},
        {"set temperature offset",
         [] {
             Instrument.TemperatureOffset = 22282 * 0.0152587890625;
             SetUSBTemperatureOffset();
         },
         {{In, 135, 22282, 0, 64}}},
        {"reset temperature offset", [] { ResetUSBTemperatureOffset(); }, {{In, 136, 0, 0, 64}}},
        {"start modulation", [] { StartUSBModulation(2); }, {{In, 144, 2, 0, 64}}},
        {"stop modulation", [] { StopUSBModulation(7); }, {{In, 145, 7, 0, 64}}},
        {"modulation frequency", [] { SetUSBModulationFrequency(500); }, {{In, 146, 500, 0, 64}}},
        {"AM amplitude", [] { SetUSBAMAmplitude(99); }, {{In, 147, 99, 0, 64}}},
        {"AM degree split in halves", [] { SetUSBAMDegree(0x00030004); }, {{In, 148, 4, 3, 64}}},
        {"FM degree split in halves", [] { SetUSBFMDegree(0x7FFFABCD); }, {{In, 149, 0xABCD, 0x7FFF, 64}}},
        {"stack limit", [] { SetUSBStackLimit(2150); }, {{In, 152, 2150, 0, 64}}},
        {"modulation delay", [] { SetUSBModulationDelay(12); }, {{In, 154, 12, 0, 64}}},
        {"CW period A", [] { SetUSBCWPeriodA(1); }, {{In, 156, 1, 0, 64}}},
        {"CW period B", [] { SetUSBCWPeriodB(2); }, {{In, 157, 2, 0, 64}}},
        {"CW period C", [] { SetUSBCWPeriodC(3); }, {{In, 158, 3, 0, 64}}},
        {"CW low", [] { SetUSBCWModulationLow(4); }, {{In, 159, 4, 0, 64}}},
        {"checksum", [] { GetUSBFlashChecksum(); }, {{In, 151, 0, 0, 64}}},
        {"flash page",
         [] {
             uint8_t page[64];
             ReadUSBFlashPage(0x1FC0, page);
         },
         {{In, 238, 0, 0x1FC0, 64}}},
        {"test string, logarithmic segments",
         [] {
             Instrument.USBSegmentMode = 1;
             std::string s;
             ReadUSBTestString(s);
         },
         {{In, 241, 1, 0, 64}}},
        {"features", [] { GetUSBFeatures(); }, {{In, 242, 0, 0, 64}}},
        {"minimum timer multiplier", [] { GetUSBMinTimerMult(); }, {{In, 243, 0, 0, 64}}},
        {"identifier address",
         [] {
             int32_t address;
             uint8_t extra;
             GetUSBIdentifierAddress(address, extra);
         },
         {{In, 247, 0, 0, 64}}},
        {"identifier", [] { WriteUSBIdentifier("AB12"); }, {{In, 248, 0x4241, 0x3231, 64}}},
        {"firmware version",
         [] {
             std::array<uint8_t, 2> v{};
             GetUSBFirmwareVersion(v);
         },
         {{In, 255, 0, 0, 64}}},
        {"flash layout",
         [] {
             int32_t a, b, c;
             GetUSBFlashLayout(a, b, c);
         },
         {{In, 0, 0, 0, 64}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sent().clear();
        Sweep.MeasDirection = 0;
        c.call();
        ExpectWire(Sent(), c.wire);
        EXPECT_TRUE(Instrument.USBDeviceOpen);
    }
}

TEST_F(USBRequests, SetUSBDDSStopsTheSweepThenSendsWordsAndMultipliers) {
    Core.DDS2Clock = 12e6;
    Core.Premultiplier = 3;
    // 10 MHz RF and 10.012 MHz LO with both multipliers 10: words of the 360 MHz DDS clock.
    const TUSBDDSRequest request = BuildUSBDDSRequest(10, 10, 10.012e6, 10e6);
    EXPECT_TRUE(USBDDSHardware().SetUSBDDS(request));
    std::vector<uint8_t> words(request.Words.begin(), request.Words.end());
    ExpectWire(Sent(), {{In, 14, 0, 0, 1}, {Out, 76, 0, 0, 8, words}, {In, 4, 0x0A0A, 0, 8}});
    EXPECT_DOUBLE_EQ(Core.EffectiveClock, 360e6);
    // round(2^32 * 10e6 / 360e6) = 119304647, little-endian in bytes 4-7.
    EXPECT_EQ(std::vector<uint8_t>(words.begin() + 4, words.end()), (std::vector<uint8_t>{0xC7, 0x71, 0x1C, 0x07}));
}

TEST_F(USBRequests, RepliesAreReadAsTheirRoutinesSay) {
    struct Case {
        const char* name;
        int request;
        std::vector<uint8_t> answer;
        std::function<void()> check;
    } cases[] = {
        {"layout with block size", 0, {0x00, 0x08, 0x00, 0x78, 0x80},
         [] {
             int32_t start, end, block;
             GetUSBFlashLayout(start, end, block);
             EXPECT_EQ(start, 0x0800);
             EXPECT_EQ(end, 0x7800);
             EXPECT_EQ(block, 128);
         }},
        {"layout of four bytes: block size 64", 0, {0x00, 0x10, 0x00, 0x7C},
         [] {
             int32_t start, end, block;
             GetUSBFlashLayout(start, end, block);
             EXPECT_EQ(start, 0x1000);
             EXPECT_EQ(end, 0x7C00);
             EXPECT_EQ(block, 64);
         }},
        {"one feature byte", 242, {0xFE}, [] { EXPECT_EQ(GetUSBFeatures(), 0xFE); }},
        {"two feature bytes read as 255", 242, {0x00, 0x00}, [] { EXPECT_EQ(GetUSBFeatures(), 255); }},
        {"no feature byte reads as 255", 242, {}, [] { EXPECT_EQ(GetUSBFeatures(), 255); }},
        {"timer multiplier", 243, {31}, [] { EXPECT_EQ(GetUSBMinTimerMult(), 31); }},
        {"capacity 255 counts 40", 63, {255},
         [] {
             EXPECT_EQ(GetUSBSegmentCapacity(), 40);
             EXPECT_EQ(Instrument.SegmentCapacity, 39);
         }},
        {"capacity 10", 63, {10},
         [] {
             EXPECT_EQ(GetUSBSegmentCapacity(), 10);
             EXPECT_EQ(Instrument.SegmentCapacity, 9);
         }},
        {"capacity 0 is an error and keeps the old value", 63, {0},
         [] {
             Instrument.SegmentCapacity = 17;
             EXPECT_THROW(GetUSBSegmentCapacity(), EUSBError);
             EXPECT_EQ(Instrument.SegmentCapacity, 17);
         }},
        {"firmware 5.22", 255, {22, 5},
         [] {
             std::array<uint8_t, 2> v{};
             GetUSBFirmwareVersion(v);
             EXPECT_EQ(v[0], 5);
             EXPECT_EQ(v[1], 22);
         }},
        {"checksum of four bytes", 151, {0xFF, 0xFF, 0xFF, 0xFF},
         [] { EXPECT_EQ(GetUSBFlashChecksum(), 4294967295LL); }},
        {"checksum of three bytes", 151, {1, 2, 3}, [] { EXPECT_EQ(GetUSBFlashChecksum(), -1); }},
        {"options need four bytes", 79, {1, 2, 3},
         [] {
             uint32_t options = 7;
             EXPECT_FALSE(ReadUSBOptions(options));
             EXPECT_EQ(options, 7u);
         }},
        {"options", 79, {0x13, 0x00, 0x64, 0x00, 0xEE},
         [] {
             uint32_t options = 0;
             EXPECT_TRUE(ReadUSBOptions(options));
             EXPECT_EQ(options, 0x00640013u);
         }},
        {"raw temperature of two bytes", 133, {0x1F, 0x05},
         [] {
             EXPECT_TRUE(GetUSBTemperatureRaw());
             EXPECT_EQ(Instrument.TemperatureRaw, 1311);
         }},
        {"raw temperature of three bytes", 133, {0x1F, 0x05, 0},
         [] {
             Instrument.TemperatureRaw = 5;
             EXPECT_FALSE(GetUSBTemperatureRaw());
             EXPECT_EQ(Instrument.TemperatureRaw, 5);
         }},
        {"valid temperature offset", 134, {0x0A, 0x57, 0, 0},
         [] {
             EXPECT_TRUE(GetUSBTemperatureOffset());
             EXPECT_DOUBLE_EQ(Instrument.TemperatureOffset, 22282 * 0.0152587890625);
         }},
        {"temperature offset not valid", 134, {0x0A, 0x57, 1, 0},
         [] {
             Instrument.TemperatureOffset = -1e99;
             EXPECT_TRUE(GetUSBTemperatureOffset());
             EXPECT_EQ(Instrument.TemperatureOffset, -1e99);
         }},
        {"temperature offset refused", 134, {0x0A, 0x57, 0, 1}, [] { EXPECT_FALSE(GetUSBTemperatureOffset()); }},
        {"temperature offset without an answer", 134, {},
         [] {
             Instrument.TemperatureOffset = -1e99;
             EXPECT_FALSE(GetUSBTemperatureOffset());
             EXPECT_EQ(Instrument.TemperatureOffset, -1e99);
         }},
        {"identifier address", 247, {0xF0, 0x07, 5},
         [] {
             int32_t address = 0;
             uint8_t extra = 0;
             EXPECT_TRUE(GetUSBIdentifierAddress(address, extra));
             EXPECT_EQ(address, 0x07F2);
             EXPECT_EQ(extra, 5);
         }},
        {"identifier address of one byte", 247, {0xF0},
         [] {
             int32_t address = 0;
             uint8_t extra = 0;
             EXPECT_FALSE(GetUSBIdentifierAddress(address, extra));
         }},
        {"modulation stopped", 145, {115}, [] { EXPECT_EQ(StopUSBModulation(0), 115); }},
        {"test string", 241, {'Q', 'U', 'I', 'B', '-', '3', 'x'},
         [] {
             std::string s;
             ReadUSBTestString(s);
             EXPECT_EQ(s, "QUIB-3");
         }},
        {"DDS word", 53, {0x78, 0x56, 0x34, 0x12}, [] { EXPECT_EQ(GetUSBDDSWord(), 0x12345678u); }},
        {"power-up setting on", 21, {255},
         [] {
             bool on = false;
             EXPECT_TRUE(ReadUSBPowerSettings(on));
             EXPECT_TRUE(on);
         }},
        {"power-up setting off", 21, {254},
         [] {
             bool on = true;
             EXPECT_TRUE(ReadUSBPowerSettings(on));
             EXPECT_FALSE(on);
         }},
        {"temperature 40.0 degrees", 133, {0x1F, 0x05},
         [] {
             Instrument.TemperatureOffset = 0;
             EXPECT_DOUBLE_EQ(GetUSBTemperature(), 40.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device.Queue(c.request, c.answer);
        c.check();
        EXPECT_TRUE(Instrument.USBDeviceOpen);
    }
}

TEST_F(USBRequests, ReferenceClockOnlyWithinOneToAThousandMegahertz) {
    struct Case {
        double clock;
        bool accepted;
    } cases[] = {{999999.9, false}, {1e6, true}, {12e6, true}, {1e9, true}, {1000000000.1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        uint64_t bits;
        std::memcpy(&bits, &c.clock, 8);
        std::vector<uint8_t> answer;
        for (int i = 0; i < 8; ++i) answer.push_back(uint8_t(bits >> (8 * i)));
        Device.Queue(70, answer);
        double clock = 5;
        EXPECT_EQ(GetUSBReferenceClock(clock), c.accepted);
        EXPECT_EQ(clock, c.accepted ? c.clock : 5);
    }
    Device.Queue(70, {});  // nothing came back
    double clock = 5;
    EXPECT_FALSE(GetUSBReferenceClock(clock));
}

TEST_F(USBRequests, WithoutADeviceQuietRequestsSendNothingAndRaisingOnesRaise) {
    Instrument.USBDeviceOpen = false;
    Instrument.USBProduct = "QX7MRL-QUIB";
    Instrument.USBVendorID = 0x16C0;
    Instrument.USBProductID = 0x05DC;
    EXPECT_FALSE(StopUSBSweep());
    EXPECT_FALSE(StartUSBSweep(1));
    EXPECT_FALSE(SendUSBIdleSegment());
    EXPECT_EQ(GetUSBFeatures(), 255);
    EXPECT_EQ(GetUSBFlashChecksum(), -1);
    EXPECT_EQ(GetUSBSegmentCapacity(), 0);
    EXPECT_EQ(StopUSBModulation(0), 0);
    SetUSBSwitchBox(2);
    SetUSBPowerLevels(1, 1);
    WriteUSBIdentifier("ABCD");
    double clock;
    EXPECT_FALSE(GetUSBReferenceClock(clock));
    EXPECT_TRUE(Sent().empty());

    const std::string text = "Could not find USB device QX7MRL-QUIB with vid=$16C0 and pid=$5DC !";
    try {
        ResetUSBHard();
        ADD_FAILURE() << "no error raised";
    } catch (const EUSBError& e) {
        EXPECT_EQ(e.what(), text);
    }
    int32_t a, b, c;
    EXPECT_THROW(GetUSBFlashLayout(a, b, c), EUSBError);
    Core.PremultiplierIndex = 2;
    EXPECT_THROW(SetUSBPreMult(), EUSBError);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(USBNoDeviceText(true), "Could not find USB device \"QX7MRL-QUIB\" with vid=$16C0 and pid=$5DC !");
}

TEST_F(USBRequests, AFailedTransferClosesTheDeviceWithoutRetry) {
    struct Case {
        const char* name;
        int request;
        std::function<void(TFakeUSBDevice&)> fault;
        std::function<void()> call;
    } cases[] = {
        // The library throws, or reports the device gone: the routine still answers as the
        // device was on entry.
        {"throw during start", 13, [](TFakeUSBDevice& d) { d.QueueThrow(13); },
         [] { EXPECT_TRUE(StartUSBSweep(3)); }},
        {"device gone during stop", 14, [](TFakeUSBDevice& d) { d.Queue(14, {}, -ENODEV); },
         [] { EXPECT_TRUE(StopUSBSweep()); }},
        {"device gone during switching", 98, [](TFakeUSBDevice& d) { d.Queue(98, {}, -ENODEV); },
         [] { SetUSBSwitchBox(2); }},
        // A byte count that is an error fails the routines that read it.
        {"features refused", 242, [](TFakeUSBDevice& d) { d.Queue(242, {}, -EPIPE); },
         [] { EXPECT_EQ(GetUSBFeatures(), 255); }},
        {"levels refused", 88, [](TFakeUSBDevice& d) { d.Queue(88, {}, -EPIPE); }, [] { SetUSBPowerLevels(1, 2); }},
        {"checksum timed out", 151, [](TFakeUSBDevice& d) { d.Queue(151, {1, 2, 3, 4}, -ETIMEDOUT); },
         [] { EXPECT_EQ(GetUSBFlashChecksum(), -1); }},
        {"clock write refused", 69, [](TFakeUSBDevice& d) { d.Queue(69, {}, -EPIPE); },
         [] { EXPECT_FALSE(WriteUSBClock(12e6)); }},
        {"options write refused", 78, [](TFakeUSBDevice& d) { d.Queue(78, {}, -EPIPE); },
         [] { EXPECT_FALSE(WriteUSBOptions(1)); }},
        {"layout refused", 0, [](TFakeUSBDevice& d) { d.Queue(0, {0, 8, 0, 0x78, 64}, -EPIPE); },
         [] {
             int32_t start = 1, end = 1, block = 1;
             GetUSBFlashLayout(start, end, block);
             EXPECT_EQ(start + end + block, 0);
         }},
        {"modulation byte of a failed request", 147, [](TFakeUSBDevice& d) { d.QueueThrow(147); },
         [] { EXPECT_EQ(SetUSBAMAmplitude(1), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Instrument.USBDeviceOpen = true;
        Sent().clear();
        c.fault(Device);
        c.call();
        EXPECT_FALSE(Instrument.USBDeviceOpen);
        EXPECT_EQ(Sent().size(), 1u);
        EXPECT_EQ(Sent().at(0).Request, c.request);
        // The next quiet request refuses to talk.
        EXPECT_FALSE(StartUSBSweep(0));
        EXPECT_EQ(Sent().size(), 1u);
    }
}

TEST_F(USBRequests, AnErrorResultIsIgnoredWhereNoByteCountIsRead) {
    Device.State().Fixed[98] = {{}, -EPIPE, false};
    Device.State().Fixed[13] = {{}, -ETIMEDOUT, false};
    SetUSBSwitchBox(1);
    EXPECT_TRUE(StartUSBSweep(1));
    EXPECT_TRUE(Instrument.USBDeviceOpen);
}

TEST_F(USBRequests, NegativeParametersAreNotSent) {
    SetUSBSwitchBox(-1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(Instrument.USBDeviceOpen);

    Instrument.USBDeviceOpen = true;
    Instrument.TemperatureOffset = -1e99;  // no reading: nothing to send
    SetUSBTemperatureOffset();
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(Instrument.USBDeviceOpen);
}

TEST_F(USBRequests, IdentifierOfOtherThanFourCharactersIsNotSent) {
    WriteUSBIdentifier("ABC");
    WriteUSBIdentifier("ABCDE");
    WriteUSBIdentifier("");
    EXPECT_TRUE(Sent().empty());
    WriteUSBIdentifier("\xC4" "BCD");  // characters are single bytes
    ExpectWire(Sent(), {{In, 248, 0x42C4, 0x4443, 64}});
}

TEST_F(USBRequests, PremultiplierIndexReadBackHasNoErrorGuard) {
    Device.Queue(114, {}, -EPIPE);
    EXPECT_EQ(GetUSBPreMultIndex(), 0);
    EXPECT_TRUE(Instrument.USBDeviceOpen);
    EXPECT_EQ(Instrument.USBValue, -EPIPE);
    Device.Queue(114, {3, 9});
    EXPECT_EQ(GetUSBPreMultIndex(), 3);
    EXPECT_EQ(Instrument.USBValue, 2);
}

TEST_F(USBRequests, SetUSBPreMultWithoutAnIndexSendsNothing) {
    Core.PremultiplierIndex = -1;
    Instrument.USBDeviceOpen = false;
    EXPECT_FALSE(SetUSBPreMult());  // no error either
    EXPECT_TRUE(Sent().empty());
}

TEST_F(USBRequests, PowerSwitching) {
    Core.PremultiplierIndex = 6;
    SetUSBPower(1);
    ExpectWire(Sent(), {{In, 96, 1, 0, 64}, {In, 113, 6, 0, 64}});

    Sent().clear();
    SetUSBPower(0);
    ExpectWire(Sent(), {{In, 113, 255, 0, 64}, {In, 96, 0, 0, 64}});

    // After a failed transfer the device is no longer marked open, but its handle is still held:
    // the premultiplier goes off, and nothing more is sent.
    Sent().clear();
    Instrument.USBDeviceOpen = false;
    SetUSBPower(0);
    ExpectWire(Sent(), {{In, 113, 255, 0, 64}});

    // A closed device has no handle any more: nothing at all is sent.
    Sent().clear();
    CloseUSBDevice();
    SetUSBPower(0);
    EXPECT_TRUE(Sent().empty());
}

// The supply settles for 100 ms after a switch. The switch itself returns at once; the next
// request waits out what is left of the pause, and a further switch (to the always-powered
// controller) need not wait.
TEST_F(USBRequests, TheRequestAfterAPowerSwitchWaitsForTheSupplyToSettle) {
    constexpr int64_t Ms = 1000000;
    struct Case {
        const char* name;
        int64_t elapsedMs;   // time the program spends between the switch and the next call
        bool nextIsSwitch;   // the next call switches the power again
        int64_t waitedMs;    // how long that call waits before its request goes out
    } cases[] = {
        {"request at once", 0, false, 100},
        {"request after other work", 40, false, 60},
        {"request after the pause", 150, false, 0},
        {"second switch at once", 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TFakePerfCounter clock(1000 * Ms);
        Core.PerfFrequency = 1000000000;
        Core.PremultiplierIndex = -1;
        SetUSBPower(1);
        EXPECT_EQ(clock.Now(), 1000 * Ms) << "the switch itself does not wait";
        clock.Advance(c.elapsedMs * Ms);
        Sent().clear();
        const int64_t before = clock.Now();
        if (c.nextIsSwitch)
            SetUSBPower(0);
        else
            SetUSBSwitchBox(2);
        EXPECT_EQ(clock.Now() - before, c.waitedMs * Ms);
        ExpectWire(Sent(), c.nextIsSwitch ? std::vector<TWire>{{In, 113, 255, 0, 64}, {In, 96, 0, 0, 64}}
                                          : std::vector<TWire>{{In, 98, 2, 0, 64}});
        // Once waited out, the pause is over: the request after needs no wait.
        const int64_t after = clock.Now();
        SetUSBSwitchBox(1);
        EXPECT_EQ(clock.Now() - after, c.nextIsSwitch ? 100 * Ms : 0);
    }
}

TEST_F(USBRequests, PowerOnWithoutPremultiplierKeepsTheDeviceOpen) {
    Core.PremultiplierIndex = -1;
    SetUSBPower(1);
    ExpectWire(Sent(), {{In, 96, 1, 0, 64}});
    EXPECT_TRUE(Instrument.USBDeviceOpen);
}

TEST_F(USBRequests, CloseUSBDeviceReleasesTheHandle) {
    ASSERT_EQ(Device.State().OpenHandles, 1);
    CloseUSBDevice();
    EXPECT_EQ(Device.State().OpenHandles, 0);
    EXPECT_EQ(Instrument.USBHandle, nullptr);
    EXPECT_FALSE(Instrument.USBDeviceOpen);
    CloseUSBDevice();  // a second close touches nothing
    EXPECT_EQ(Device.State().Closes, 1);
}

TEST_F(USBRequests, StringDescriptorsBecomeSingleByteText) {
    struct Case {
        const char* name;
        std::vector<uint8_t> reply;
        int result;
        int32_t size;
        int32_t expected;
        std::string text;
    } cases[] = {
        {"plain", {8, 3, 'Q', 0, 'U', 0, 'I', 0}, fakeusb::TReply::Auto, 256, 3, "QUI"},
        {"wide character", {6, 3, 'A', 0, 0x3A, 0x04}, fakeusb::TReply::Auto, 256, 2, "A?"},
        {"cut to size - 1", {8, 3, 'Q', 0, 'U', 0, 'I', 0}, fakeusb::TReply::Auto, 3, 2, "QU"},
        {"own length bounds the text", {4, 3, 'Q', 0, 'U', 0, 'I', 0}, fakeusb::TReply::Auto, 256, 1, "Q"},
        {"byte count bounds the text", {8, 3, 'Q', 0, 'U', 0, 'I', 0}, 4, 256, 1, "Q"},
        {"other descriptor type", {8, 2, 'Q', 0, 'U', 0, 'I', 0}, fakeusb::TReply::Auto, 256, 0, ""},
        {"error", {}, -EPIPE, 256, -EPIPE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sent().clear();
        Device.Queue(6, c.reply, c.result);
        char buf[256];
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(GetUSBStringAscii(Instrument.USBHandle, 2, 1033, c.size, buf), c.expected);
        if (c.expected > 0) {
            EXPECT_EQ(std::string(buf), c.text);
        }
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(Sent()[0].RequestType, 0x80);
        EXPECT_EQ(Sent()[0].Value, 0x302);
        EXPECT_EQ(Sent()[0].Index, 1033);
        EXPECT_EQ(Sent()[0].Size, 256);
        EXPECT_EQ(Sent()[0].Timeout, 1000);
    }
    EXPECT_TRUE(Instrument.USBDeviceOpen);
}
