// The copy tool below the diagrams.
#include "files/DataSpaceCopy.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "tests/files/FilesFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quib;
using namespace quib::test;

namespace {

class DataSpaceCopy : public ::testing::Test {
protected:
    TRecordingDataFileView View;
    void SetUp() override { MakeSweep(4, {1e6, 2e6, 3e6, 4e6}); }
    void ExpectBlock(int32_t block, int32_t sourceBlock) {
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Sweep.DataSpaces[size_t(block * 4 + i)].Re, SweepValue(sourceBlock, i).Re)
                << block << " " << i;
            EXPECT_EQ(Sweep.DataSpaces[size_t(block * 4 + i)].Im, SweepValue(sourceBlock, i).Im)
                << block << " " << i;
        }
    }
};

TEST_F(DataSpaceCopy, SourcesAndTargetsByItem) {
    struct Case {
        int32_t from, to, sourceBlock, targetBlock;
    } cases[] = {
        {1, 8, 1, 82},     // S11 to Mem 5
        {29, 4, 45, 4},    // Gate1 (gated data of trace 1) to Mem 1
        {19, 13, 38, 87},  // Cust6 to Mem 10
        {28, 14, 22, 14},  // s_33 to s_11
        {12, 7, 86, 7},    // Mem 9 to Mem 4
    };
    for (const auto& c : cases) {
        MakeSweep(4, {1e6, 2e6, 3e6, 4e6});
        CopyDataSpace(c.from, c.to);
        ExpectBlock(c.targetBlock, c.sourceBlock);
        EXPECT_TRUE(Display.RedrawRequested);
        EXPECT_FALSE(Sweep.DataSpaceUpdating);
    }
    EXPECT_EQ(View.PortExtOffCount, 0);
}

// A copy into the displayed S-parameters switches the port extensions off and goes into the
// corrected data as well, so the de-embedding at the end keeps it.
TEST_F(DataSpaceCopy, IntoTheSParametersSurvivesTheDeembedding) {
    Calibration.UndeembeddedS[0].assign(4, TComplex{9, 9});
    CopyDataSpace(8, 0);  // Mem 5 to S21
    EXPECT_EQ(View.PortExtOffCount, 1);
    ExpectBlock(0, 82);
    ASSERT_EQ(Calibration.UndeembeddedS[0].size(), 4u);
    EXPECT_EQ(Calibration.UndeembeddedS[0][3].Re, SweepValue(82, 3).Re);
}

TEST_F(DataSpaceCopy, IntoAPlotSpace) {
    Sweep.SweepType = 2;
    CopyDataSpace(23, 25);  // s_21 to Plot3
    const TMemArray& plot = Sweep.PlotSpaces[2];
    ASSERT_EQ(plot.size(), 4u);
    EXPECT_EQ(Sweep.PlotSweepType[2], 2);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(plot[size_t(i)].Freq, Sweep.Frequencies[size_t(i)]);
        EXPECT_EQ(plot[size_t(i)].Value.Re, SweepValue(17, i).Re);
    }
    // Resampled onto the grid it came from: the plot's data space shows the same values.
    EXPECT_NEAR(Sweep.DataSpaces[25 * 4 + 2].Re, SweepValue(17, 2).Re, 1e-12);
    EXPECT_NEAR(Sweep.DataSpaces[25 * 4 + 2].Im, SweepValue(17, 2).Im, 1e-12);
}

// The run-time generator's sequence: seed * 134775813 + 1, divided by 2^32, two draws per point.
TEST_F(DataSpaceCopy, NoiseFromTheRunTimeGenerator) {
    Core.RandSeed = 0;
    Core.RandSeeded = true;
    CopyDataSpace(CopySourceNoise, 5);  // Mem 2
    const double r1 = 1 / 4294967296.0, r2 = 134775814 / 4294967296.0;
    EXPECT_DOUBLE_EQ(Sweep.DataSpaces[5 * 4].Re, r1 * std::cos(2 * std::numbers::pi * r2));
    EXPECT_DOUBLE_EQ(Sweep.DataSpaces[5 * 4].Im, r1 * std::sin(2 * std::numbers::pi * r2));
    Core.RandSeeded = false;  // seeded from the clock
    CopyDataSpace(CopySourceNoise, 5);
    for (int32_t i = 0; i < 4; ++i) {
        const TComplex z = Sweep.DataSpaces[size_t(5 * 4 + i)];
        EXPECT_LT(std::hypot(z.Re, z.Im), 1);
    }
    ExpectBlock(4, 4);  // the neighbours untouched
    ExpectBlock(6, 6);
}

TEST_F(DataSpaceCopy, NothingToSave) {
    Sweep.DataSpaces.clear();
    CopyDataSpace(0, 4);
    EXPECT_EQ(View.StatusTexts, (std::vector<std::string>{"", "Nothing to save!"}));
    EXPECT_FALSE(Display.RedrawRequested);
}

TEST(CopySourceBlock, ItemsOutsideTheBoxHaveNoBlock) {
    EXPECT_EQ(CopySourceBlock(-1), -1);
    EXPECT_EQ(CopySourceBlock(CopySourceNoise), -1);
    EXPECT_EQ(CopySourceBlock(34), 50);
    EXPECT_EQ(CopySourceCaptions[CopySourceNoise], "noise");
    EXPECT_EQ(CopyTargetCaptions[23], "Plot1");
}

}  // namespace
