/*
 * Checks the arithmetic and the USB traffic of the signal generator. The formula tests turn
 * frequencies, slider positions and levels into device codes and captions, partly from arguments
 * and partly from the shared Sweep and Instrument state. The fixture tests drive the USB hardware
 * layer against a fake device that logs its transfers, so their expectations are request and value
 * pairs in sending order. SendModulationChanges sends only what differs from the last tick, so the
 * fixture invalidates that cache first, and a test drains the log with Take before looking at the
 * next step.
 */
#include "measure/SignalGenerator.h"

#include "core/DdsHardware.h"
#include "core/InstrumentLevels.h"
#include "instrument/USBDDSHardware.h"
#include "instrument/USBMaintenance.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/MeasureViews.h"

#include <gtest/gtest.h>

using namespace quib;
using quib::test::Answer;
using quib::test::TFakeUSBDevice;

// The prescaler is 366 / f, rounded and held between the floor of the mode and 254. The word is
// 65536 * f * prescaler / 187500, so 20 Hz gives 18 and then 125.8, rounded to 126.
TEST(SignalGeneratorFormulas, ModulationPrescalerAndFrequencyWord) {
    struct Case {
        int32_t mode;
        double f;
        int32_t prescaler;
        int32_t word;
    } cases[] = {
        {1, 0, 254, 0},      // no frequency: the slowest timer
        {1, 500, 10, 1748},  // 0.73 raised to the AM floor; 65536 * 500 / 18750
        {2, 500, 12, 2097},  // the FM floor is 12
        {3, 1, 254, 89},     // 366 capped
        {1, 20, 18, 126},    // 18.3 rounded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.f));
        EXPECT_EQ(ComputeModPrescaler(c.mode, c.f), c.prescaler);
        // The function also leaves its result in the shared state, not just in the return value.
        EXPECT_EQ(Sweep.ModPrescaler, c.prescaler);
        EXPECT_EQ(ModulationFrequencyWord(c.f, c.prescaler), c.word);
    }
}

TEST(SignalGeneratorFormulas, AMDepthAndTheDegrees) {
    Sweep.ModAMi = 100;
    UpdateAMDepth();
    EXPECT_DOUBLE_EQ(Sweep.AMDepth, 100);
    // Both values fit 200 * m / (100 + m): 100 stays 100, and 50 gives 10000 / 150 = 66.67.
    Sweep.ModAMi = 50;
    UpdateAMDepth();
    EXPECT_NEAR(Sweep.AMDepth, 66.67, 0.005);

    EXPECT_EQ(AMDegreeWord(true, 100, 16383), 64 * 65536);
    // The degree scales with depth and level: 4194304 * 2/3 * 8192 / 16383 = 1398186.7, rounded
    // up. The unrounded depth goes in; 66.67 would give a different word.
    EXPECT_EQ(AMDegreeWord(true, Sweep.AMDepth, 8192), 1398187);
    EXPECT_EQ(AMDegreeWord(false, 100, 16383), 0);
    EXPECT_EQ(FMDegreeWord(true, 3, 360e6), 282);
    EXPECT_EQ(FMDegreeWord(false, 3, 360e6), 0);
    EXPECT_EQ(FMDegreeWord(true, 3, 0), 0) << "without a clock there is no degree to send";
}

// The slider is logarithmic: its middle yields 256, the geometric mean of the end codes 32767 and
// 2. The rate shown is 9375 / code, so a larger code means slower pulses.
TEST(SignalGeneratorFormulas, PulseSliders) {
    struct Case {
        int position;
        int32_t code;
        const char* text;
    } cases[] = {
        {0, 32767, "Pulse Rate =     0.29 Hz"},
        {15000, 256, "Pulse Rate =    36.62 Hz"},
        {30000, 2, "Pulse Rate =  4687.50 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(PulseRateCodeAt(c.position, PulseRateSliderMax), c.code);
        EXPECT_EQ(PulseRateText(c.code), c.text);
    }
    // The duty code counts in units of the rate code, so equal codes mean 100 %.
    EXPECT_EQ(DutyCycleText(128, 256), "Duty Cycle =   50.00 %");
    EXPECT_EQ(DutyCycleText(1, 3), "Duty Cycle =   33.33 %");
    EXPECT_EQ(DutyCycleText(2, 2), "Duty Cycle =  100.00 %");
}

TEST(SignalGeneratorFormulas, LowPhaseLevel) {
    struct Case {
        int position;
        int32_t code;
    } cases[] = {{348, 0}, {350, 0}, {351, 52}, {790, 8210}, {850, 16383}};
    // Above position 350 each step is 0.1 dB below full scale at 850, and the code is truncated:
    // 790 is 6 dB down, 16383 * 0.5012 = 8210.9, giving 8210. Position 350 and below switch the
    // low phase off with code 0.
    for (const Case& c : cases) EXPECT_EQ(LowLevelCodeAt(c.position), c.code) << c.position;
    Instrument.ShowAttenuation = true;
    EXPECT_EQ(LowLevelText(0), "Low Att.  = infinite");
    // 20 * log10(16383 / 52) is 49.97, shown as 50.
    EXPECT_EQ(LowLevelText(52), "Low Att.  = 50 dB");
    Instrument.ShowAttenuation = false;
    // Without attenuation display the text is relative to the maximum power, which the full code
    // 16383 reaches exactly.
    Instrument.MaxTX_Power = -17;
    EXPECT_EQ(LowLevelText(16383), "Low Level = -17 dBm");
}

TEST(SignalGeneratorFormulas, FrequencyStepsAndMemoryCaptions) {
    struct Case {
        double edit, unit, delta;
        bool taken;
        double result;
    } cases[] = {
        {5, 1e3, -1e4, false, 0},  // 5 kHz - 10 kHz: below 0, ignored
        {5, 1e3, 1e4, true, 15e3},
        {1, 1e6, 1e6, true, 2e6},  // "+M" at 1 MHz
        {1, 1e6, -1e6, true, 0},
        {0.5, 1, -1, false, 0},
    };
    for (const Case& c : cases) {
        // The sentinel shows that a refused step leaves the output argument untouched. A step
        // landing exactly on 0 is still accepted.
        double result = -7;
        EXPECT_EQ(SteppedFrequency(c.edit, c.unit, c.delta, result), c.taken) << c.edit << " " << c.delta;
        EXPECT_EQ(result, c.taken ? c.result : -7);
    }
    EXPECT_EQ(FrequencyMemoryCaption(3, 10.7e6), "3: 10.7 MHz");
    EXPECT_EQ(FrequencyMemoryCaption(9, 1234.5), "9: 0.0012345 MHz");
    // A frequency of 0 marks an empty memory, whose caption is only its number.
    EXPECT_EQ(FrequencyMemoryCaption(1, 0), "1");
}

// Storing takes the current SigGenFreq or SigGenAmp from the shared state. A recall reports by its
// return value whether the slot held something usable, and callers must check it, because a failed
// recall does not write the output.
TEST(SignalGeneratorMemories, EmptyMemoriesRecallNothing) {
    double f = -1;
    EXPECT_FALSE(SigGenFrequencyMemory(4, f));
    Sweep.SigGenFreq = 7e6;
    StoreSigGenFrequencyMemory(4);
    EXPECT_TRUE(SigGenFrequencyMemory(4, f));
    EXPECT_EQ(f, 7e6);
    // A slot number out of range is refused like an empty slot.
    EXPECT_FALSE(SigGenFrequencyMemory(10, f));

    int32_t code = -5;
    EXPECT_FALSE(SigGenLevelMemory(2, code));
    Sweep.SigGenLevelMemories[3] = 99999;  // not a level code
    EXPECT_FALSE(SigGenLevelMemory(3, code));
    EXPECT_EQ(code, -5);
    Sweep.SigGenAmp = 52;
    StoreSigGenLevelMemory(2);
    EXPECT_TRUE(SigGenLevelMemory(2, code));
    EXPECT_EQ(code, 52);
}

namespace {

// Supplies a running AM output at 10 MHz with half-scale level on an open fake analyzer. Each test
// then changes just the settings it is about.
class SignalGeneratorModulation : public ::testing::Test {
protected:
    void SetUp() override {
        Device.Open();
        // The stop request 145 needs a canned answer, since the stop handler below counts a
        // negative result as failure.
        Device.State().Fixed[145] = Answer({115});
        SetDDSHardware(&USBDDSHardware());
        App.StartingUp = false;
        Instrument.ModulationAvailable = true;
        Sweep.ModMode = 1;
        Sweep.SigGenFreq = 10e6;
        Sweep.SigGenAmp = 8192;
        Core.EffectiveClock = 360e6;
        Sweep.PulseRateCode = 256;
        Sweep.PulseDutyCode = 128;
        // Without this, the first tick could take values left by an earlier test as already sent
        // and skip them.
        InvalidateModulationCache();
        // The main window's stop: the stop request, answered by the analyzer.
        Panel.OnStop = [](int32_t mode) { return WaitUSBModulationStopped(mode) >= 0; };
    }
    // The hardware pointer is global, so it is cleared before the next test can use it.
    void TearDown() override { SetDDSHardware(nullptr); }
    // Returns the transfers since the previous call and empties the log, so consecutive calls see
    // separate steps. Only request and value are kept.
    std::vector<std::pair<int, int>> Take() {
        std::vector<std::pair<int, int>> sent;
        for (const auto& t : Device.Fake->Transfers) sent.push_back({t.Request, t.Value});
        Device.Fake->Transfers.clear();
        return sent;
    }
    static bool Has(const std::vector<std::pair<int, int>>& sent, int request, int value) {
        return std::find(sent.begin(), sent.end(), std::make_pair(request, value)) != sent.end();
    }
    TFakeUSBDevice Device;
    test::TRecordingSignalGeneratorView Panel;
};

}  // namespace

TEST_F(SignalGeneratorModulation, TickIsDueOnlyForARunningModulatedOutput) {
    EXPECT_TRUE(ModulationTickDue(true));
    EXPECT_FALSE(ModulationTickDue(false));
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"starting up", [] { App.StartingUp = true; }},
        {"no modulation", [] { Sweep.ModMode = 0; }},
        {"not offered", [] { Instrument.ModulationAvailable = false; }},
        {"not open", [] { Instrument.USBDeviceOpen = false; }},
        {"control mode -3", [] { App.ControlMode = -3; }},
    };
    for (const Case& c : cases) {
        // Restores the running state before each case, so that one change alone has to make the
        // tick not due.
        SetUp();
        c.change();
        EXPECT_FALSE(ModulationTickDue(true)) << c.what;
    }
}

TEST_F(SignalGeneratorModulation, FirstTickSendsEverythingThenOnlyChanges) {
    ASSERT_TRUE(SendModulationChanges(Panel));
    auto sent = Take();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().first, 145) << "the running modulation stops first";
    EXPECT_EQ(sent.back(), std::make_pair(144, 10)) << "and starts again with the AM prescaler";
    EXPECT_TRUE(Has(sent, 76, 0)) << "the carrier";
    EXPECT_TRUE(Has(sent, 146, 1748));
    EXPECT_TRUE(Has(sent, 147, 8192));
    EXPECT_TRUE(Has(sent, 88, 8192));
    // 2097280 is 32 * 65536 + 128, from 4194304 * 8192 / 16383 at full depth.
    EXPECT_TRUE(Has(sent, 148, 128));  // the low half of the AM degree 2097280
    EXPECT_TRUE(Has(sent, 149, 0)) << "no FM degree while AM runs";
    EXPECT_TRUE(Has(sent, 156, 256));
    EXPECT_TRUE(Has(sent, 157, 128));
    EXPECT_TRUE(Has(sent, 158, 0));
    EXPECT_EQ(Panel.Stops, 1);

    // Nothing changed: nothing is sent, the modulation runs on.
    ASSERT_TRUE(SendModulationChanges(Panel));
    EXPECT_TRUE(Take().empty());
    // The count stays at 1 because an unchanged tick must not even interrupt the modulation.
    EXPECT_EQ(Panel.Stops, 1);

    // Only the low phase changed: stop, the new low level, start.
    Sweep.ModPN_Low = 52;
    ASSERT_TRUE(SendModulationChanges(Panel));
    // Requests 102, 158 and 144 belong to the start sequence and go out again although their
    // values are unchanged; the other settings are not repeated.
    EXPECT_EQ(Take(), (std::vector<std::pair<int, int>>{{145, 0}, {159, 52}, {102, 0}, {158, 0}, {144, 10}}));
}

TEST_F(SignalGeneratorModulation, PulsedCarrierWithTheMonitorAtFullDutyCycle) {
    ASSERT_TRUE(SendModulationChanges(Panel));
    Take();
    Sweep.ModMode = 3;
    Sweep.ModPDMon = true;
    // Duty code equal to rate code is the full duty cycle, here 256 of 256.
    Sweep.PulseDutyCode = Sweep.PulseRateCode;
    ASSERT_TRUE(SendModulationChanges(Panel));
    const auto sent = Take();
    // Guards the iterator arithmetic below, which would run before the beginning of a shorter
    // list.
    ASSERT_GE(sent.size(), 3u);
    const std::vector<std::pair<int, int>> start(sent.end() - 3, sent.end());
    // The start sequence depends on the mode: AM sent 0, 0 and prescaler 10 in these places, at
    // the same modulation frequency.
    EXPECT_EQ(start, (std::vector<std::pair<int, int>>{{102, 4}, {158, 5}, {144, 20}}));
    EXPECT_TRUE(Has(sent, 157, 256));
}

TEST_F(SignalGeneratorModulation, AFailedStopSendsNothingMore) {
    // This handler replaces the one that sends request 145, so the log stays completely empty if
    // nothing follows the failure.
    Panel.OnStop = [](int32_t) { return false; };
    EXPECT_FALSE(SendModulationChanges(Panel));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Panel.Stops, 1);
}

TEST_F(SignalGeneratorModulation, CarrierIsProgrammedOnlyWithoutModulation) {
    Sweep.ModMode = 0;
    Core.DebugLevel = 1;
    Core.DDS1Mult = 9;
    Core.DDS2Mult = 10;
    Core.Premultiplier = 3;
    // The last argument asks for the second oscillator: with true it runs at the carrier plus the
    // intermediate frequency and full amplitude, with false both its values are 0. The returned
    // status lists the multipliers at debug level 1.
    const std::string status = ProgramSigGenFrequency(12e6, true, true);
    EXPECT_EQ(status, "M1=9  M2=10  P=3");
    EXPECT_EQ(Sweep.SigGenFreq, 12e6);
    EXPECT_EQ(Sweep.SigGenFreqLO, 12e6 + App.IFFrequency);
    EXPECT_EQ(Sweep.SigGenLOAmp, 16383);
    auto sent = Take();
    EXPECT_TRUE(Has(sent, 4, 10 + 256 * 9)) << "both DDS with their multipliers";

    Sweep.ModMode = 2;  // the timer sends the carrier then
    ProgramSigGenFrequency(13e6, true, false);
    EXPECT_EQ(Sweep.SigGenFreq, 13e6);
    EXPECT_EQ(Sweep.SigGenFreqLO, 0);
    EXPECT_EQ(Sweep.SigGenLOAmp, 0);
    // The new frequency is still stored in the shared state, where the next modulation tick finds
    // it.
    EXPECT_TRUE(Take().empty());
}

TEST_F(SignalGeneratorModulation, LevelGoesOutOnlyForAnUnmodulatedOutput) {
    struct Case {
        int32_t mode;
        bool outputOn, sweeping, sent;
    } cases[] = {
        {0, true, false, true},
        {1, true, false, false},  // the timer sends it
        {0, false, false, false},
        {0, true, true, false},
    };
    for (const Case& c : cases) {
        Sweep.ModMode = c.mode;
        ApplySigGenLevel(1000, c.outputOn, c.sweeping);
        // The level is remembered in each case, sent or not, so a later output start uses it.
        EXPECT_EQ(Sweep.SigGenAmp, 1000);
        EXPECT_EQ(Take().size(), c.sent ? 1u : 0u) << c.mode << c.outputOn << c.sweeping;
    }
}

// Port 1 takes the reverse and transmission bits, port 0 the forward and reflection bits. The
// values for 152 and 154 come from ModStack and ModDelay and are the same for both ports.
TEST_F(SignalGeneratorModulation, OutputPreparationFollowsPortAndSwitch) {
    App.ControlMode = 2;
    Sweep.SigGenPort = 1;
    Sweep.ModStack = -75;
    Sweep.ModDelay = 200;
    PrepareSigGenOutput(true);
    EXPECT_EQ(Take(), (std::vector<std::pair<int, int>>{{98, App.ReverseSwitchBit},
                                                         {97, Sweep.TransmissionSwitchBit},
                                                         {152, 2069},
                                                         {154, 200}}));
    Sweep.SigGenPort = 0;
    PrepareSigGenOutput(false);
    EXPECT_EQ(Take(), (std::vector<std::pair<int, int>>{{98, App.ForwardSwitchBit},
                                                         {97, Sweep.ReflectionSwitchBit},
                                                         {152, 2069},
                                                         {154, 200}}));
}
