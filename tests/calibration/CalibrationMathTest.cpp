#include "calibration/CalibrationMath.h"

#include "calibration/CalKitModel.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/ComplexExpect.h"
#include "tests/support/ErrorBox.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace quib;
using namespace quib::test;

namespace {

constexpr double Pi = std::numbers::pi;

}  // namespace

TEST(SToYParams, KnownValuesAndTheWayBack) {
    // A reflection of 0.5 on port 1 of an otherwise open two-port... in normalised terms:
    // y11 = (1 - 0.5) / (1 + 0.5).
    TComplex y21, y11, y12, y22;
    SToYParams({0, 0}, {0.5, 0}, {0, 0}, {0, 0}, y21, y11, y12, y22);
    ExpectComplexNear(y11, 1.0 / 3, 1e-15);
    ExpectComplexNear(y22, 1.0, 1e-15);
    ExpectComplexNear(y21, 0.0, 0);

    // The same formulas turn Y back into S; the outputs may be the inputs.
    const TTwoPort s = SampleDevice(3);
    TComplex a21 = ToT(s.S21), a11 = ToT(s.S11), a12 = ToT(s.S12), a22 = ToT(s.S22);
    SToYParams(a21, a11, a12, a22, a21, a11, a12, a22);
    SToYParams(a21, a11, a12, a22, a21, a11, a12, a22);
    ExpectComplexNear(a21, s.S21, 1e-14);
    ExpectComplexNear(a11, s.S11, 1e-14);
    ExpectComplexNear(a12, s.S12, 1e-14);
    ExpectComplexNear(a22, s.S22, 1e-14);
}

TEST(SToYParams, MatchedThruHasNoAdmittanceForm) {
    // D = (1 + 0)(1 + 0) - 1 * 1 = 0: the divisor floor gives zeros, not infinities.
    TComplex y21{9, 9}, y11{9, 9}, y12{9, 9}, y22{9, 9};
    SToYParams({1, 0}, {0, 0}, {1, 0}, {0, 0}, y21, y11, y12, y22);
    for (const TComplex& y : {y21, y11, y12, y22}) ExpectComplexNear(y, 0.0, 0);
}

TEST(ComputeDFTAtTime, HornerSumOverTheSweepStep) {
    Sweep.FStart = 1e6;
    Sweep.FStop = 5e6;
    Sweep.NumPoints = 5;  // df = 1 MHz, point k at k MHz
    const TComplexArray data{{1, 0}, {0, 1}, {-0.5, 0.25}, {0.3, -0.2}, {2, 1}};
    TComplex r;
    ComputeDFTAtTime(data, r, 0);
    ExpectComplexNear(r, TCx(2.8, 2.05), 1e-15);  // T = 0: the plain sum
    const double t = 137e-9;
    TCx sum = 0;
    for (int k = 0; k < 5; ++k) sum += ToC(data[k]) * std::polar(1.0, 2 * Pi * k * 1e6 * t);
    ComputeDFTAtTime(data, r, t);
    ExpectComplexNear(r, sum, 1e-14);
    ComputeDFTAtTimeReal(data, r, t);
    EXPECT_NEAR(r.Re, sum.real(), 1e-14);
    EXPECT_EQ(r.Im, 0);
}

TEST(ComputeDFTAtTime, NeverReadsBeyondTheArray) {
    Sweep.FStart = 1e6;
    Sweep.FStop = 5e6;
    Sweep.NumPoints = 5;
    TComplex r;
    ComputeDFTAtTime({{1, 2}}, r, 1e-6);  // one value although five points are claimed
    ExpectComplexNear(r, TCx(1, 2), 0);
    ComputeDFTAtTime({}, r, 1e-6);
    ExpectComplexNear(r, 0.0, 0);
    Sweep.NumPoints = 1;  // df's divisor is 1
    ComputeDFTAtTime({{3, 4}, {5, 6}}, r, 1e-6);
    ExpectComplexNear(r, TCx(3, 4), 0);
}

TEST(SeriesReactance, RenormalisesAndComesBack) {
    const TCx g = std::polar(0.4, 0.8);
    TComplex r, back;
    AddSeriesReactance(ToT(g), {50, 0}, r);
    ExpectComplexNear(r, g, 1e-15);  // 50 ohms without reactance: unchanged
    AddSeriesReactance(ToT(g), {75, 20}, r);
    const TCx z = 50.0 * (1.0 + g) / (1.0 - g) + TCx(0, 20);
    ExpectComplexNear(r, (z - 75.0) / (z + 75.0), 1e-15);
    RemoveSeriesReactance(r, {75, 20}, back);
    ExpectComplexNear(back, g, 1e-14);
}

TEST(RotatePhase, TurnsByTheAngle) {
    TComplex r;
    RotatePhase({2, 0}, r, Pi / 2);
    ExpectComplexNear(r, TCx(0, 2), 1e-15);
}

TEST(Interpolation, LinearAndMagnitudePhase) {
    TComplex r;
    InterpolateComplexLinear({1, 1}, {3, -1}, r, 10, 20, 25);  // beyond the pair: extrapolated
    ExpectComplexNear(r, TCx(4, -2), 1e-15);
    InterpolateComplexLinear({1, 1}, {3, -1}, r, 10, 10, 25);
    ExpectComplexNear(r, TCx(1, 1), 0);

    // 170 to -170 degrees goes the short way, through 180.
    InterpolateMagPhase(ToT(std::polar(1.0, 170 * Pi / 180)), ToT(std::polar(3.0, -170 * Pi / 180)), r, 1, 2, 1.5);
    ExpectComplexNear(r, std::polar(2.0, Pi), 1e-15);
    InterpolateMagPhase({1, 1}, {3, -1}, r, 5, 5, 7);
    ExpectComplexNear(r, TCx(1, 1), 0);
}

TEST(ThruModel, IdealAndSimpleThru) {
    Sweep.Frequencies = {0, 1e9};
    TComplex t, r, x;
    Calibration.CalStandardModel = 1;
    GetThruModel(t, r, 1);
    ExpectComplexNear(t, 1.0, 0);
    ExpectComplexNear(r, 0.0, 0);
    ApplyThruStd({0.3, 0.1}, {-0.2, 0.4}, x, 1);
    ExpectComplexNear(x, 1.0, 1e-15);  // an ideal thru gives 1 for any A, B with A B != 1
    DeembedThruReflection({0.3, -0.6}, 1, x);
    ExpectComplexNear(x, TCx(0.3, -0.6), 1e-15);

    // The simple thru's delay turns its transmission backwards: 1 ps at 1 GHz is -0.36 degrees.
    Calibration.CalStandardModel = 0;
    Calibration.CalDelThru = 1e-12;
    Calibration.CalTThru = 0.8;
    GetThruModel(t, r, 1);
    ExpectComplexNear(t, std::polar(0.8, -0.36 * Pi / 180), 1e-15);
    ApplyThruStd({0, 0}, {0, 0}, x, 1);
    ExpectComplexNear(x, std::polar(0.8, -0.36 * Pi / 180), 1e-15);
    GetThruModel(t, r, 0);
    ExpectComplexNear(t, 0.8, 1e-15);
}

TEST(ThruModel, ThruBetweenMismatchedPorts) {
    // T (1 - A B) / (1 - R (A + B) + (R^2 - T^2) A B) with R = 0.
    Sweep.Frequencies = {2e9};
    Calibration.CalStandardModel = 0;
    Calibration.CalDelThru = 50e-12;
    Calibration.CalTThru = 0.9;
    const TCx t = std::polar(0.9, -2 * Pi * 2e9 * 50e-12), a(0.1, 0.2), b(-0.15, 0.05);
    TComplex x;
    ApplyThruStd(ToT(a), ToT(b), x, 0);
    ExpectComplexNear(x, t * (1.0 - a * b) / (1.0 - t * t * a * b), 1e-15);
    DeembedThruReflection(ToT(a), 0, x);
    ExpectComplexNear(x, a / (t * t), 1e-15);
}

TEST(ThruModel, ReflectingThruFullForms) {
    // A thru with reflection R, given directly: the full forms of both operations.
    const TCx t(0.7, -0.3), r(0.05, 0.02), a(0.1, 0.2), b(-0.15, 0.05), x(0.3, -0.4);
    TComplex out;
    ApplyThruModel(ToT(t), ToT(r), ToT(a), ToT(b), out);
    ExpectComplexNear(out, t * (1.0 - a * b) / (1.0 - r * (a + b) + (r * r - t * t) * a * b), 1e-15);
    DeembedThruModel(ToT(t), ToT(r), ToT(x), out);
    ExpectComplexNear(out, (x - r) / (t * t - r * r + r * x), 1e-15);
    // Moving a load's reflection through the thru and back gives the load again.
    const TCx load(0.2, 0.1);
    DeembedThruModel(ToT(t), ToT(r), ToT(r + t * t * load / (1.0 - r * load)), out);
    ExpectComplexNear(out, load, 1e-15);
}
