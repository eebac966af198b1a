#include "core/FrequencyPlan.h"

#include "FakeDdsHardware.h"
#include "state/AppState.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "platform/ParallelPort.h"
#include "platform/ParallelPortFake.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace quib;

namespace {

class FrequencyPlan : public ::testing::Test {
protected:
    // The program state starts from its defaults in every test (shared test main).
    void TearDown() override { DetachParallelPorts(); }
};

TEST_F(FrequencyPlan, ResetGivesTheIdentityPlanAndKeepsTheDerivedValues) {
    Core.FrequencyPlan = {2, 3, 4, 5, 6, 7, 8, 9};
    ResetFrequencyPlan();
    EXPECT_EQ(Core.FrequencyPlan, (std::array<double, 8>{1, 0, 1, 1, 0, 0, 8, 9}));
    EXPECT_DOUBLE_EQ(CalcLOFrequency(10e6, 1e3), 10.001e6);
    EXPECT_DOUBLE_EQ(CalcRFFrequency(10e6, 1e3), 10e6);
}

TEST_F(FrequencyPlan, IntermediateFrequencyTakesOffsetAndInjectionSide) {
    App.IFFrequency = 1000;
    App.IFOffset = 2.5;
    Core.LOInjection = -1;
    EXPECT_DOUBLE_EQ(GetIFFrequency(), -1002.5);
}

TEST_F(FrequencyPlan, UpdateBuildsThePlanOfEachOperationMode) {
    const std::array<double, 8> offset{2, 100, -1, 3, 50, 0.5, 0, 0};
    const std::array<double, 8> before{7, 7, 7, 7, 7, 7, 7, 7};
    struct Case { int mode, subMode, ofsSweep; std::array<double, 6> expected; } cases[] = {
        {0, 0, 0, {1, 0, 1, 1, 0, 0}},
        {0, 0, 1, {2, 100, -1, 3, 50, 0.5}},
        {1, 0, 1, {2, 100, -1, 3, 50, 0.5}},
        {2, 0, 0, {1, 0, 1, 1, 0, 0}},
        {4, 0, 1, {2, 100, -1, 3, 50, 0.5}},
        {3, 0, 1, {1, 0, 0, 1, 1e6, -1}},        // receiver at F: LO = F, RF = F + offset - IF
        {3, 1, 0, {1, -1e6, 1, 1, 0, 0}},        // transmitter at F
        {3, 2, 0, {2, 100, -1, 3, 50, 0.5}},     // custom scheme
        {3, 5, 0, {7, 7, 7, 7, 7, 7}},           // unknown sub-mode keeps the plan
        {5, 0, 1, {7, 7, 7, 7, 7, 7}},           // unknown mode keeps the plan
    };
    App.IFFrequency = 1000;
    Core.DDS2Clock = 100e6;
    Sweep.SA_F_Offset = 1e6;
    Core.OffsetPlan = offset;
    for (const auto& c : cases) {
        Core.FrequencyPlan = before;
        App.OperationMode = c.mode;
        App.SASubMode = c.subMode;
        Sweep.OfsSweepMode = c.ofsSweep;
        UpdateFrequencyPlan();
        const auto& p = Core.FrequencyPlan;
        for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(p[i], c.expected[i]) << c.mode << "/" << c.subMode << " p" << i;
        const double p6 = c.expected[0] / c.expected[3];
        EXPECT_DOUBLE_EQ(p[6], p6);
        const double offsetHz = 1000 * (c.expected[2] - p6 * c.expected[5]) + (c.expected[1] - p6 * c.expected[4]);
        EXPECT_NEAR(p[7], offsetHz / 100e6 * 4294967296.0, 1e-6) << c.mode << "/" << c.subMode;
    }
}

TEST_F(FrequencyPlan, SpectrumAnalyzerReceiverModeFrequencies) {
    App.OperationMode = 3;
    App.SASubMode = 0;
    Sweep.SA_F_Offset = 1e6;
    UpdateFrequencyPlan();
    EXPECT_DOUBLE_EQ(CalcLOFrequency(10e6, 1e3), 10e6);
    EXPECT_DOUBLE_EQ(CalcRFFrequency(10e6, 1e3), 10.999e6);
}

TEST_F(FrequencyPlan, DegeneratePlansKeepRatioAndOffsetWord) {
    // An offset plan without RF term, copied whole: its own ratio and word stay in force.
    App.OperationMode = 0;
    Sweep.OfsSweepMode = 1;
    App.IFFrequency = 1000;
    Core.OffsetPlan = {1, 0, 1, 0, 0, 0, 0.25, 123};
    UpdateFrequencyPlan();
    EXPECT_DOUBLE_EQ(Core.FrequencyPlan[6], 0.25);
    EXPECT_DOUBLE_EQ(Core.FrequencyPlan[7], (1000 * 1 + 0) / 35.9e6 * 4294967296.0);
    // No RF clock: the offset word stays what it was.
    Core.OffsetPlan = {0, 0, 1, 0, 0, 0, 0.5, 77};  // 0 / 0 as well
    Core.DDS2Clock = 0;
    UpdateFrequencyPlan();
    EXPECT_DOUBLE_EQ(Core.FrequencyPlan[6], 0.5);
    EXPECT_DOUBLE_EQ(Core.FrequencyPlan[7], 77);
}

TEST_F(FrequencyPlan, SliderToTimePerPointByInterface) {
    struct Case { int controlMode, pos; double expected; } cases[] = {
        {0, 100, 5},               // 0.99 * 4 + 1 rounded
        {1, 0, 1},
        {0, 150, 8},               // t = 7: 7.93
        {0, 400, 100},
        {0, -20, 1},               // clamped to 0
        {2, 100, 125 * 5 / 187.5}, // 1.51 * 4 - 1 = 5.04 -> 5 counts of prescaler 125
        {2, 0, 30 / 187.5},        // count -1: the instrument's smallest prescaler
        {2, 2, 30 / 187.5},        // t = 0.08: -0.88 rounds to -1
        {2, 1, 30 / 187.5},
        {2, 20, 63 / 187.5},       // t = 0.8: 0.208 rounds to 0, prescaler 63
        {2, 25, 125 / 187.5},      // t = 1: 0.51 rounds to 1
        {2, 400, 150 * 125 / 187.5},
        {2, 9999, 150 * 125 / 187.5},
        {7, 250, 25},              // no interface: the plain time
    };
    for (const auto& c : cases) {
        App.ControlMode = c.controlMode;
        EXPECT_DOUBLE_EQ(SliderToTimePerPoint(c.pos), c.expected) << c.controlMode << " " << c.pos;
    }
    Instrument.USBMinTimerMult = 63;
    App.ControlMode = 2;
    EXPECT_DOUBLE_EQ(SliderToTimePerPoint(0), 63 / 187.5);
}

TEST_F(FrequencyPlan, TimePerPointToSliderRoundTrips) {
    for (int mode : {0, 1, 2}) {
        App.ControlMode = mode;
        for (int pos = 0; pos <= 400; ++pos) {
            const double t = SliderToTimePerPoint(pos);
            const int back = TimePerPointToSlider(t);
            EXPECT_LE(back, pos) << mode;
            EXPECT_DOUBLE_EQ(SliderToTimePerPoint(back), t) << mode << " " << pos;
            if (back > 0) {
                EXPECT_LT(SliderToTimePerPoint(back - 1), t) << mode << " " << pos;
            }
        }
        EXPECT_EQ(TimePerPointToSlider(1e9), 400);
        EXPECT_EQ(TimePerPointToSlider(-1), 0);
    }
    App.ControlMode = 0;
    EXPECT_EQ(TimePerPointToSlider(5), 89);  // t = 3.56 ms: 4.52 rounds to 5
}

TEST_F(FrequencyPlan, PremultiplierIndexOfTheSelectableEntries) {
    struct Case { double p; int32_t expected; } cases[] = {
        {2, 0}, {3, 1}, {5.3125, 5}, {8, 8}, {1, -1}, {7, -1}, {0, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(FindPremultiplierIndex(c.p), c.expected) << c.p;
    Core.PremultiplierTable[4] = 3;  // the last equal entry wins
    EXPECT_EQ(FindPremultiplierIndex(3), 4);
}

TEST_F(FrequencyPlan, USBDDSRequestBytes) {
    Core.DDS2Clock = 10e6;
    Core.Premultiplier = 3;
    // LO: 67.5 MHz of 9 * 30 MHz is a quarter turn; RF: 30 MHz of 10 * 30 MHz is a tenth.
    const TUSBDDSRequest r = BuildUSBDDSRequest(10, 9, 67.5e6, 30e6);
    EXPECT_EQ(r.Words, (std::array<uint8_t, 8>{0x00, 0x00, 0x00, 0x40, 0x9A, 0x99, 0x99, 0x19}));
    EXPECT_EQ(r.Multipliers, 0x090A);
    EXPECT_DOUBLE_EQ(r.EffectiveRFClock, 300e6);

    // Ties go to the even word; negative frequencies give the magnitude; nothing faults.
    Core.DDS2Clock = 4294967296.0;
    Core.Premultiplier = 1;
    EXPECT_EQ(BuildUSBDDSRequest(1, 1, 2.5, 3.5).Words, (std::array<uint8_t, 8>{2, 0, 0, 0, 4, 0, 0, 0}));
    EXPECT_EQ(BuildUSBDDSRequest(1, 1, -7, 5e12).Words,
              (std::array<uint8_t, 8>{7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(BuildUSBDDSRequest(0, 0, 1e6, 0).Words, (std::array<uint8_t, 8>{}));
}

class FrequencyPlanUSB : public FrequencyPlan {
protected:
    void SetUp() override {
        FrequencyPlan::SetUp();
        App.ControlMode = 2;
        Core.DDS2Clock = 10e6;
        Core.DDS1Mult = 9;
        Core.DDS2Mult = 10;
        Core.DDS1Freq = 67.5e6;
        Core.DDS2Freq = 30e6;
        Core.Premultiplier = 3;
        Core.PremultiplierIndex = 1;
    }
    TFakeDDSHardwareScope Hw;
};

TEST_F(FrequencyPlanUSB, ProgramsBothWordsAndPassesTheDeviceResult) {
    EXPECT_TRUE(SetDDSFrequencies());
    ASSERT_EQ(Hw.Fake.DDSRequests.size(), 1u);
    EXPECT_EQ(Hw.Fake.DDSRequests[0].Words, (std::array<uint8_t, 8>{0x00, 0x00, 0x00, 0x40, 0x9A, 0x99, 0x99, 0x19}));
    EXPECT_TRUE(Hw.Fake.PreMults.empty());  // a fixed premultiplier is not sent here
    EXPECT_DOUBLE_EQ(Core.DDS1Output, 67.5e6);
    EXPECT_DOUBLE_EQ(Core.DDS2Output, 30e6);

    Hw.Fake.SetUSBDDSResult = false;
    Core.DDS1Off = true;
    EXPECT_FALSE(SetDDSFrequencies());
    EXPECT_DOUBLE_EQ(Core.DDS1Output, 0);
    EXPECT_EQ(Hw.Fake.DDSRequests[1].Words, (std::array<uint8_t, 8>{0, 0, 0, 0, 0x9A, 0x99, 0x99, 0x19}));

    SetDDSHardware(nullptr);
    EXPECT_FALSE(SetDDSFrequencies());  // no device layer: nothing can be programmed
}

TEST_F(FrequencyPlanUSB, AutomaticPremultiplierIsSentAndRestored) {
    Core.AutoPremultiplier = true;
    Core.PremultiplierIndex = 10;
    Core.Premultiplier = 1;
    struct Case { int kind; double p; int32_t sentIndex; double sentValue; } cases[] = {
        {0, 0, 0, 2},        // SetDDSFrequencies: entry 0 of the table
        {1, 6.25, 7, 6.25},  // SetDDSFrequenciesAt
        {1, 4.5, -1, 4.5},   // not a selectable value: index -1, nothing is sent
    };
    for (const auto& c : cases) {
        Hw.Fake.DDSRequests.clear();
        Hw.Fake.PreMults.clear();
        EXPECT_TRUE(c.kind == 0 ? SetDDSFrequencies() : SetDDSFrequenciesAt(c.p));
        ASSERT_EQ(Hw.Fake.DDSRequests.size(), 1u);
        EXPECT_DOUBLE_EQ(Hw.Fake.DDSRequests[0].EffectiveRFClock, 10 * 10e6 * c.sentValue);
        if (c.sentIndex >= 0) {
            ASSERT_EQ(Hw.Fake.PreMults.size(), 1u);
            EXPECT_EQ(Hw.Fake.PreMults[0].Index, c.sentIndex);
            EXPECT_DOUBLE_EQ(Hw.Fake.PreMults[0].Value, c.sentValue);
            EXPECT_TRUE(Hw.Fake.PreMults[0].Auto);
        } else {
            EXPECT_TRUE(Hw.Fake.PreMults.empty());
        }
        EXPECT_EQ(Core.PremultiplierIndex, 10);
        EXPECT_DOUBLE_EQ(Core.Premultiplier, 1);
    }

    // The direct form leaves the premultiplier alone.
    Hw.Fake.PreMults.clear();
    EXPECT_TRUE(SetDDSFrequenciesDirect());
    EXPECT_TRUE(Hw.Fake.PreMults.empty());
    EXPECT_DOUBLE_EQ(Hw.Fake.DDSRequests.back().EffectiveRFClock, 10 * 10e6 * 1);

    // A device error while sending the premultiplier still restores the program's values.
    Hw.Fake.PreMultThrows = true;
    EXPECT_THROW(SetDDSFrequencies(), std::runtime_error);
    EXPECT_EQ(Core.PremultiplierIndex, 10);
    EXPECT_DOUBLE_EQ(Core.Premultiplier, 1);
}

TEST_F(FrequencyPlanUSB, EffectiveClockForAPremultiplier) {
    UpdateEffectiveClock(5);  // fixed premultiplier: the current one counts, nothing is sent
    EXPECT_DOUBLE_EQ(Core.EffectiveClock, 10e6 * 3 * 10);
    EXPECT_TRUE(Hw.Fake.PreMults.empty());

    Core.AutoPremultiplier = true;
    UpdateEffectiveClock(5);
    EXPECT_DOUBLE_EQ(Core.EffectiveClock, 10e6 * 5 * 10);
    ASSERT_EQ(Hw.Fake.PreMults.size(), 1u);
    EXPECT_EQ(Hw.Fake.PreMults[0].Index, 4);
    EXPECT_EQ(Core.PremultiplierIndex, 1);
    EXPECT_DOUBLE_EQ(Core.Premultiplier, 3);
}

TEST_F(FrequencyPlanUSB, SignalGeneratorFrequenciesAndMultipliers) {
    Sweep.SigGenFreq = 144e6;
    Sweep.SigGenFreqLO = 144.01e6;
    double asked = 0;
    auto select = [&](double f) {
        asked = f;
        Core.DDS1Mult = 17;
        Core.DDS2Mult = 15;
        Core.Premultiplier = 6.25;
        Core.PremultiplierIndex = 7;
    };
    ApplySignalGeneratorFrequencies(select);
    EXPECT_DOUBLE_EQ(asked, 30e6);  // the RF frequency in force before
    EXPECT_DOUBLE_EQ(Core.DDS2Freq, 30e6);
    EXPECT_DOUBLE_EQ(Core.DDS1Freq, 144.01e6);
    EXPECT_EQ(Core.DDS1Mult, 17);
    EXPECT_EQ(Core.DDS2Mult, 15);
    EXPECT_DOUBLE_EQ(Core.Premultiplier, 3);
    EXPECT_EQ(Core.PremultiplierIndex, 1);
    EXPECT_DOUBLE_EQ(Core.EffectiveClock, 10e6 * 3 * 15);

    Core.AutoPremultiplier = true;
    ApplySignalGeneratorFrequencies(select);
    EXPECT_DOUBLE_EQ(Core.EffectiveClock, 10e6 * 3 * 15);  // the premultiplier saved at entry
    ASSERT_EQ(Hw.Fake.PreMults.size(), 1u);
    EXPECT_EQ(Hw.Fake.PreMults[0].Index, 1);
    EXPECT_DOUBLE_EQ(Core.Premultiplier, 3);
}

TEST_F(FrequencyPlanUSB, SwitchFollowsTheDetectorPosition) {
    struct Case { uint8_t reflection, transmission; int32_t reflBit, transBit; uint8_t controlByte; int32_t sent; } cases[] = {
        {16, 0, 0, 1, 16, 0},  // reflection position
        {16, 0, 0, 1, 0, 1},   // transmission position
        {16, 0, 0, 1, 0x80 | 0x20, 1},
        {0, 16, 1, 0, 16, 0},  // inverted switch: transmission sets the bit
        {0, 16, 1, 0, 0, 1},
    };
    for (const auto& c : cases) {
        Hw.Fake.SwitchRequests.clear();
        Sweep.ReflectionControlBits = c.reflection;
        Sweep.TransmissionControlBits = c.transmission;
        Sweep.ReflectionSwitchBit = c.reflBit;
        Sweep.TransmissionSwitchBit = c.transBit;
        Core.ControlByte = c.controlByte;
        SetS11S21Switch();
        EXPECT_EQ(Hw.Fake.SwitchRequests, std::vector<int32_t>{c.sent}) << int(c.controlByte);
    }
}

TEST_F(FrequencyPlanUSB, ZeroSpanFrequencyError) {
    App.StartingUp = false;
    Instrument.USBDeviceOpen = true;
    Sweep.FStart = Sweep.FStop = 1e9;
    Hw.Fake.DDSMultiplier = 10;
    Hw.Fake.PreMultIndex = 1;                 // premultiplier 3: c = 300 MHz
    Hw.Fake.DDSWord = 1431655765;             // a third of a turn
    const double expected = 1431655765.0 * 300e6 / 4294967296.0 - (1e9 - 3 * 300e6);
    EXPECT_DOUBLE_EQ(GetDDSFrequencyError(), expected);

    App.InstrumentType = 2;                   // no premultiplier on model 2: c = 100 MHz
    EXPECT_DOUBLE_EQ(GetDDSFrequencyError(), 1431655765.0 * 100e6 / 4294967296.0 - 0);

    struct Case { const char* what; std::function<void()> change; } cases[] = {
        {"model 1", [] { App.InstrumentType = 1; }},
        {"parallel port", [] { App.ControlMode = 1; }},
        {"starting", [] { App.StartingUp = true; }},
        {"closed", [] { Instrument.USBDeviceOpen = false; }},
        {"span", [] { Sweep.FStop = 2e9; }},
        {"zero", [] { Sweep.FStart = Sweep.FStop = 0; }},
        {"index beyond the table", [&] { Hw.Fake.PreMultIndex = 11; }},
        {"multiplier 0", [&] { Hw.Fake.DDSMultiplier = 0; }},
    };
    for (const auto& c : cases) {
        App.InstrumentType = 3;
        App.ControlMode = 2;
        App.StartingUp = false;
        Instrument.USBDeviceOpen = true;
        Sweep.FStart = Sweep.FStop = 1e9;
        Hw.Fake.PreMultIndex = 1;
        Hw.Fake.DDSMultiplier = 10;
        c.change();
        EXPECT_EQ(GetDDSFrequencyError(), 0) << c.what;
    }
}

class FrequencyPlanLPT : public FrequencyPlan {
protected:
    void SetUp() override {
        FrequencyPlan::SetUp();
        App.ControlMode = 0;
        Core.Premultiplier = 1;
        Core.DDS1Mult = Core.DDS2Mult = 1;
        Core.DDS1Clock = Core.DDS2Clock = 100e6;
        Core.DDS1Freq = 10e6;
        Core.DDS2Freq = 1e6;
        auto port = std::make_unique<TRecordingParallelPort>();
        Port = port.get();
        AttachParallelPort(0x378, std::move(port));
    }
    TRecordingParallelPort* Port = nullptr;
    TFakeDDSHardwareScope Hw;
};

TEST_F(FrequencyPlanLPT, ProgramsThePairByItsChipTypes) {
    struct Case { uint8_t type1, type2; size_t bytes; } cases[] = {
        {0, 0, 83},          // 40 clocks and the update pulse
        {0, 1, 83},
        {2, 2, 2 + 80 + 3},  // reset, instruction and word, update
        {0, 2, 0},           // mixed types: nothing
    };
    for (const auto& c : cases) {
        Port->Clear();
        Core.DDS1Type = c.type1;
        Core.DDS2Type = c.type2;
        EXPECT_TRUE(SetDDSFrequencies());
        EXPECT_EQ(Port->DataWrites().size(), c.bytes) << int(c.type1) << int(c.type2);
    }
    EXPECT_TRUE(Hw.Fake.DDSRequests.empty());
}

TEST_F(FrequencyPlanLPT, SwitchReloadsThePairWithTheSwitchBits) {
    Core.DDS1Type = Core.DDS2Type = 0;
    Core.ControlByte = 0x10;
    Core.ControlByteRest = 0x10;
    SetS11S21Switch();
    const auto bytes = Port->DataWrites();
    ASSERT_EQ(bytes.size(), 4u * 83);  // initialisation: four loads
    for (uint8_t b : bytes) EXPECT_EQ(b & 0xF0, 0x10);
    EXPECT_DOUBLE_EQ(Core.DDS1Output, 10e6);
    EXPECT_TRUE(Hw.Fake.SwitchRequests.empty());

    Port->Clear();
    Core.DDS1Type = Core.DDS2Type = 2;
    SetS11S21Switch();
    EXPECT_EQ(Port->DataWrites().size(), 2u + 2 * (8 + 32 + 8 + 24 + 8 + 32) + 3);
}

TEST_F(FrequencyPlan, CopyMultipliersDerivesThePremultiplierIndex) {
    const TMultipliersAy src{{0, 6, 5, 2, 9}, {0.01, 5, 7, 8, 9}, {3.925, 9, 7, 6.25, 9}, {1e99, 9, 7, 7, 9}};
    TMultipliersAy dest{{5, 5, 5, 5, 5}};
    CopyMultipliers(dest, src, 2);
    ASSERT_EQ(dest.size(), 3u);
    EXPECT_EQ(dest[0].PremultIndex, 0);
    EXPECT_EQ(dest[1].PremultIndex, 8);
    EXPECT_EQ(dest[2].PremultIndex, 7);
    EXPECT_EQ(dest[2].LOMult, 9);
    CopyMultipliers(dest, src, 10);  // more than the source holds: the source
    ASSERT_EQ(dest.size(), 4u);
    EXPECT_EQ(dest[3].PremultIndex, -1);
    CopyMultipliers(dest, src, -1);
    EXPECT_TRUE(dest.empty());
}

TEST_F(FrequencyPlan, SelectsTheStoredTableOfTheModel) {
    for (int i = 0; i < 4; ++i) Core.StoredMultipliers[i] = {{0, i + 1, i + 1, 1, 9}, {1e99, 1, 1, 1, 9}};
    struct Case { int32_t type; bool autoPremult; double premult; int table; } cases[] = {
        {1, false, 3, 0}, {2, true, 1, 0}, {3, true, 3, 2}, {3, false, 3, 1}, {3, false, 1, 3}, {0, false, 3, -1},
        {-1, false, 1, -1},
    };
    for (const auto& c : cases) {
        App.InstrumentType = c.type;
        Core.AutoPremultiplier = c.autoPremult;
        Core.Premultiplier = c.premult;
        Core.ActiveMultipliers = {{0, 99, 99, 1, 9}};
        SelectMultiplierTable();
        if (c.table < 0) {
            EXPECT_EQ(Core.ActiveMultipliers[0].LOMult, 99) << c.type;
            continue;
        }
        ASSERT_EQ(Core.ActiveMultipliers.size(), 2u);
        EXPECT_EQ(Core.ActiveMultipliers[0].LOMult, c.table + 1) << c.type;
        Core.ActiveMultipliers[0].RFMult = 42;
        StoreMultiplierTable();
        EXPECT_EQ(Core.StoredMultipliers[c.table][0].RFMult, 42);
    }
}

TEST_F(FrequencyPlan, MultiplierFileHasEveryEntryButTheClosingOne) {
    const TMultipliersAy table{{0, 6, 5, 3, 1}, {6.016667, 11, 10, 5.3125, 5}, {1e99, 20, 19, 3, 1}};
    ASSERT_TRUE(SaveMultipliersFile("QUIB3.mul", table));
    const std::string text = test::ReadFileBytes(ProgramFolder() + "QUIB3.mul");
    EXPECT_EQ(text,
              " 0.00000000000000E+0000 6 5  3.00000000000000E+0000 1\r\n"
              " 6.01666700000000E+0000 11 10  5.31250000000000E+0000 5\r\n");

    // Every number reads back as written.
    std::istringstream lines(text);
    std::string word;
    std::vector<double> numbers;
    while (lines >> word) {
        double v = 0;
        ASSERT_TRUE(TryStrToFloat(word, v)) << word;
        numbers.push_back(v);
    }
    EXPECT_EQ(numbers, (std::vector<double>{0, 6, 5, 3, 1, 6.016667, 11, 10, 5.3125, 5}));

    ASSERT_TRUE(SaveMultipliersFile("QUIB3.mul", {{1e99, 20, 19, 3, 1}}));
    EXPECT_EQ(test::ReadFileBytes(ProgramFolder() + "QUIB3.mul"), "");  // a one-entry table: an empty file
}

TEST_F(FrequencyPlan, UnwritableMultiplierFileFails) {
    EXPECT_FALSE(SaveMultipliersFile("no-such-folder/QUIB.mul", {{0, 6, 5, 3, 1}, {1e99, 6, 5, 3, 1}}));
    EXPECT_FALSE(std::ifstream(ProgramFolder() + "no-such-folder/QUIB.mul").is_open());
}

TEST_F(FrequencyPlan, FirmwareWarningBox) {
    TTestDialogs dialogs;
    dialogs.AnswerMessage("USB firmware not functional! Reflash with functional firmware!", mrOk, "WARNING");
    ShowFirmwareWarning();
}

}  // namespace
