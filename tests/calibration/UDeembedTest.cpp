#include "calibration/UDeembed.h"

#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

using namespace quib;

namespace {

class Deembed : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = N;
        Sweep.DataSpaces.assign(99 * N, TComplex{});
        Sweep.S2PForward.assign(2 * N, TComplex{});
        Sweep.S2PReverse.assign(2 * N, TComplex{});
        for (int s = 0; s < 4; ++s) {
            Calibration.CorrectedS[s].resize(N);
            for (int i = 0; i < N; ++i) Calibration.CorrectedS[s][i] = {double(s + 1), double(i)};
        }
    }
    static TComplex Block(int block, int i) { return Sweep.DataSpaces[block * N + i]; }
    static constexpr int N = 3;
};

bool Same(const TComplex& a, const TComplex& b) { return a.Re == b.Re && a.Im == b.Im; }

}  // namespace

TEST_F(Deembed, SingleParametersGoToTheirBlocks) {
    struct Case { int mask; bool toS11; int measSlot; int slot, block; } cases[] = {
        {1, false, 0, 1, 1}, {1, false, 2, 1, 3},  // a lone reflection goes to the direction's block
        {1, true, 2, 1, 1},                       // unless it is an RF-IV reading
        {4, false, 2, 3, 3}, {2, false, 0, 0, 0}, {8, false, 2, 2, 2},
    };
    for (const auto& c : cases) {
        SetUp();
        Sweep.MeasSlot = c.measSlot;
        DeembedPoints(1, c.mask, c.toS11);
        for (int block = 0; block < 4; ++block)
            EXPECT_TRUE(Same(Block(block, 1), block == c.block ? Calibration.CorrectedS[c.slot][1] : TComplex{}))
                << "mask " << c.mask << " block " << block;
        EXPECT_TRUE(Same(Sweep.S2PForward[1], {}));  // single parameters leave the buffer alone
    }
}

TEST_F(Deembed, TwoPortFillsTheBlocksAndTheBuffer) {
    DeembedPoints(-2, 15, false);
    for (int i = 0; i < N; ++i) {
        for (int s = 0; s < 4; ++s) EXPECT_TRUE(Same(Block(s, i), Calibration.CorrectedS[s][i]));
        EXPECT_TRUE(Same(Sweep.S2PForward[i], Calibration.CorrectedS[0][i]));
        EXPECT_TRUE(Same(Sweep.S2PForward[N + i], Calibration.CorrectedS[1][i]));
        EXPECT_TRUE(Same(Sweep.S2PReverse[i], Calibration.CorrectedS[2][i]));
        EXPECT_TRUE(Same(Sweep.S2PReverse[N + i], Calibration.CorrectedS[3][i]));
    }
}

TEST_F(Deembed, NothingInSpectrumAnalyzerMode) {
    App.InstrumentType = 3;
    App.OperationMode = 3;
    DeembedPoints(0, 15, false);
    UpdateDeembedding();
    EXPECT_TRUE(Same(Block(0, 0), {}));
    EXPECT_FALSE(Display.RedrawRequested);
    App.OperationMode = 0;
    UpdateDeembedding();
    EXPECT_TRUE(Same(Block(3, 2), Calibration.CorrectedS[3][2]));
    EXPECT_TRUE(Display.RedrawRequested);
}

TEST_F(Deembed, PointsBeyondTheArraysAreLeftOut) {
    DeembedPoints(N, 15, false);
    DeembedPoints(N, 1, false);
    Sweep.MeasSlot = 7;  // no direction: its block lies beyond S22
    DeembedPoints(0, 1, false);
    for (const TComplex& z : Sweep.DataSpaces) EXPECT_TRUE(Same(z, {}));
}
