#include "measure/PlanePoints.h"

#include "state/AppState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/ComplexExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

using namespace quib;
using quib::test::ExpectComplexNear;

namespace {

using TCx = std::complex<double>;
constexpr double Pi = std::numbers::pi;

class PlanePoints : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = 3;
        Sweep.DataSpaces.assign(99 * 3, TComplex{});
        Traces.TraceType[2] = 5;  // Mem2
        Traces.YRefLevel[2] = 0.2;
        Traces.YPerDiv[2] = 0.1;
        Display.rDivs = 4;         // outer circle at 0.2 + 0.4 = 0.6
    }
    static void Set(int32_t i, TCx z) { Sweep.DataSpaces[5 * 3 + i] = {z.real(), z.imag()}; }
};

}  // namespace

TEST_F(PlanePoints, PolarCentreAndOuterCircle) {
    Set(0, std::polar(0.2, 1.0));  // the centre level
    Set(1, std::polar(0.6, 2.0));  // one radius out, in its direction
    Set(2, std::polar(0.1, 3.0));  // below the centre level: at the centre
    PreparePolarTrace(2);
    ASSERT_EQ(Sweep.DispPointsA.size(), 3u);
    ExpectComplexNear(Sweep.DispPointsA[0], 0.0, 1e-14);
    ExpectComplexNear(Sweep.DispPointsA[1], std::polar(1.0, 2.0), 1e-14);
    ExpectComplexNear(Sweep.DispPointsA[2], 0.0, 1e-14);
    ExpectComplexNear(Sweep.DispPointsB[1], std::polar(0.6, 2.0), 1e-14, "the value itself");
}

TEST_F(PlanePoints, RadarAnglesAndLevels) {
    Traces.AngStart[2] = 0.5;
    Traces.AngStop[2] = 2.5;
    Traces.YRefLevel[2] = -40;
    Traces.YPerDiv[2] = 10;
    Set(0, 0.0);
    Set(1, 0.1);
    Set(2, {0, 1});
    PrepareRadarTraceDb(2);
    ExpectComplexNear(Sweep.DispPointsB[0], {-200, 0.5}, 1e-14, "zero reads -200 dB at the start angle");
    ExpectComplexNear(Sweep.DispPointsA[0], 0.0, 1e-14);
    ExpectComplexNear(Sweep.DispPointsB[1], {-20, 1.5}, 1e-14);
    // Radius 0.5 at 1.5 rad, counted from the vertical axis: (r sin a, r cos a).
    ExpectComplexNear(Sweep.DispPointsA[1], {0.5 * std::sin(1.5), 0.5 * std::cos(1.5)}, 1e-14);
    ExpectComplexNear(Sweep.DispPointsA[2], {std::sin(2.5), std::cos(2.5)}, 1e-14);

    Traces.YRefLevel[2] = 0;
    Traces.YPerDiv[2] = 0.25;
    App.OperationMode = 3;  // levels of the spectrum analyzer are scaled
    Sweep.SALevelFactor = 2;
    PrepareRadarTraceLin(2);
    ExpectComplexNear(Sweep.DispPointsB[1], {0.2, 1.5}, 1e-14);
    ExpectComplexNear(Sweep.DispPointsA[2], {2 * std::sin(2.5), 2 * std::cos(2.5)}, 1e-14);
}

TEST_F(PlanePoints, RadarOfOnePointSitsAtTheStartAngle) {
    Sweep.PlotSpaces[6] = {{1e6, {0.5, 0}}};
    Traces.AngStart[2] = 0.7;
    Traces.AngStop[2] = 2.0;
    Traces.YRefLevel[2] = 0;
    PrepareRadarMemoryLin(2, 6);
    ASSERT_EQ(Sweep.DispPointsB.size(), 1u);
    EXPECT_EQ(Sweep.DispPointsB[0].Im, 0.7);
    EXPECT_DOUBLE_EQ(InterpolateTraceRange(2, 1, 0), (0.7 + 2.0) / 2 * 180 / Pi);
    EXPECT_DOUBLE_EQ(InterpolateTraceRange(2, 3, 1), (0.7 + 2.0) / 2 * 180 / Pi);
    EXPECT_DOUBLE_EQ(InterpolateTraceRange(2, 3, 2), 2.0 * 180 / Pi);
}

TEST_F(PlanePoints, SmithRereferencedAndFaultsKeepThePoint) {
    Set(0, {0.3, -0.2});
    Set(1, {1, 0});  // the open: its impedance does not exist
    Set(2, {-0.5, 0.5});
    Sweep.DispPointsA.assign(3, {9, 9});
    PrepareSmithTrace(2);
    ExpectComplexNear(Sweep.DispPointsA[0], {0.3, -0.2}, 1e-14, "50 ohms: unchanged");
    ExpectComplexNear(Sweep.DispPointsA[2], {-0.5, 0.5}, 1e-14);

    Display.RenormZ0 = {75, 25};
    Sweep.PlotSpaces[0] = {{1e6, {0.3, -0.2}}, {2e6, {0, 0}}};
    PrepareSmithMemory(0);
    ASSERT_EQ(Sweep.DispPointsA.size(), 2u);
    const TCx z = 50.0 * (1.0 + TCx(0.3, -0.2)) / (1.0 - TCx(0.3, -0.2)) + TCx(0, 25);
    ExpectComplexNear(Sweep.DispPointsA[0], (z - 75.0) / (z + 75.0), 1e-14);
    ExpectComplexNear(Sweep.DispPointsA[1], (TCx(50, 25) - 75.0) / (TCx(50, 25) + 75.0), 1e-14);

    // A point whose conversion is refused keeps its previous entry: next to the open the
    // impedance's reactance (2e100 x 50 ohms) is beyond what the division takes.
    Sweep.PlotSpaces[0] = {{1e6, {1, 1e-100}}};
    Sweep.DispPointsA.assign(1, {4, 5});
    PrepareSmithMemory(0);
    ExpectComplexNear(Sweep.DispPointsA[0], {4, 5}, 1e-14);
}

TEST_F(PlanePoints, NothingWhileBusyOrOutOfRange) {
    Set(1, 0.5);
    Sweep.DispPointsA.assign(1, {4, 4});
    Sweep.DataSpaceUpdating = true;
    PreparePolarTrace(2);
    PrepareSmithTrace(2);
    PrepareRadarMemoryDb(2, 0);
    Sweep.DataSpaceUpdating = false;
    PreparePolarTrace(7);
    PreparePolarMemory(2, 11);
    Traces.TraceType[2] = 99;  // a damaged setting names no data space
    PrepareSmithTrace(2);
    EXPECT_EQ(Sweep.DispPointsA.size(), 1u);
    EXPECT_EQ(Sweep.DispPointsA[0].Re, 4);
}
