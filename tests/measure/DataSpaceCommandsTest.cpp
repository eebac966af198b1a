// The commands on whole data spaces: clearing, copy and paste of a trace's source, the copy
// menu's block copies and the plot spaces they fill, on five points of known values.
#include "measure/DataSpaceCommands.h"

#include "calibration/UDeembed.h"
#include "measure/DataSpaces.h"
#include "measure/PlotSpaces.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/MeasureViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace quib;

namespace {

constexpr int32_t N = 5;

// Point i of block k holds (k + i / 10, -k): every block tells where a value came from.
TComplex Known(int32_t k, int32_t i) { return {k + i / 10.0, double(-k)}; }

class DataSpaceCommands : public ::testing::Test {
protected:
    void SetUp() override {
        App.ControlMode = 0;
        Sweep.NumPoints = N;
        Sweep.FStart = 1e6;
        Sweep.FStop = 5e6;
        Sweep.SweepType = 1;
        AllocatePointArrays();
        for (int32_t k = 0; k < TraceSourceCount; ++k)
            for (int32_t i = 0; i < N; ++i) DataSpaceBlock(k)[i] = Known(k, i);
        for (int32_t s = 0; s < 4; ++s)
            Calibration.UndeembeddedS[size_t(s)].assign(DataSpaceBlock(s), DataSpaceBlock(s) + N);
    }

    static bool BlockIs(int32_t block, int32_t sourceOfValues) {
        for (int32_t i = 0; i < N; ++i) {
            const TComplex z = DataSpaceBlock(block)[i], want = Known(sourceOfValues, i);
            if (std::abs(z.Re - want.Re) > 1e-12 || std::abs(z.Im - want.Im) > 1e-12) return false;
        }
        return true;
    }
    static bool BlockIsZero(int32_t block) {
        for (int32_t i = 0; i < N; ++i)
            if (DataSpaceBlock(block)[i].Re != 0 || DataSpaceBlock(block)[i].Im != 0) return false;
        return true;
    }
    // Plot space r filled from the values of block k at the sweep's frequencies.
    static void FillPlot(int32_t r, int32_t k) {
        Sweep.PlotSpaces[size_t(r)].clear();
        for (int32_t i = 0; i < N; ++i) Sweep.PlotSpaces[size_t(r)].push_back({Sweep.Frequencies[size_t(i)], Known(k, i)});
        ResamplePlotSpace(r);
    }

    test::TRecordingDataSpaceView View;
};

TEST_F(DataSpaceCommands, PasteWithoutCopyDoesNothing) {
    EXPECT_FALSE(PasteTraceData(4));
    EXPECT_TRUE(BlockIs(4, 4));
    EXPECT_TRUE(View.Calls.empty());
}

TEST_F(DataSpaceCommands, CopyNamesTheSourceAndStaysForSeveralPastes) {
    EXPECT_EQ(CopyTraceData(1), "Copy source is S11 ");  // the source names are padded
    EXPECT_TRUE(PasteTraceData(5));
    EXPECT_TRUE(PasteTraceData(6));
    EXPECT_TRUE(BlockIs(5, 1));
    EXPECT_TRUE(BlockIs(6, 1));
    EXPECT_EQ(Traces.CopiedTraceSource, 1);
}

TEST_F(DataSpaceCommands, PasteIntoAPlotFillsItsPlotSpaceAtTheSweepFrequencies) {
    CopyTraceData(1);
    ASSERT_TRUE(PasteTraceData(25));  // Plot3
    const TMemArray& plot = Sweep.PlotSpaces[2];
    ASSERT_EQ(plot.size(), size_t(N));
    for (int32_t i = 0; i < N; ++i) {
        EXPECT_EQ(plot[size_t(i)].Freq, Sweep.Frequencies[size_t(i)]);
        EXPECT_EQ(plot[size_t(i)].Value.Re, Known(1, i).Re);
    }
    EXPECT_TRUE(BlockIs(25, 1));  // shown at once through its data space
    EXPECT_FALSE(Sweep.DataSpaceUpdating);
}

TEST_F(DataSpaceCommands, PasteIntoS21SwitchesPortExtensionsOffAndKeepsTheValuesThroughDeembedding) {
    Calibration.PortExtOn = true;
    Calibration.PortExtDelay1 = 1e-9;
    CopyTraceData(4);
    ASSERT_TRUE(PasteTraceData(0));
    EXPECT_EQ(View.Calls, std::vector<std::string>{"port extensions off"});
    EXPECT_FALSE(Calibration.PortExtOn);
    EXPECT_EQ(Calibration.UndeembeddedS[0][2].Re, Known(4, 2).Re);
    UpdateDeembedding();  // any later recomputation starts from the pasted values
    EXPECT_TRUE(BlockIs(0, 4));
}

TEST_F(DataSpaceCommands, CopyMenuMovesBlocksInOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> pairs;
    } cases[] = {
        {"S11, S_11 to Mem1, Mem4", {{1, 4}, {14, 7}}},
        {"S-parameters to Mem5..8", {{0, 82}, {1, 83}, {2, 84}, {3, 85}}},
        {"Plot1..4 to Mem1..4", {{23, 4}, {24, 5}, {25, 6}, {26, 7}}},
    };
    for (const Case& c : cases) {
        SetUp();
        for (const auto& [from, to] : c.pairs) CopyDataSpaceBlocks({{from, to}});
        for (const auto& [from, to] : c.pairs) EXPECT_TRUE(BlockIs(to, from)) << c.name << " " << from << "->" << to;
    }
}

TEST_F(DataSpaceCommands, CopiesIntoSParametersSurviveTheNextDeembedding) {
    CopyDataSpaceBlocks({{4, 0}, {5, 1}, {6, 2}, {7, 3}});
    UpdateDeembedding();
    for (int32_t s = 0; s < 4; ++s) EXPECT_TRUE(BlockIs(s, 4 + s)) << s;
}

TEST_F(DataSpaceCommands, CopyToPlotsFillsPlotSpacesOneToFour) {
    CopyDataSpacesToPlots(4);
    for (int32_t r = 0; r < 4; ++r) {
        EXPECT_EQ(Sweep.PlotSpaces[size_t(r)].size(), size_t(N));
        EXPECT_TRUE(BlockIs(23 + r, 4 + r)) << r;
    }
    EXPECT_TRUE(Sweep.PlotSpaces[4].empty());
}

TEST_F(DataSpaceCommands, ClearTraceOfAPlotEmptiesItsPlotSpace) {
    FillPlot(0, 9);
    ClearDataSpace(23);
    EXPECT_TRUE(Sweep.PlotSpaces[0].empty());
    EXPECT_TRUE(BlockIsZero(23));
    EXPECT_EQ(View.Calls, std::vector<std::string>{"markers"});
}

TEST_F(DataSpaceCommands, ClearTraceOfS11ClearsItsCorrectedValuesToo) {
    Calibration.PortExtOn = true;
    ClearDataSpace(1);
    EXPECT_EQ(View.Calls, (std::vector<std::string>{"port extensions off", "markers"}));
    EXPECT_TRUE(BlockIsZero(1));
    EXPECT_EQ(Calibration.UndeembeddedS[1][3].Re, 0);
    EXPECT_TRUE(BlockIs(0, 0));
}

TEST_F(DataSpaceCommands, ClearCommandsOfTheOptionsMenu) {
    Sweep.S2PBufferValid = true;
    ClearSijAndS2PBuffer();
    for (int32_t s = 0; s < 4; ++s) EXPECT_TRUE(BlockIsZero(s));
    EXPECT_EQ(Calibration.UndeembeddedS[2][1].Re, 0);
    EXPECT_FALSE(Sweep.S2PBufferValid);
    EXPECT_TRUE(BlockIs(4, 4));

    ClearMemDataSpaces();
    for (int32_t k : {4, 7, 82, 87}) EXPECT_TRUE(BlockIsZero(k)) << k;
    EXPECT_TRUE(BlockIs(88, 88));

    FillPlot(1, 3);
    ClearPlotDataSpaces();
    EXPECT_TRUE(Sweep.PlotSpaces[1].empty());
    EXPECT_TRUE(BlockIsZero(24));
}

TEST_F(DataSpaceCommands, AllButPlotKeepsThePlotDataSpacesAndAllClearsThem) {
    FillPlot(2, 6);
    Sweep.S2PBufferValid = Sweep.S3PBufferValid = true;
    ClearAllButPlotDataSpaces();
    EXPECT_TRUE(BlockIs(25, 6));   // resampled from its plot space
    EXPECT_TRUE(BlockIsZero(23));  // an empty plot space leaves zeros
    EXPECT_TRUE(BlockIsZero(4));
    EXPECT_TRUE(BlockIsZero(0));
    EXPECT_FALSE(Sweep.S2PBufferValid);
    EXPECT_FALSE(Sweep.S3PBufferValid);
    EXPECT_EQ(Sweep.DataSpaces.size(), size_t(DataSpaceCount * N));

    ClearAllDataSpaces();
    EXPECT_TRUE(Sweep.PlotSpaces[2].empty());
    EXPECT_TRUE(BlockIsZero(25));
}

TEST_F(DataSpaceCommands, WritesOutsideTheDataSpacesAreRefused) {
    const std::vector<TComplex> values(N, TComplex{1, 1});
    EXPECT_FALSE(StoreDataSpaceValues(values, -1));
    EXPECT_FALSE(StoreDataSpaceValues(values, AveragingAccumulator));
    EXPECT_FALSE(StoreDataSpaceValues(std::vector<TComplex>(N - 1), 4));
    EXPECT_TRUE(BlockIs(4, 4));
    Traces.CopiedTraceSource = 500;  // from nowhere: nothing to read
    EXPECT_FALSE(PasteTraceData(4));
}

}  // namespace

namespace {

// Phases (radians) of unit values in a block of N points, and back.
void SetPhases(int32_t block, const std::vector<double>& phases) {
    for (int32_t i = 0; i < N; ++i) DataSpaceBlock(block)[i] = {std::cos(phases[size_t(i)]), std::sin(phases[size_t(i)])};
}
std::vector<double> Signs(int32_t block, const std::vector<double>& phases) {
    std::vector<double> signs;
    for (int32_t i = 0; i < N; ++i) signs.push_back(DataSpaceBlock(block)[i].Re / std::cos(phases[size_t(i)]) > 0 ? 1 : -1);
    return signs;
}

TEST_F(DataSpaceCommands, FixSignFlipsAtPhaseJumpsEitherWay) {
    struct Case {
        std::vector<double> phases;
        bool negateFirst;
        std::vector<double> signs;
    } cases[] = {
        // A jump of 2.9 rad flips that point and all after it ...
        {{0.1, 0.1, 3.0, 3.0, 3.0}, false, {1, 1, -1, -1, -1}},
        // ... and the jump back flips them again, so a glitch is mended whole.
        {{0.1, 3.0, 0.1, 0.1, 0.1}, false, {1, -1, 1, 1, 1}},
        // Smaller steps are the trace's own.
        {{0.1, 1.5, 2.9, 2.0, 1.0}, false, {1, 1, 1, 1, 1}},
        {{0.1, 0.1, 3.0, 3.0, 3.0}, true, {-1, -1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SetPhases(5, c.phases);
        FixSign(5, c.negateFirst);
        EXPECT_EQ(Signs(5, c.phases), c.signs) << c.phases[1] << c.negateFirst;
    }
    // S11's corrected values take the result, so the de-embedding that follows keeps it.
    SetPhases(1, {0.1, 0.1, 3.0, 3.0, 3.0});
    FixSign(1, false);
    EXPECT_NEAR(DataSpaceBlock(1)[3].Re, -std::cos(3.0), 1e-12);
    EXPECT_NEAR(Calibration.UndeembeddedS[1][3].Re, -std::cos(3.0), 1e-12);
}

}  // namespace
