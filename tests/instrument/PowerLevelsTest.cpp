#include "instrument/PowerLevels.h"

#include "core/InstrumentLevels.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/instrument/USBTestSupport.h"

#include <gtest/gtest.h>

using namespace quib;
using quib::test::TFakeUSBDevice;

namespace {

// The level requests (88) the instrument received: transmit and LO code of each.
std::vector<std::pair<int, int>> LevelRequests(const TFakeUSBDevice& device) {
    std::vector<std::pair<int, int>> sent;
    for (const auto& t : device.Fake->TransfersOf(88)) sent.push_back({t.Value, t.Index});
    return sent;
}

}  // namespace

TEST(PowerLevels, SliderPositionsAndCodesMeetAtTheEnds) {
    struct Case {
        int position;
        int32_t code;
        const char* codeText;
        const char* attenuation;
    } cases[] = {
        {850, 16383, "Level = 3FFF", "Attenuation = 0 dB"},
        {351, 52, "Level = 0034", "Attenuation = 50 dB"},  // 52.4 truncated: 49.97 dB
        {790, 8210, "Level = 2012", "Attenuation = 6 dB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(LevelSliderToCode(c.position), c.code);
        EXPECT_EQ(LevelCodeText(c.code), c.codeText);
        EXPECT_EQ(AttenuationText(c.code), c.attenuation);
        // Showing the window again puts the slider back where it was.
        EXPECT_EQ(AttCodeToLevel(c.code), c.position);
    }
}

TEST(PowerLevels, StepsStayInsideTheCodeRange) {
    EXPECT_EQ(StepLevelCode(16383, true), 16383);
    EXPECT_EQ(StepLevelCode(16383, false), 16382);
    EXPECT_EQ(StepLevelCode(0, false), 0);
    EXPECT_EQ(StepLevelCode(0, true), 1);
}

TEST(PowerLevels, MainWindowWheelStepsInDecibelsWithinItsLimits) {
    struct Case {
        int32_t code;
        double step;
        bool up;
        int32_t result;
    } cases[] = {
        {16383, 1, false, 14601},  // -1 dB
        {16383, 1, true, 16383},   // never above 0 dB
        {52, 1, false, 52},        // -50 dB is the floor
        {60, 1, false, 54},        // -48.7 dB on the 0.1 dB grid, one step down
        {52, 10, true, 164},       // -40 dB
        {14601, 0.1, true, 14770}, // -0.9 dB
        {0, 0.1, true, 0},         // the level of code 0 lies far below -50 dB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.up ? " up " : " down ") + std::to_string(c.step));
        EXPECT_EQ(WheelStepTXLevel(c.code, c.step, c.up), c.result);
    }
}

TEST(PowerLevels, MemoryCaptionsShowAttenuationOrOutputLevel) {
    Instrument.MaxTX_Power = -17;
    Instrument.ShowAttenuation = false;
    EXPECT_EQ(LevelMemoryCaption(1, 16383), "1: -17 dBm");
    EXPECT_EQ(LevelMemoryCaption(4, 8192), "4: -23 dBm");
    EXPECT_EQ(LevelMemoryCaption(1, -1), "1");
    Instrument.ShowAttenuation = true;
    EXPECT_EQ(LevelMemoryCaption(1, 16383), "1: 0 dB");
    EXPECT_EQ(LevelMemoryCaption(9, 0), "9: infinite");
    EXPECT_EQ(LevelMemoryCaption(2, 1000), "2: 24.3 dB");
    Sweep.SigGenAmpRes = 1000;
    EXPECT_EQ(LevelMemoryCaption(2, 1000), "2: 24.288 dB");
}

TEST(PowerLevels, ChangesAreSentUnlessASingleSweepRuns) {
    TFakeUSBDevice device;
    device.Open();
    Core.DDS1Amp = 1000;
    ApplyTXLevelCode(52, false);
    EXPECT_EQ(Core.DDS2Amp, 52);
    ApplyLOLevelCode(2000, true);  // the sweep sends the levels itself
    EXPECT_EQ(Core.DDS1Amp, 2000);
    EXPECT_EQ(LevelRequests(device), (std::vector<std::pair<int, int>>{{52, 1000}}));
}

TEST(PowerLevels, RecallOfAnEmptyMemoryChangesNothing) {
    TFakeUSBDevice device;
    device.Open();
    Core.DDS2Amp = 5000;
    StoreTXLevelMemory(3);
    EXPECT_EQ(Instrument.TXLevelMemories[3], 5000);
    Core.DDS2Amp = 100;
    for (int n : {1, 0, 10}) EXPECT_FALSE(RecallTXLevelMemory(n, false)) << n;
    // A memory from a settings file that holds no code is no level either.
    Instrument.TXLevelMemories[2] = 20000;
    EXPECT_FALSE(RecallTXLevelMemory(2, false));
    EXPECT_EQ(Core.DDS2Amp, 100);
    EXPECT_TRUE(LevelRequests(device).empty());

    EXPECT_TRUE(RecallTXLevelMemory(3, false));
    EXPECT_EQ(Core.DDS2Amp, 5000);
    EXPECT_EQ(LevelRequests(device), (std::vector<std::pair<int, int>>{{5000, 16383}}));
}
