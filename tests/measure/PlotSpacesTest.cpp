#include "measure/PlotSpaces.h"

#include "core/ComplexMath.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quib;

namespace {

constexpr double Pi = std::numbers::pi;

class ResamplePlotSpace_ : public ::testing::Test {
protected:
    void SetUp() override { SetGrid({1, 2, 3, 4, 5}); }
    void TearDown() override { Sweep.Reset(); }
    void SetGrid(TFloatArray f) {
        Sweep.Reset();
        Sweep.NumPoints = static_cast<int32_t>(f.size());
        Sweep.Frequencies = std::move(f);
        Sweep.DataSpaces.assign(99 * Sweep.Frequencies.size(), TComplex{});
    }
    TComplex& Point(int32_t block, int32_t i) { return Sweep.DataSpaces[block * Sweep.NumPoints + i]; }
};

}  // namespace

TEST_F(ResamplePlotSpace_, SameGridReproducesThePlotSpace) {
    TMemArray& space = Sweep.PlotSpaces[4];
    for (int32_t i = 0; i < 5; ++i) space.push_back({Sweep.Frequencies[i], {0.1 * i - 0.2, 0.3 - 0.05 * i * i}});
    ResamplePlotSpace(4);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(Point(27, i).Re, space[i].Value.Re, 1e-15) << i;
        EXPECT_NEAR(Point(27, i).Im, space[i].Value.Im, 1e-15) << i;
    }
}

TEST_F(ResamplePlotSpace_, MagnitudeAndPhaseAlongTheShorterWayAndBeyondTheEnds) {
    // Two entries at 2 and 4 Hz: magnitude 1 to 3, phase 170 to -170 degrees (20 degrees
    // apart across the negative real axis, not 340 the other way round).
    Sweep.PlotSpaces[0] = {{2, MakePolar(1, 170 * Pi / 180)}, {4, MakePolar(3, -170 * Pi / 180)}};
    ResamplePlotSpace(0);
    struct Case { int32_t point; double mag, deg; } cases[] = {
        {0, 0, 160},    // 1 Hz: extrapolated below the first entry
        {1, 1, 170},
        {2, 2, 180},    // midway
        {3, 3, 190},
        {4, 4, 200},    // 5 Hz: extrapolated above the last entry
    };
    for (const auto& c : cases) {
        const TComplex expected = MakePolar(c.mag, c.deg * Pi / 180);
        EXPECT_NEAR(Point(23, c.point).Re, expected.Re, 1e-12) << c.point;
        EXPECT_NEAR(Point(23, c.point).Im, expected.Im, 1e-12) << c.point;
    }
}

TEST_F(ResamplePlotSpace_, HalfATurnApartIsNotFolded) {
    // From +90 to -90 degrees the difference is exactly -180: it is taken as it is, so the phase
    // runs through 0 (as the calibration's magnitude-phase interpolation has it), just as the
    // difference of +180 from -90 to +90 does.
    struct Case { TComplex z1, z2; double deg[5]; } cases[] = {
        {{0, 1}, {0, -1}, {90, 45, 0, -45, -90}},
        {{0, -1}, {0, 1}, {-90, -45, 0, 45, 90}},
    };
    for (const auto& c : cases) {
        Sweep.PlotSpaces[5] = {{1, c.z1}, {5, c.z2}};
        ResamplePlotSpace(5);
        for (int32_t i = 0; i < 5; ++i) {
            const TComplex expected = MakePolar(1, c.deg[i] * Pi / 180);
            EXPECT_NEAR(Point(28, i).Re, expected.Re, 1e-12) << c.z1.Im << " " << i;
            EXPECT_NEAR(Point(28, i).Im, expected.Im, 1e-12) << c.z1.Im << " " << i;
        }
    }
}

TEST_F(ResamplePlotSpace_, FinerPlotSpaceIsFollowedSegmentBySegment) {
    // A plot space with many entries between the grid points: each point takes its own pair.
    TMemArray& space = Sweep.PlotSpaces[9];
    for (int i = 0; i <= 60; ++i) {
        const double f = 0.5 + 0.1 * i;
        space.push_back({f, MakePolar(1 + 0.1 * f * f, 0.2 * f)});
    }
    ResamplePlotSpace(9);
    for (int32_t i = 0; i < 5; ++i) {
        const double f = Sweep.Frequencies[i];
        EXPECT_NEAR(AbsComplex(Point(32, i)), 1 + 0.1 * f * f, 1e-12) << i;
        EXPECT_NEAR(ArgComplex(Point(32, i)), 0.2 * f, 1e-12) << i;
    }
}

TEST_F(ResamplePlotSpace_, SingleEntryHoldsEverywhere) {
    Sweep.PlotSpaces[1] = {{3.5, {0.25, -0.5}}};
    ResamplePlotSpace(1);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Point(24, i).Re, 0.25);
        EXPECT_EQ(Point(24, i).Im, -0.5);
    }
}

TEST_F(ResamplePlotSpace_, NothingToDo) {
    for (int32_t i = 0; i < 5; ++i) Point(23, i) = Point(33, i) = {7, 7};
    ResamplePlotSpace(0);  // empty plot space
    EXPECT_EQ(Point(23, 2).Re, 7);
    Sweep.PlotSpaces[10] = {{1, {1, 1}}, {5, {2, 2}}};
    ResamplePlotSpace(10);  // block 33 is custom trace 1, not a plot view
    EXPECT_EQ(Point(33, 2).Re, 7);
    ResamplePlotSpace(-1);
    ResamplePlotSpace(11);
    // Data spaces shorter than the grid asks: no write past their end.
    Sweep.PlotSpaces[3] = {{1, {1, 1}}, {5, {2, 2}}};
    Sweep.DataSpaces.resize(26 * 5 + 2);
    ResamplePlotSpace(3);
    EXPECT_EQ(Sweep.DataSpaces[26 * 5].Re, 0);
}

TEST_F(ResamplePlotSpace_, RepeatedFrequencyTakesTheFirstValue) {
    Sweep.PlotSpaces[2] = {{3, {1, 0}}, {3, {5, 0}}};
    ResamplePlotSpace(2);
    for (int32_t i = 0; i < 5; ++i) EXPECT_NEAR(Point(25, i).Re, 1, 1e-15) << i;
}
