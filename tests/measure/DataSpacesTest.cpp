#include "measure/DataSpaces.h"

#include "calibration/CalibrationView.h"
#include "calibration/UDeembed.h"
#include "core/ProgramFolder.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "tests/support/MeasureViews.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

class DataSpaces : public ::testing::Test {
protected:
    void SetUp() override {
        App.StartingUp = false;
        Sweep.NumPoints = 5;
        Sweep.FStart = 1e6;
        Sweep.FStop = 5e6;
        App.ControlMode = 0;  // no USB loading from the grid
        AllocatePointArrays();
        View.Steps.clear();  // the set-up's own steps are not the test's
    }
    void TearDown() override { SetMasterCalActivator(nullptr); }
    static TComplex& Block(int32_t block, int32_t i) { return Sweep.DataSpaces[block * Sweep.NumPoints + i]; }
    test::TRecordingPointCountView View;
};

}  // namespace

TEST_F(DataSpaces, AllocationSizesEveryArrayAndFillsTheNoise) {
    Sweep.NumPoints = 300;
    AllocatePointArrays();
    const size_t n = 300;
    EXPECT_EQ(Sweep.DataSpaces.size(), 99 * n);
    EXPECT_EQ(Sweep.Frequencies.size(), n);
    EXPECT_EQ(Sweep.ListFreqs.size(), n);
    EXPECT_EQ(Sweep.S2PForward.size(), 2 * n);
    EXPECT_EQ(Sweep.S2PReverse.size(), 2 * n);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(Sweep.MeasS[s].size(), n);
        EXPECT_EQ(Calibration.UndeembeddedS[s].size(), n);
        for (const auto* a : {&Calibration.MeasShort, &Calibration.MeasOpen, &Calibration.MeasLoad,
                              &Calibration.MeasIsolation, &Calibration.MeasThru, &Calibration.MeasThruMatch,
                              &Calibration.OnePortA, &Calibration.OnePortB, &Calibration.OnePortC})
            EXPECT_EQ((*a)[s].size(), n) << "slot " << s;
    }
    EXPECT_EQ(Sweep.DispValues.size(), n);
    EXPECT_EQ(Sweep.DispPointsA.size(), n);
    EXPECT_EQ(Sweep.DispPointsB.size(), n);
    EXPECT_DOUBLE_EQ(Sweep.Frequencies.back(), 5e6);  // the grid was rebuilt

    // Noise: magnitudes below 1, and not all alike.
    double smallest = 1, largest = 0;
    for (int i = 0; i < 300; ++i) {
        const double m = std::hypot(Block(NoiseBlock, i).Re, Block(NoiseBlock, i).Im);
        smallest = std::min(smallest, m);
        largest = std::max(largest, m);
    }
    EXPECT_LT(largest, 1);
    EXPECT_LT(smallest, largest);
}

// Allocation fills the noise once in every port-extension mode: in the ideal-delay mode the
// de-embedding it ends with does so, the other modes leave it to the allocation.
TEST_F(DataSpaces, AllocationFillsTheNoiseOnce) {
    for (int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Calibration.PortExtMode = mode;
        Sweep.NumPoints = 40 + mode;
        Sweep.DataSpaces.clear();
        const uint64_t fills = NoiseFillCount();
        AllocatePointArrays();
        EXPECT_EQ(NoiseFillCount() - fills, 1u);
        for (int32_t i = 0; i < Sweep.NumPoints; ++i)
            EXPECT_GT(std::hypot(Block(NoiseBlock, i).Re, Block(NoiseBlock, i).Im), 0) << i;
    }
    Calibration.PortExtMode = 0;
}

// The noise is what a formula using it relies on: magnitudes uniform in [0, 1) and phases
// uniform round the whole circle. A wrong quarter turn or a short polynomial would bunch the
// phases into some eighths of the circle or bend the magnitudes away from the drawn ones.
TEST_F(DataSpaces, NoiseIsUniformInMagnitudeAndPhase) {
    constexpr int32_t n = 40000;
    Sweep.NumPoints = n;
    AllocatePointArrays();
    std::array<int, 8> eighths{};
    int belowQuarter = 0;
    double sumMagnitude = 0, sumRe = 0, sumIm = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TComplex z = Block(NoiseBlock, i);
        const double m = std::hypot(z.Re, z.Im);
        ASSERT_LT(m, 1);
        sumMagnitude += m;
        belowQuarter += m < 0.25;
        sumRe += z.Re;
        sumIm += z.Im;
        const double turn = std::atan2(z.Im, z.Re) / (2 * std::numbers::pi);
        ++eighths[size_t(int(std::floor((turn < 0 ? turn + 1 : turn) * 8)) & 7)];
    }
    EXPECT_NEAR(sumMagnitude / n, 0.5, 0.01);
    EXPECT_NEAR(double(belowQuarter) / n, 0.25, 0.01);
    EXPECT_NEAR(sumRe / n, 0, 0.01);
    EXPECT_NEAR(sumIm / n, 0, 0.01);
    for (int e = 0; e < 8; ++e) EXPECT_NEAR(double(eighths[size_t(e)]) / n, 0.125, 0.01) << "eighth " << e;
}

TEST_F(DataSpaces, AllocationBoundsThePointCount) {
    Sweep.NumPoints = 0;
    AllocatePointArrays();
    EXPECT_EQ(Sweep.NumPoints, 1);
    EXPECT_EQ(Sweep.DataSpaces.size(), 99u);
    EXPECT_EQ(DataSpaceBlock(98), Sweep.DataSpaces.data() + 98);
    EXPECT_EQ(DataSpaceBlock(99), nullptr);
    EXPECT_EQ(DataSpaceBlock(-1), nullptr);
    EXPECT_FALSE(SetNumberOfPoints(MaxPointCount + 1));
    EXPECT_FALSE(SetNumberOfPoints(0));
    EXPECT_EQ(Sweep.NumPoints, 1);
}

TEST_F(DataSpaces, ClearingKeepsOnlyMem1ToMem4) {
    for (TComplex& z : Sweep.DataSpaces) z = {1, 2};
    ClearMeasuredData();
    for (int32_t block = 0; block < DataSpaceCount; ++block) {
        const bool kept = block >= 4 && block <= 7;
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Block(block, i).Re, kept ? 1 : 0) << "block " << block;
    }
}

TEST_F(DataSpaces, SameCountChangesNothing) {
    Calibration.CalStatus = {7, 7, 7, 7};
    Sweep.S2PBufferValid = true;
    Block(0, 0) = {3, 3};
    EXPECT_TRUE(SetNumberOfPoints(5));
    EXPECT_EQ(Calibration.CalStatus[0], 7u);
    EXPECT_TRUE(Sweep.S2PBufferValid);
    EXPECT_EQ(Block(0, 0).Re, 3);
    EXPECT_TRUE(View.Steps.empty());
}

TEST_F(DataSpaces, PointCountChangeInItsOrder) {
    static int32_t pointsWhenActivated;
    static std::vector<std::string>* steps;
    pointsWhenActivated = 0;
    steps = &View.Steps;
    SetMasterCalActivator([] {
        steps->push_back("master");
        pointsWhenActivated = static_cast<int32_t>(Sweep.Frequencies.size());
    });
    Calibration.MasterCalFreqs = {1e6, 5e6};
    Calibration.CalStatus = {0x3F, 0x3F, 0x3F, 0x3F};
    Calibration.MeasuredStandards = {0x3F, 0x3F, 0x3F, 0x3F};
    Calibration.MasterCalStoredStatus = {0x3F, 0x3F};
    Sweep.S2PBufferValid = Sweep.S3PBufferValid = true;
    Block(12, 1) = {5, 5};
    Sweep.PlotSpaces[2] = {{1e6, {1, 0}}, {5e6, {3, 0}}};
    Sweep.PlotSpaces[4] = {};

    ASSERT_TRUE(SetNumberOfPoints(9));
    EXPECT_EQ(View.Steps, (std::vector<std::string>{"zoom", "stop timer", "calibration window", "master",
                                                    "start timer", "layout"}));
    EXPECT_EQ(pointsWhenActivated, 9);  // the master is interpolated onto the new grid
    EXPECT_EQ(Sweep.NumPoints, 9);
    EXPECT_EQ(Display.DispPoints, 9);
    EXPECT_FALSE(Sweep.S2PBufferValid);
    EXPECT_FALSE(Sweep.S3PBufferValid);
    EXPECT_EQ(Calibration.CalStatus, (std::array<uint32_t, 4>{0, 0x3F, 0, 0x3F}));
    EXPECT_EQ(Calibration.MeasuredStandards, (std::array<uint32_t, 4>{0, 0x3F, 0, 0x3F}));
    EXPECT_EQ(Calibration.CalSourceCode, (std::array<int32_t, 2>{3, 3}));  // only the master's terms remain
    EXPECT_EQ(Sweep.DataSpaces.size(), 99u * 9);
    EXPECT_EQ(Block(12, 1).Re, 0);                 // data spaces start from zero
    EXPECT_NEAR(Block(25, 4).Re, 2, 1e-12);        // plot space 2 resampled onto the new grid
}

TEST_F(DataSpaces, NoCalibrationWindowWhileStartingAndNoMasterWithoutOne) {
    static int activations;
    activations = 0;
    SetMasterCalActivator([] { ++activations; });
    App.StartingUp = true;
    ASSERT_TRUE(SetNumberOfPoints(7));
    EXPECT_EQ(View.Steps, (std::vector<std::string>{"zoom", "stop timer", "start timer", "layout"}));
    EXPECT_EQ(activations, 0);
}

TEST_F(DataSpaces, ThreePortBlocks) {
    struct Case { int32_t row, col, block; } cases[] = {{1, 1, 14}, {1, 3, 16}, {2, 1, 17}, {3, 3, 22}};
    for (const auto& c : cases) {
        ASSERT_TRUE(SetThreePortPoint(2, c.row, c.col, {double(c.block), 1}));
        EXPECT_EQ(Block(c.block, 2).Re, c.block);
        TComplex z;
        ASSERT_TRUE(GetThreePortPoint(2, c.row, c.col, z));
        EXPECT_EQ(z.Re, c.block);
    }
    TComplex z{7, 7};
    EXPECT_FALSE(GetThreePortPoint(2, 0, 1, z));
    EXPECT_FALSE(GetThreePortPoint(2, 1, 4, z));
    EXPECT_FALSE(GetThreePortPoint(5, 1, 1, z));
    EXPECT_FALSE(SetThreePortPoint(-1, 1, 1, z));
    EXPECT_EQ(z.Re, 7);
}

TEST(SelectCalibrationSources, CurrentBeforeMasterAndStopsAtTheFirstGap) {
    struct Case {
        std::array<uint32_t, 4> status;
        std::array<uint32_t, 2> master;
        bool result;
        std::array<int32_t, 6> sources;
    } cases[] = {
        {{0x37, 0, 0x37, 0}, {0, 0}, true, {0, 0, 0, 2, 2, 2}},                  // isolation not needed
        {{0x07, 0, 0x37, 0}, {0x30, 0}, true, {0, 1, 1, 2, 2, 2}},               // thru terms from the master
        {{0x00, 0, 0x00, 0}, {0x37, 0x37}, true, {1, 1, 1, 3, 3, 3}},
        {{0x37, 0, 0x27, 0}, {0, 0}, false, {0, 0, 0, 2, 3, 9}},                 // reverse thru missing
        {{0x17, 0, 0x37, 0}, {0x07, 0x37}, false, {0, 0, 1, 9, 9, 9}},            // forward thru match missing
    };
    for (const auto& c : cases) {
        Calibration.CalStatus = c.status;
        Calibration.MasterCalStoredStatus = c.master;
        Calibration.CalSourceSlots = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(SelectCalibrationSources(), c.result);
        EXPECT_EQ(Calibration.CalSourceSlots, c.sources);
    }
}

TEST(HasReflectCalibration, CurrentOrMaster) {
    Calibration.CalStatus = {7, 0, 3, 0};
    Calibration.MasterCalStoredStatus = {0, 7};
    EXPECT_TRUE(HasReflectCalibration(0));
    EXPECT_FALSE(HasReflectCalibration(1));
    EXPECT_TRUE(HasReflectCalibration(2));  // from the reverse master
    EXPECT_TRUE(HasReflectCalibration(3));
    EXPECT_FALSE(HasReflectCalibration(4));
}

TEST(DeleteMasterCalibration, KeepsABackupAndClearsTheMaster) {
    namespace fs = std::filesystem;
    const std::string folder = ProgramFolder();
    WriteFileBytes(folder + "QUIB_Mastercal.cal", "master");
    WriteFileBytes(folder + "QUIB_Mastercal.bak", "older backup");
    Calibration.MasterCalFileName = "QUIB_Mastercal.cal";
    Calibration.MasterCalActive = true;
    Calibration.MasterCalStoredStatus = {0x3F, 0x3F};
    Calibration.MasterCalStoredMeasured = {0x3F, 0x3F};
    Calibration.MasterCalFreqs = {1, 2};
    Calibration.CalSourceCode = {3, 3};
    EXPECT_TRUE(DeleteMasterCalibration());
    EXPECT_FALSE(fs::exists(folder + "QUIB_Mastercal.cal"));
    EXPECT_EQ(ReadFileBytes(folder + "QUIB_Mastercal.bak"), "master");
    EXPECT_FALSE(Calibration.MasterCalActive);
    EXPECT_EQ(Calibration.MasterCalStoredStatus, (std::array<uint32_t, 2>{0, 0}));
    EXPECT_EQ(Calibration.MasterCalStoredMeasured, (std::array<uint32_t, 2>{0, 0}));
    EXPECT_TRUE(Calibration.MasterCalFreqs.empty());
    EXPECT_EQ(Calibration.CalSourceCode, (std::array<int32_t, 2>{0, 0}));  // no master thru left in use

    // Without the file only the state changes.
    Calibration.MasterCalActive = true;
    EXPECT_TRUE(DeleteMasterCalibration());
    EXPECT_FALSE(Calibration.MasterCalActive);
    EXPECT_EQ(ReadFileBytes(folder + "QUIB_Mastercal.bak"), "master");
}

TEST(DeleteMasterCalibration, NamesWithAFolderPartTouchNoFile) {
    namespace fs = std::filesystem;
    const std::string folder = ProgramFolder();
    fs::create_directories(folder + "sub");
    const std::string outside = folder + "sub/victim.cal";
    WriteFileBytes(outside, "precious");
    WriteFileBytes(folder + "sub/victim.bak", "other");
    const std::string names[] = {"sub/victim.cal", "../victim.cal", outside, "sub\\victim.cal", ".."};
    for (const std::string& name : names) {
        Calibration.MasterCalFileName = name;
        Calibration.MasterCalActive = true;
        EXPECT_FALSE(DeleteMasterCalibration()) << name;
        EXPECT_FALSE(Calibration.MasterCalActive) << "the master is discarded all the same";
    }
    EXPECT_EQ(ReadFileBytes(outside), "precious");
    EXPECT_EQ(ReadFileBytes(folder + "sub/victim.bak"), "other");

    // A name that already ends in "bak" would be its own backup: the file stays.
    WriteFileBytes(folder + "old.bak", "kept");
    Calibration.MasterCalFileName = "old.bak";
    EXPECT_TRUE(DeleteMasterCalibration());
    EXPECT_EQ(ReadFileBytes(folder + "old.bak"), "kept");
}

TEST(DiscardAllCalibrations, CurrentAndMasterGo) {
    Calibration.CalStatus = {0x3F, 0x3F, 0x3F, 0x3F};
    Calibration.MasterCalStoredStatus = {0x3F, 0x3F};
    Calibration.MasterCalActive = true;
    EXPECT_TRUE(DiscardAllCalibrations());
    EXPECT_EQ(Calibration.CalStatus[0], 0u);
    EXPECT_EQ(Calibration.CalStatus[2], 0u);
    EXPECT_FALSE(Calibration.MasterCalActive);
    EXPECT_EQ(Calibration.CalSourceCode, (std::array<int32_t, 2>{0, 0}));
}

TEST(SetReflectionSwitchCodes, InversionAndTheExternalBridge) {
    struct Case { bool setting; int32_t mode; uint8_t reflection, transmission; int32_t tBit, rBit; } cases[] = {
        {false, 0, 16, 0, 1, 0},
        {true, 0, 0, 16, 0, 1},
        {false, 1, 0, 16, 0, 1},  // the external bridge inverts the setting
        {true, 1, 16, 0, 1, 0},
        {true, 3, 0, 16, 0, 1},
    };
    for (const auto& c : cases) {
        App.ControlS11S21 = c.setting;
        App.OperationMode = c.mode;
        SetReflectionSwitchCodes();
        EXPECT_EQ(Sweep.ReflectionControlBits, c.reflection);
        EXPECT_EQ(Sweep.TransmissionControlBits, c.transmission);
        EXPECT_EQ(Sweep.TransmissionSwitchBit, c.tBit);
        EXPECT_EQ(Sweep.ReflectionSwitchBit, c.rBit);
    }
}

TEST(SampleRates, TableLookup) {
    EXPECT_EQ(FindSampleRateIndex(44100), 9);
    EXPECT_EQ(FindSampleRateIndex(300), 0);
    EXPECT_EQ(FindSampleRateIndex(192000), 12);
    EXPECT_EQ(FindSampleRateIndex(44000), -1);
    EXPECT_DOUBLE_EQ(ScaleRateTo40k(48000), 40000);
}
