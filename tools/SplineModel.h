// tools/SplineModel.h
#pragma once
#include "state/FloatTypes.h"
#include "state/SplineTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// The spline of the model-fitting tool's Splines page: one real spline y(f), one z(f) or both,
// through the grid points of the settings (Tools.OptSF, OptSY, OptSZ with the mode, order and
// end derivatives), evaluated at every sweep frequency into data space 88; and its fits to a
// target expression by the downhill simplex.

// The labels of the Splines page as the engine leaves them (LSErr1, LSErr2), the target field's
// highlight after a failed compilation, the status bar (empty: unchanged) and the page's
// input-error flag.
struct TSplineMessages {
    std::string LSErr1;
    std::string LSErr2;
    bool TargetFailed = false;
    bool InputError = false;
    std::string Status;
};

// The y and z spline objects of the last build.
struct TSplineObjects {
    TAP YPoints;
    TAK YCoeffs;
    TAP ZPoints;
    TAK ZCoeffs;
};
inline TSplineObjects FitSplines;

// y or z at F by Tools.OptSplineOrder: 1 linear interpolation, 2 the quadratic, 3 the cubic
// spline (each continued beyond the grid).
double EvaluateSpline(const TAP& points, const TAK& coeffs, double f);
// Builds the components the mode uses from the settings and writes data space 88 (mode 0 its
// real part, 1 its imaginary part, 2 both, 3 y as magnitude and z as phase); the real-time
// recalibration follows and a redraw is requested. False, with LSErr1 telling why and data space
// 88 unchanged, when a component cannot be built; nothing happens while the grid arrays differ
// in length.
bool BuildAndShowSpline(TSplineMessages& m);

// Compiles the target; messages as on the page ("no Errors" in LSErr2, or the text up to the
// error in LSErr1 and the message in LSErr2).
bool CompileSplineTargetText(const std::string& target, TSplineMessages& m);

// For every grid point the sweep point at or below it (the last point for a grid point at or
// above FStop, 0 at or below FStart); False when a grid point finds none.
bool BuildGridIndexTable(std::vector<int32_t>& index);
// The target at every sweep point; in mode 3 (magnitude, phase) with the phase followed along
// the sweep (no jumps of 2 pi), else (real, imaginary).
void BuildTargetTable(std::vector<TComplex>& table);

// The checks before a fit of the spline itself: grid order, ranges, grid index table, target.
// The grid's start values are then taken from the target (values at the grid points and the
// derivatives at both ends as the check boxes ask) and the spline is built. N, or 0 when the fit
// cannot start.
int32_t PrepareSplineFit(const std::string& target, TSplineMessages& m);
// The checks before a fit of the measured S21 or S11: grid order, ranges, target. N or 0.
int32_t CheckSplineGrid(const std::string& target, TSplineMessages& m);

// The last fits' figures of merit and evaluation counts.
struct TSplineMerits {
    double Y = 0;
    double Z = 0;
    int32_t YCalls = 0;
    int32_t ZCalls = 0;
};
inline TSplineMerits SplineMerits;

// The page's optimisation: Source -1 fits the spline (y, then z, each by its own simplex run) to
// the target; 0 (S21) or 1 (S11) fits that measured data to the target while both components of
// the spline vary together (through the real-time recalibration). The fitted values land in the
// settings as the fields would hold them ("%20.13e"). SplineFitDone tells whether the fit ran (the
// grid and the target were good and no input failed).
void OptimizeSplines(int32_t source, const std::string& target, TSplineMessages& m);
inline bool SplineFitDone = false;

// A remote client's spline fit: target, order 2 or 3, mode 0..3, the grid in MHz and an
// optional range (two entries, MHz).
struct TSplineRequest {
    std::string Expression;
    int32_t Order = 2;
    int32_t Mode = 0;
    TFloatArray GridMHz;
    TFloatArray RangeMHz;
};
// Its results in the order of the answer.
struct TSplineResults {
    double YMerit = 0;
    double YP0 = 0;
    double YPn = 0;
    TFloatArray Y;
    double ZMerit = 0;
    double ZP0 = 0;
    double ZPn = 0;
    TFloatArray Z;
};
// Sets the Splines page up from the request (the window, when it exists, shows it in front and
// shows trace 5 as "Spline"), runs its optimisation and collects the results from the settings.
TSplineResults OptimizeSpline(const TSplineRequest& request);
// "spline " and every number of the results, each "%e ".
std::string SplineResultsText(const TSplineResults& results);

// The RMS distance for a remote client: the Distance page's range is set from the request
// (F1MHz and F2MHz count only when Restricted), then ComputeRMSDistance.
double GetRMSDistance(const std::string& expression, bool restricted, double f1MHz, double f2MHz);

// A value reduced to the precision of a number format of a device memory: Kind 2, 3 or 4 bytes
// of float (single precision; 3 clears its lowest 8 mantissa bits; 2 the calibrator's 16-bit
// format), or 100 + n for n significant digits (truncated). Other kinds return X.
double ReducePrecision(int32_t kind, double x);

}  // namespace quib
