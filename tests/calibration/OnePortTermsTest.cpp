#include "calibration/OnePortTerms.h"

#include "calibration/CalKitFile.h"
#include "calibration/CalKitModel.h"
#include "calibration/ErrorCorrection.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/ComplexExpect.h"
#include "tests/support/ErrorBox.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

constexpr double Pi = std::numbers::pi;

class OnePort : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCalKitModels();  // no model compiled yet, whatever ran before in this process
        SizeCalibrationArrays(N);
        Sweep.Frequencies.resize(N);
        for (int i = 0; i < N; ++i) Sweep.Frequencies[i] = 1e6 + 100e6 * i;
        Sweep.DataSpaces.assign(99 * N, TComplex{});
    }
    // The raw readings of standards with the reflections Short, Open, Load at point I of slot
    // Slot behind the error box.
    static void MeasureStandards(int slot, int i, const TPortErrors& e, TCx shortStd, TCx open, TCx load) {
        Calibration.MeasShort[slot][i] = ToT(MeasureReflection(e, shortStd));
        Calibration.MeasOpen[slot][i] = ToT(MeasureReflection(e, open));
        Calibration.MeasLoad[slot][i] = ToT(MeasureReflection(e, load));
    }
    static constexpr int N = 9;
};

TCx Reflection(TCx z) { return (z - 50.0) / (z + 50.0); }

// Reflections across the chart.
TCx Device(int i) { return std::polar(0.05 + 0.1 * i, 0.7 * i - 2.0); }

}  // namespace

TEST_F(OnePort, IdealStandardsRemoveARandomErrorBoxInEverySlot) {
    for (int slot = 0; slot < 4; ++slot) {
        Sweep.MeasDirection = slot;
        for (int i = 0; i < N; ++i)
            MeasureStandards(slot, i, slot < 2 ? ForwardErrors(i + slot) : ReverseErrors(i + slot), -1.0, 1.0, 0.0);
        ComputeOnePortErrorTerms();
        for (int i = 0; i < N; ++i) {
            const TPortErrors e = slot < 2 ? ForwardErrors(i + slot) : ReverseErrors(i + slot);
            TComplex g;
            CorrectOnePort(ToT(MeasureReflection(e, Device(i))), i, g);
            ExpectComplexNear(g, Device(i), 1e-12, "slot " + std::to_string(slot), i);
        }
    }
    EXPECT_TRUE(Calibration.OnePortA[0].size() == N);
}

TEST_F(OnePort, WorkedCases) {
    // Ideal readings give the identity; coinciding standards give all-zero terms.
    struct Case { TCx s, o, l, a, b, c; } cases[] = {
        {-1.0, 1.0, 0.0, 1.0, 0.0, 0.0},
        {{0.3, 0.1}, {0.3, 0.1}, {0.3, 0.1}, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        Calibration.MeasShort[0][0] = ToT(c.s);
        Calibration.MeasOpen[0][0] = ToT(c.o);
        Calibration.MeasLoad[0][0] = ToT(c.l);
        ComputeOnePortErrorTerms();
        ExpectComplexNear(Calibration.OnePortA[0][0], c.a, 0, "A", 0);
        ExpectComplexNear(Calibration.OnePortB[0][0], c.b, 0, "B", 0);
        ExpectComplexNear(Calibration.OnePortC[0][0], c.c, 0, "C", 0);
        Calibration.CalStandardModel = 1;
        ComputeOnePortTermsAtPoint(0, {0, 0});
        ExpectComplexNear(Calibration.OnePortA[0][0], c.a, 1e-15, "A of the general solution", 0);
        ExpectComplexNear(Calibration.OnePortC[0][0], c.c, 1e-15, "C of the general solution", 0);
    }
}

TEST_F(OnePort, StandardModelsRemoveTheErrorBox) {
    // Imperfect standards as the simple kit model describes them: the general three-standard
    // solution takes them out exactly, which the ideal solution does not.
    Calibration.CalStandardModel = 0;
    Calibration.DelayOpen = 25e-12;
    Calibration.DelayShort = -12e-12;
    Calibration.R_Load = 48;
    Calibration.C_Load = 40e-15;
    Calibration.L_Load = 0.3e-9;
    Calibration.DelayLoad = 3e-12;
    Sweep.MeasDirection = 2;
    for (int i = 0; i < N; ++i) {
        const TKitStandards k = KitStandards(i);
        MeasureStandards(2, i, ReverseErrors(i), k.Short, k.Open, k.Load);
    }
    ComputeExtendedCalParams();
    for (int i = 0; i < N; ++i) {
        TComplex g;
        CorrectOnePort(ToT(MeasureReflection(ReverseErrors(i), Device(i))), i, g);
        ExpectComplexNear(g, Device(i), 1e-12, "with models", i);
    }
    ComputeOnePortErrorTerms();
    TComplex g;
    CorrectOnePort(ToT(MeasureReflection(ReverseErrors(N - 1), Device(N - 1))), N - 1, g);
    EXPECT_GT(std::abs(ToC(g) - Device(N - 1)), 1e-3);
}

TEST_F(OnePort, PointsBeyondTheReadingsAreLeftOut) {
    Calibration.OnePortA[0].assign(N, TComplex{7, 7});
    for (int i = 0; i < N; ++i) MeasureStandards(0, i, ForwardErrors(i), -1.0, 1.0, 0.0);
    Calibration.MeasLoad[0].resize(4);
    ComputeOnePortErrorTerms();
    EXPECT_NE(Calibration.OnePortA[0][3].Re, 7);
    EXPECT_EQ(Calibration.OnePortA[0][4].Re, 7);
    Sweep.MeasDirection = 4;  // no slot
    EXPECT_NO_FATAL_FAILURE(ComputeOnePortErrorTerms());
    EXPECT_NO_FATAL_FAILURE(ComputeExtendedCalParams());
}

TEST_F(OnePort, LLCStandardRefinesTheLoadPhase) {
    // The true load is 50 + 6j ohm, but the kit only knows its magnitude (a real load of that
    // magnitude). A low-loss capacitor of known phase lets the refinement find the load's
    // phase: afterwards the terms remove the error box, the capacitance is found and data
    // space 7 counts the steps.
    Calibration.CalStandardModel = 2;
    const TCx trueLoad(50, 6);
    Calibration.CalExtModelExpr[3] = "z2s(" + std::to_string(std::abs(trueLoad)) + ")";
    ASSERT_TRUE(CompileStdModel(3, false));
    T_LLC_Pars llc;
    llc.Name = "C100";
    llc.CNom = 100e-12;
    llc.InUse = true;
    SetLLCRecommendedRange(llc);
    Calibration.LLCStandards = {llc};
    ASSERT_TRUE(CompileLLCStandard(0, "0.05", false));
    Calibration.LLCMeasured[0][0].resize(N);
    for (int i = 0; i < N; ++i) {
        const TPortErrors e = ForwardErrors(i);
        MeasureStandards(0, i, e, -1.0, 1.0, Reflection(trueLoad));
        const double w = 2 * Pi * Sweep.Frequencies[i];
        Calibration.LLCMeasured[0][0][i] = ToT(MeasureReflection(e, Reflection(TCx(0.05, -1 / (w * 100e-12)))));
    }
    Calibration.CalStatus[0] = 7 | CalLLCFirst;
    ComputeExtendedCalParams();
    for (int i = 0; i < N; ++i) {
        TComplex g;
        CorrectOnePort(ToT(MeasureReflection(ForwardErrors(i), Device(i))), i, g);
        ExpectComplexNear(g, Device(i), 1e-7, "refined", i);
        const TComplex steps = Sweep.DataSpaces[7 * N + i];
        EXPECT_GE(steps.Re, 1) << i;
        EXPECT_LE(steps.Re, 25) << i;
        EXPECT_NEAR(steps.Im, 100e-12, 1e-18) << i;
    }
    EXPECT_NEAR(Calibration.LLCStandards[0].CMeas, 100e-12, 1e-18);

    // Without an LLC reading in the status the load keeps its model: the error shows.
    Calibration.CalStatus[0] = 7;
    ComputeExtendedCalParams();
    TComplex g;
    CorrectOnePort(ToT(MeasureReflection(ForwardErrors(4), Device(4))), 4, g);
    EXPECT_GT(std::abs(ToC(g) - Device(4)), 1e-3);
}

TEST_F(OnePort, LLCRangesSplitTheSweepAtTheCrossovers) {
    // Points at 1, 101, ..., 801 MHz. Standards centred at 50, 200 and 400 MHz (ranges 25..100,
    // 100..400, 200..800): crossovers at 100 and 282.8 MHz.
    struct Std { double from, to; bool inUse, measured; };
    const Std stds[] = {{200e6, 800e6, true, true}, {25e6, 100e6, true, true}, {1e6, 2e6, false, true},
                        {100e6, 400e6, true, true}, {1e6, 2e6, true, false}};
    for (const Std& s : stds) {
        T_LLC_Pars llc;
        llc.FFrom = s.from;
        llc.FTo = s.to;
        llc.InUse = s.inUse;
        const size_t k = Calibration.LLCStandards.size();
        Calibration.LLCStandards.push_back(llc);
        if (s.measured) Calibration.LLCMeasured[0][k].assign(N, TComplex{});
    }
    std::vector<TLLCRange> ranges;
    ASSERT_EQ(BuildLLCRanges(ranges), 3);
    EXPECT_EQ(ranges[0].Std, 1);
    EXPECT_EQ(ranges[0].LastPoint, 1);  // 101 MHz is the first point above 100 MHz
    EXPECT_EQ(ranges[1].Std, 3);
    EXPECT_EQ(ranges[1].LastPoint, 3);  // 301 MHz, above 282.8 MHz
    EXPECT_EQ(ranges[2].Std, 0);
    EXPECT_EQ(ranges[2].LastPoint, N - 1);

    // A single standard covers every point; none gives no range.
    Calibration.LLCStandards.resize(2);
    Calibration.LLCStandards[0].InUse = false;
    ASSERT_EQ(BuildLLCRanges(ranges), 1);
    EXPECT_EQ(ranges[0].Std, 1);
    EXPECT_EQ(ranges[0].LastPoint, N - 1);
    Calibration.LLCStandards[1].InUse = false;
    EXPECT_EQ(BuildLLCRanges(ranges), 0);
}
