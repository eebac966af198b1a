#include "core/InstrumentLevels.h"

#include "FakeDdsHardware.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quib;

namespace {

// The program state starts from its defaults in every test (shared test main).
class InstrumentLevels : public ::testing::Test {};

TEST_F(InstrumentLevels, MaxDataPointsPerInstrumentKind) {
    struct Case { int32_t type, expected; } cases[] = {
        {-999, 1048576}, {-2, 1048576}, {-1, 8192}, {0, 65000}, {3, 65000}, {999, 65000},
    };
    for (const auto& c : cases) {
        App.InstrumentType = c.type;
        EXPECT_EQ(GetMaxDataPoints(), c.expected) << c.type;
    }
}

TEST_F(InstrumentLevels, DirectionCapabilitiesPerInstrumentKind) {
    // What each kind's flags mean for measuring one direction only and for switching itself.
    struct Case {
        const char* what;
        int32_t type;
        std::function<void()> flags;
        bool forwardOnly, autoTestSet;
    } cases[] = {
        {"built-in, no test set", 3, [] {}, true, false},
        {"built-in, manual test set", 2, [] { App.TestSetAvailable = true; }, false, false},
        {"built-in, automatic test set", 0, [] { App.TestSetAvailable = App.TestSetAuto = true; }, false, true},
        {"built-in, auto flag alone", 3, [] { App.TestSetAuto = true; }, true, false},
        {"QF6T, no test box", -1, [] { Instrument.QF6TTestBoxAuto = true; }, true, false},
        {"QF6T, test box", -1, [] { Instrument.QF6TTestbox = true; }, false, false},
        {"QF6T, automatic test box", -1,
         [] { Instrument.QF6TTestbox = Instrument.QF6TTestBoxAuto = true; }, false, true},
        {"QF6T, RF-IV test box", -1,
         [] { Instrument.QF6TTestbox = Instrument.QF6TTestBoxAuto = Instrument.QF6TRFIVMode = true; }, true, true},
        {"library without test set", -2, [] { Instrument.DLLTestSetAuto = true; }, true, false},
        {"library with test set", -5, [] { Instrument.DLLTestSetAvailable = true; }, false, false},
        {"library switching itself", -999,
         [] { Instrument.DLLTestSetAvailable = Instrument.DLLTestSetAuto = true; }, false, true},
        {"unknown kind", 1000, [] { App.TestSetAvailable = App.TestSetAuto = true; }, false, false},
        {"unknown library kind", -1000,
         [] { Instrument.DLLTestSetAvailable = Instrument.DLLTestSetAuto = true; }, false, false},
    };
    for (const auto& c : cases) {
        App.Reset();
        Instrument.Reset();
        App.InstrumentType = c.type;
        c.flags();
        EXPECT_EQ(IsForwardOnly(), c.forwardOnly) << c.what;
        EXPECT_EQ(HasAutoTestSet(), c.autoTestSet) << c.what;
    }
}

TEST_F(InstrumentLevels, LevelOfACodeInTenthsOfDecibels) {
    auto tenths = [](double x) { return x > 0 ? 10 * (20 * std::log10(x) + 85) : 0.0; };
    struct Case { int32_t code, expected; } cases[] = {
        {16383, 850},  // full scale: 0 dB + 85 dB
        {0, 4},        // the mean of 0 and 7.1, the value of code 1
        {1, 37},
        {8192, 790},
        {20000, 859},  // beyond full scale only the upper code is capped at 16383
        {2147483647, 1362},  // the largest code a settings file can hold: no overflow
        {-5, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(AttCodeToLevel(c.code), c.expected) << c.code;
    EXPECT_EQ(AttCodeToLevel(100), std::lround((tenths(100 / 16383.0) + tenths(101 / 16383.0)) / 2));
}

TEST_F(InstrumentLevels, AttenuationTexts) {
    struct Case { int32_t code; bool label; double offset, res; const char* expected; } cases[] = {
        {0, true, 0, 10, "Attenuation = infinite"},
        {0, false, -17, 10, "infinite"},
        {8192, false, 0, 10, "6 dB"},          // 6.0206 to tenths
        {16383, true, 0, 10, "Attenuation = 0 dB"},
        {1, false, 0, 10, "84.3 dB"},
        {-16383, false, -17, 10, "-17 dB"},     // output level at full scale
        {-8192, false, -17, 10, "-23 dB"},
        {-8192, false, -17, 1000, "-23.02 dB"},
        {4096, false, 0, 1000, "12.041 dB"},
        {-2147483647 - 1, false, 0, 10, "102.4 dB"},  // the smallest code: its magnitude fits
    };
    for (const auto& c : cases) {
        Sweep.SigGenAmpRes = c.res;
        EXPECT_EQ(FormatAttenuation(c.code, c.label, c.offset), c.expected) << c.code;
    }
}

TEST_F(InstrumentLevels, TransmitLevelLabels) {
    App.PowerLevelsAvailable = true;
    Core.DDS2Amp = 8192;
    Core.DDS1Amp = 16383;
    Sweep.SigGenAmp = 4096;
    TTXLevelLabels l = BuildTXLevelLabels(false);
    EXPECT_TRUE(l.TXLabelVisible);
    EXPECT_FALSE(l.QF6TLabelVisible);
    EXPECT_FALSE(l.QF6TFamily);
    EXPECT_EQ(l.TXCaption, "TX Att.  = 6 dB");
    EXPECT_EQ(l.TXHint, "LO Atten. = 0 dB");
    EXPECT_EQ(l.SigGenLevelCaption, "TX Att.  = 12 dB");
    EXPECT_EQ(l.SigGenCodeCaption, "Level = 1000");

    Instrument.ShowAttenuation = false;
    Instrument.MaxTX_Power = -17;
    Sweep.SigGenAmp = 255;
    l = BuildTXLevelLabels(false);
    EXPECT_EQ(l.TXCaption, "TX Level = -23 dBm");
    EXPECT_EQ(l.SigGenLevelCaption, "TX Level = -53.2 dBm");
    EXPECT_EQ(l.SigGenCodeCaption, "Level = 00FF");

    struct Case { bool levels, show, sigGen, visible; } cases[] = {
        {true, true, false, true}, {false, true, false, false}, {true, false, false, false}, {true, true, true, false},
    };
    for (const auto& c : cases) {
        App.PowerLevelsAvailable = c.levels;
        Instrument.ShowLevel = c.show;
        EXPECT_EQ(BuildTXLevelLabels(c.sigGen).TXLabelVisible, c.visible);
    }
}

TEST_F(InstrumentLevels, QF6TAttenuatorLabel) {
    App.InstrumentType = -1;
    struct Case { int32_t atten, interface; bool visible; const char* caption; } cases[] = {
        {3, 1, true, "TX Att. = 30 dB"}, {0, 2, true, "TX Att. = 0 dB"}, {3, 0, false, "TX Att. = 30 dB"},
        {-1, 1, false, "TX Att. = -10 dB"},
        {2147483647, 1, true, "TX Att. = 21474836470 dB"},  // a damaged setting: no overflow
    };
    for (const auto& c : cases) {
        Instrument.QF6TAtten = c.atten;
        Instrument.QF6TInterface = c.interface;
        const TTXLevelLabels l = BuildTXLevelLabels(false);
        EXPECT_TRUE(l.QF6TFamily);
        EXPECT_EQ(l.QF6TLabelVisible, c.visible) << c.atten << "/" << c.interface;
        EXPECT_EQ(l.QF6TCaption, c.caption);
        EXPECT_EQ(l.TXCaption, "");
    }
}

TEST_F(InstrumentLevels, AMDepthFromTheModulationIndex) {
    struct Case { double index, depth; } cases[] = {{100, 100}, {50, 100.0 / 1.5}, {0, 0}, {300, 150}};
    for (const auto& c : cases) {
        Sweep.ModAMi = c.index;
        UpdateAMDepth();
        EXPECT_DOUBLE_EQ(Sweep.AMDepth, c.depth) << c.index;
    }
    Sweep.ModAMi = -100;  // x = -1: no depth can be formed, the last one stays
    UpdateAMDepth();
    EXPECT_DOUBLE_EQ(Sweep.AMDepth, 150);
}

TEST_F(InstrumentLevels, TemperatureTextOfAnOpenModelThree) {
    TFakeDDSHardwareScope hw;
    Instrument.USBDeviceOpen = true;
    Instrument.TemperatureOffset = 0.5;
    struct Case { double temperature; const char* expected; } values[] = {
        {23.46, "23.5"}, {20, "20"}, {-4.25, "-4.2"},
    };
    for (const auto& v : values) {
        hw.Fake.Temperature = v.temperature;
        EXPECT_EQ(GetTemperatureText(), v.expected);
    }
    struct Off { const char* what; std::function<void()> change; } offs[] = {
        {"model 2", [] { App.InstrumentType = 2; }},
        {"closed", [] { Instrument.USBDeviceOpen = false; }},
        {"no offset", [] { Instrument.TemperatureOffset = -1e99; }},
        {"no device layer", [] { SetDDSHardware(nullptr); }},
    };
    for (const auto& o : offs) {
        App.InstrumentType = 3;
        Instrument.USBDeviceOpen = true;
        Instrument.TemperatureOffset = 0.5;
        SetDDSHardware(&hw.Fake);
        o.change();
        EXPECT_EQ(GetTemperatureText(), "") << o.what;
    }
}

}  // namespace
