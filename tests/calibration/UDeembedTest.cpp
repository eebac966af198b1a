#include "calibration/UDeembed.h"

#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "tests/support/CalibrationViews.h"
#include "tests/support/ComplexExpect.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <string>

using namespace quib;
using quib::test::ExpectComplexNear;

namespace {

class Deembed : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = N;
        Sweep.DataSpaces.assign(99 * N, TComplex{});
        Sweep.S2PForward.assign(2 * N, TComplex{});
        Sweep.S2PReverse.assign(2 * N, TComplex{});
        for (int s = 0; s < 4; ++s) {
            Calibration.UndeembeddedS[s].resize(N);
            for (int i = 0; i < N; ++i) Calibration.UndeembeddedS[s][i] = {double(s + 1), double(i)};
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
            EXPECT_TRUE(Same(Block(block, 1), block == c.block ? Calibration.UndeembeddedS[c.slot][1] : TComplex{}))
                << "mask " << c.mask << " block " << block;
        EXPECT_TRUE(Same(Sweep.S2PForward[1], {}));  // single parameters leave the buffer alone
    }
}

TEST_F(Deembed, TwoPortFillsTheBlocksAndTheBuffer) {
    DeembedPoints(-2, 15, false);
    for (int i = 0; i < N; ++i) {
        for (int s = 0; s < 4; ++s) EXPECT_TRUE(Same(Block(s, i), Calibration.UndeembeddedS[s][i]));
        EXPECT_TRUE(Same(Sweep.S2PForward[i], Calibration.UndeembeddedS[0][i]));
        EXPECT_TRUE(Same(Sweep.S2PForward[N + i], Calibration.UndeembeddedS[1][i]));
        EXPECT_TRUE(Same(Sweep.S2PReverse[i], Calibration.UndeembeddedS[2][i]));
        EXPECT_TRUE(Same(Sweep.S2PReverse[N + i], Calibration.UndeembeddedS[3][i]));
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
    EXPECT_TRUE(Same(Block(3, 2), Calibration.UndeembeddedS[3][2]));
    EXPECT_TRUE(Display.RedrawRequested);
}

TEST_F(Deembed, PointsBeyondTheArraysAreLeftOut) {
    DeembedPoints(N, 15, false);
    DeembedPoints(N, 1, false);
    Sweep.MeasSlot = 7;  // no direction: its block lies beyond S22
    DeembedPoints(0, 1, false);
    for (const TComplex& z : Sweep.DataSpaces) EXPECT_TRUE(Same(z, {}));
}

namespace {

constexpr double Pi = 3.14159265358979323846;

using TCx = std::complex<double>;
TCx C(const TComplex& z) { return {z.Re, z.Im}; }
TComplex T(TCx z) { return {z.real(), z.imag()}; }

// A sweep with frequencies, a two-port device in UndeembeddedS and a phase table.
class Ports : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = N;
        Sweep.DataSpaces.assign(99 * N, TComplex{});
        Sweep.Frequencies.resize(N);
        Sweep.ListFreqs.resize(N);
        Sweep.S2PForward.assign(2 * N, TComplex{});
        Sweep.S2PReverse.assign(2 * N, TComplex{});
        Calibration.DelayPhaseTable.resize(N);
        for (int i = 0; i < N; ++i) {
            Sweep.Frequencies[i] = 10e6 + 150e6 * i;
            Device[i] = {T(std::polar(0.3, 0.2 * i)), T(std::polar(0.2, 0.4 - 0.1 * i)),
                         T(std::polar(0.6, -0.9 + 0.3 * i)), T(std::polar(0.45, 2.0 - 0.2 * i))};
            SetDevice(i, Device[i]);
        }
    }
    static void SetDevice(int i, const TTwoPortMatrix& d) {
        Calibration.UndeembeddedS[0].resize(N);
        Calibration.UndeembeddedS[1].resize(N);
        Calibration.UndeembeddedS[2].resize(N);
        Calibration.UndeembeddedS[3].resize(N);
        Calibration.UndeembeddedS[1][i] = d[0];
        Calibration.UndeembeddedS[2][i] = d[1];
        Calibration.UndeembeddedS[0][i] = d[2];
        Calibration.UndeembeddedS[3][i] = d[3];
    }
    static TComplex Block(int block, int i) { return Sweep.DataSpaces[block * N + i]; }
    // The displayed two-port at point I, as S11, S12, S21, S22.
    static TTwoPortMatrix Shown(int i) {
        return {Sweep.DataSpaces[1 * N + i], Sweep.DataSpaces[2 * N + i], Sweep.DataSpaces[0 * N + i],
                Sweep.DataSpaces[3 * N + i]};
    }
    static constexpr int N = 5;
    std::array<TTwoPortMatrix, N> Device;
};

}  // namespace

TEST_F(Ports, SwitchedOffEveryModeCopiesExactly) {
    Calibration.PortExtDelay1 = 100e-12;
    Calibration.TrafoZ1 = 25;
    for (int mode : {0, 1, 2, 3, 7}) {
        Calibration.PortExtMode = mode;
        for (bool valid : {false, true}) {
            Sweep.DataSpaces.assign(99 * N, TComplex{});
            Sweep.S2PBufferValid = valid;
            UpdateDeembedding();
            for (int i = 0; i < N; ++i) {
                for (int s = 0; s < 4; ++s)
                    EXPECT_TRUE(Same(Sweep.DataSpaces[s * N + i], Calibration.UndeembeddedS[s][i])) << mode << " " << s;
            }
        }
    }
}

TEST_F(Ports, IdealDelaysTurnByRoundTripAndSum) {
    // Delays of 30 ps and 50 ps and a thru delay of 10 ps: the reflections turn by the round
    // trip less the thru delay, the transmissions by the sum less it; both the table-driven
    // single parameters and the whole two-port.
    Calibration.PortExtOn = true;
    Calibration.PortExtDelay1 = 30e-12;
    Calibration.PortExtDelay2 = 50e-12;
    Calibration.PortExtThruDelay = 10e-12;
    UpdateDeembedding();
    const auto check = [&](const char* what) {
        for (int i = 0; i < N; ++i) {
            const double w = 2 * Pi * Sweep.Frequencies[i];
            ExpectComplexNear(Block(1, i), C(Device[i][0]) * std::polar(1.0, 2 * w * 20e-12), 1e-14, what);
            ExpectComplexNear(Block(3, i), C(Device[i][3]) * std::polar(1.0, 2 * w * 40e-12), 1e-14, what);
            ExpectComplexNear(Block(0, i), C(Device[i][2]) * std::polar(1.0, w * 70e-12), 1e-14, what);
            ExpectComplexNear(Block(2, i), C(Device[i][1]) * std::polar(1.0, w * 70e-12), 1e-14, what);
        }
    };
    check("all points");
    ExpectComplexNear(Sweep.S2PForward[N + 2], C(Block(1, 2)), 0, "buffer S11");
    ExpectComplexNear(Sweep.S2PReverse[2], C(Block(2, 2)), 0, "buffer S12");
    Sweep.DataSpaces.assign(99 * N, TComplex{});
    Sweep.MeasSlot = 0;
    for (int i = 0; i < N; ++i)
        for (int mask : {1, 2, 4, 8}) DeembedPoints(i, mask, false);
    check("one parameter at a time");

    // Only the thru delay: everything turns backwards.
    Calibration.PortExtDelay1 = Calibration.PortExtDelay2 = 0;
    UpdateDeembedding();
    const double w = 2 * Pi * Sweep.Frequencies[3];
    ExpectComplexNear(Block(1, 3), C(Device[3][0]) * std::polar(1.0, -4 * Pi * Sweep.Frequencies[3] * 10e-12), 1e-14, "S11");
    ExpectComplexNear(Block(0, 3), C(Device[3][2]) * std::polar(1.0, -w * 10e-12), 1e-14, "S21");
}

// A batch holds the all-point work of the ideal delays back and runs it once, with the device
// and settings of its end; nested batches run it at the outermost end. The network modes are
// not held, and a batch left by an exception leaves the work to the next update.
TEST_F(Ports, BatchDeembedsOnceWithWhatItFindsAtTheEnd) {
    Calibration.PortExtMode = 0;
    Calibration.PortExtOn = true;
    Calibration.PortExtDelay1 = 30e-12;
    Calibration.PortExtDelay2 = 50e-12;
    Calibration.PortExtThruDelay = 10e-12;
    const auto untouched = [] {
        for (int b : {0, 1, 2, 3, 98})
            for (int i = 0; i < N; ++i)
                if (!Same(Block(b, i), {})) return false;
        for (const TComplex& z : Sweep.S2PForward)
            if (!Same(z, {})) return false;
        return Calibration.DelayPhaseTable[3].SinS11 == 0 && Calibration.DelayPhaseTable[3].CosS11 == 1;
    };
    const uint64_t fills = NoiseFillCount();
    const TTwoPortMatrix later = {Device[4][3], Device[4][2], Device[4][1], Device[4][0]};
    {
        TDeembeddingBatch outer;
        {
            TDeembeddingBatch inner;
            UpdateDeembedding();
            FillNoiseBlock();
        }
        EXPECT_TRUE(untouched());
        SetDevice(2, later);  // the data stored after the held update is what counts
        UpdateDeembedding();
        EXPECT_TRUE(untouched());
        EXPECT_EQ(NoiseFillCount(), fills);
        outer.Finish();
        outer.Finish();
    }
    EXPECT_EQ(NoiseFillCount(), fills + 1);
    for (int i = 0; i < N; ++i) EXPECT_GT(std::abs(C(Block(98, i))), 0) << i;
    const double w = 2 * Pi * Sweep.Frequencies[2];
    ExpectComplexNear(Block(1, 2), C(later[0]) * std::polar(1.0, 2 * w * 20e-12), 1e-14, "S11");
    ExpectComplexNear(Block(0, 2), C(later[2]) * std::polar(1.0, w * 70e-12), 1e-14, "S21");
    ExpectComplexNear(Sweep.S2PReverse[N + 2], C(later[3]) * std::polar(1.0, 2 * w * 40e-12), 1e-14, "buffer S22");
    EXPECT_NEAR(Calibration.DelayPhaseTable[3].SinS21, std::sin(2 * Pi * Sweep.Frequencies[3] * 70e-12), 1e-15);

    // Without delays every table entry is the no-turn entry again.
    Calibration.PortExtOn = false;
    UpdateDeembedding();
    for (const TDelayPhase& p : Calibration.DelayPhaseTable) {
        EXPECT_EQ(p.SinS11, 0);
        EXPECT_EQ(p.CosS11, 1);
        EXPECT_EQ(p.SinS21, 0);
        EXPECT_EQ(p.CosS21, 1);
        EXPECT_EQ(p.SinS22, 0);
        EXPECT_EQ(p.CosS22, 1);
    }

    // A network mode runs each update when it comes.
    Calibration.PortExtMode = 2;
    Sweep.DataSpaces.assign(99 * N, TComplex{});
    {
        TDeembeddingBatch batch;
        UpdateDeembedding();
        EXPECT_TRUE(Same(Block(1, 2), later[0]));
    }

    // Left by an exception: nothing runs at the unwinding, and nothing stays held.
    Calibration.PortExtMode = 0;
    Sweep.DataSpaces.assign(99 * N, TComplex{});
    try {
        TDeembeddingBatch batch;
        UpdateDeembedding();
        throw std::runtime_error("load failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(Same(Block(1, 2), {}));
    UpdateDeembedding();
    EXPECT_TRUE(Same(Block(1, 2), later[0]));
}

TEST_F(Ports, LosslessLineIsAPureDelay) {
    Calibration.PortExtMode = 1;
    Calibration.TLineRdc = Calibration.TLineRskin = Calibration.TLineGdc = Calibration.TLineGac = 0;
    Calibration.TLineZ0 = 50;
    Calibration.TLineLength1 = 1.5;
    Calibration.TLineLength2 = 0.25;
    BuildLineNetworks();
    for (int i = 0; i < N; ++i) {
        const double beta = 2 * Pi * Sweep.Frequencies[i] / (0.66 * 299792458);
        ExpectComplexNear(Block(90, i), 0.0, 1e-12, "A S11");
        ExpectComplexNear(Block(89, i), std::polar(1.0, -beta * 1.5), 1e-9, "A S21");
        ExpectComplexNear(Block(93, i), std::polar(1.0, -beta * 0.25), 1e-9, "B S21");
        EXPECT_TRUE(Same(Block(91, i), Block(89, i)));
        EXPECT_TRUE(Same(Block(96, i), Block(94, i)));
    }
}

TEST_F(Ports, EmbeddingThenDeembeddingGivesTheDeviceBack) {
    // Lossy lines, mismatched (75 ohm) and of different lengths, or transformers, embedded on
    // the device; that
    // result, taken as the corrected data, with the same lines de-embedded is the device again
    // (a complete two-port measurement: the full cascade).
    for (int mode : {1, 2}) {
        SetUp();
        Sweep.S2PBufferValid = true;
        Calibration.PortExtMode = mode;
        Calibration.PortExtOn = true;
        Calibration.TLineZ0 = 75;
        Calibration.TLineLength1 = 0.8;
        Calibration.TLineLength2 = 2.1;
        Calibration.TrafoZ1 = 12.5;
        Calibration.TrafoZ2 = 200;
        Calibration.PortExtEmbed = true;
        UpdateDeembedding();
        for (int i = 0; i < N; ++i) {
            const TTwoPortMatrix embedded = Shown(i);
            EXPECT_GT(std::abs(C(embedded[2]) - C(Device[i][2])), 1e-3);
            SetDevice(i, embedded);
        }
        Calibration.PortExtEmbed = false;
        UpdateDeembedding();
        for (int i = 0; i < N; ++i)
            for (int s = 0; s < 4; ++s) ExpectComplexNear(Shown(i)[s], C(Device[i][s]), 1e-12, "mode " + std::to_string(mode));
    }
}

TEST_F(Ports, OnePathFormsOrTheFullCascade) {
    // A device without reverse transmission and with matched port 2 behind a transformer: the
    // one-path forms are exact for it; for the sample device only the cascade is, which -2 uses
    // when the two-port buffer is valid and -1 always.
    Calibration.PortExtMode = 2;
    Calibration.PortExtOn = true;
    Calibration.PortExtEmbed = true;
    Calibration.TrafoZ1 = 30;
    Calibration.TrafoZ2 = 70;
    BuildTransformerNetworks();
    const TTwoPortMatrix x{Block(90, 0), Block(91, 0), Block(89, 0), Block(92, 0)};
    const TTwoPortMatrix y{Block(94, 0), Block(95, 0), Block(93, 0), Block(96, 0)};
    TTwoPortMatrix expected, xd;
    CascadeTwoPorts(x, Device[1], xd);
    CascadeTwoPorts(xd, y, expected);
    struct Case { int point; bool valid; bool cascade; } cases[] = {{-2, false, false}, {-2, true, true}, {-1, false, true}};
    for (const auto& c : cases) {
        Sweep.DataSpaces.assign(99 * N, TComplex{});
        BuildTransformerNetworks();
        Sweep.S2PBufferValid = c.valid;
        DeembedPoints(c.point, 15, false);
        const TTwoPortMatrix shown = Shown(1);
        EXPECT_EQ(std::abs(C(shown[0]) - C(expected[0])) < 1e-12, c.cascade) << c.point << " " << c.valid;
        if (c.cascade) {
            for (int s = 0; s < 4; ++s) ExpectComplexNear(shown[s], C(expected[s]), 1e-12, "cascade");
            ExpectComplexNear(Sweep.S2PForward[N + 1], C(expected[0]), 0, "buffer");
        }
    }
    // The one-path S11 and S21 of a unilateral device with matched output: exact, where the
    // cascade moves its vanishing determinant off zero.
    const TCx s11(0.3, 0.1), s21(0.5, -0.4);
    SetDevice(2, {T(s11), {0, 0}, T(s21), {0, 0}});
    Sweep.S2PBufferValid = false;
    DeembedPoints(-2, 15, false);
    const TCx x11 = C(x[0]), x12 = C(x[1]), x21 = C(x[2]), x22 = C(x[3]), y21 = C(y[2]);
    ExpectComplexNear(Block(1, 2), x11 + x12 * x21 * s11 / (1.0 - x22 * s11), 1e-15, "one-path S11");
    ExpectComplexNear(Block(0, 2), x21 * s21 * y21 / (1.0 - x22 * s11), 1e-15, "one-path S21");
    Sweep.S2PBufferValid = true;
    DeembedPoints(-2, 15, false);
    EXPECT_GT(std::abs(C(Block(1, 2)) - (x11 + x12 * x21 * s11 / (1.0 - x22 * s11))), 1e-11);
}

TEST_F(Ports, TwoPortAlgebra) {
    // A network and its inverse cascade to an ideal thru, both ways round.
    const TTwoPortMatrix n{T({0.2, 0.1}), T({0.7, -0.2}), T({0.6, -0.3}), T({-0.1, 0.25})};
    TTwoPortMatrix inverse, thru;
    InvertTwoPort(n, inverse);
    for (bool inverseFirst : {false, true}) {
        CascadeTwoPorts(inverseFirst ? inverse : n, inverseFirst ? n : inverse, thru);
        ExpectComplexNear(thru[0], 0.0, 1e-14, "S11");
        ExpectComplexNear(thru[1], 1.0, 1e-14, "S12");
        ExpectComplexNear(thru[2], 1.0, 1e-14, "S21");
        ExpectComplexNear(thru[3], 0.0, 1e-14, "S22");
    }
    // A vanishing determinant is moved off zero by j 1e-8 on S11 and S22.
    TTwoPortMatrix open{T({0.5, 0}), {0, 0}, {0, 0}, {0, 0}};
    TComplex det;
    DetTwoPort(open, det);
    ExpectComplexNear(open[0], TCx(0.5, 1e-8), 0, "nudged S11");
    ExpectComplexNear(open[3], TCx(0, 1e-8), 0, "nudged S22");
    ExpectComplexNear(det, TCx(0.5, 1e-8) * TCx(0, 1e-8), 1e-30, "determinant");
    TComplex negated;
    NegMulComplex({2, 1}, {0, 3}, negated);
    ExpectComplexNear(negated, TCx(3, -6), 0, "-(A B)");
}

TEST_F(Ports, TransformersOf50OhmAreThrus) {
    Calibration.PortExtMode = 2;
    Calibration.PortExtOn = true;
    UpdateDeembedding();
    for (int i = 0; i < N; ++i)
        for (int s = 0; s < 4; ++s) ExpectComplexNear(Shown(i)[s], C(Device[i][s]), 1e-15, "50 ohm");
    Calibration.TrafoZ1 = 0;  // floored, not a division by zero
    Calibration.TrafoZ2 = -5;
    BuildTransformerNetworks();
    for (int b = 89; b <= 96; ++b) EXPECT_TRUE(std::isfinite(Block(b, 0).Re)) << b;
}

TEST_F(Ports, NetworksOfTheWindowInModeThree) {
    test::TRecordingPortNetworkView view;
    view.OnEvaluate = [] {
        for (int i = 0; i < N; ++i) {
            // A 3 dB attenuator at port 1, a thru at port 2.
            const double a = std::sqrt(0.5);
            for (int b : {89, 91}) Sweep.DataSpaces[b * N + i] = {a, 0};
            for (int b : {93, 95}) Sweep.DataSpaces[b * N + i] = {1, 0};
        }
    };
    Calibration.PortExtMode = 3;
    Calibration.PortExtOn = true;
    Calibration.PortExtEmbed = true;
    Sweep.S2PBufferValid = true;
    UpdateDeembedding();
    EXPECT_EQ(view.Evaluations, 1);
    ExpectComplexNear(Block(0, 2), C(Device[2][2]) * std::sqrt(0.5), 1e-15, "S21");
    ExpectComplexNear(Block(1, 2), C(Device[2][0]) * 0.5, 1e-15, "S11");
}
