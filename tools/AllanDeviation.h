// tools/AllanDeviation.h
#pragma once
#include "state/Colors.h"
#include "state/FloatTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quib {

// The Allan deviation of a zero-span record: one complex value per sweep point, taken at a fixed
// time step, read as the phase record of a signal. The overlapping Allan deviation of its
// fractional frequency is computed for averaging times that are multiples n of the time per
// point tau0.

// One curve: the deviation at each averaging time (s), and its colour.
struct TAllan {
    TFloatArray Taus;
    TFloatArray Values;
    TColor Color = clBlue;
};

// The unwrapped phase (radians) of M values: the phase of the first, then the phase steps
// summed, so the phase follows the signal through any number of turns.
void ComputeAllanPhase(const TComplex* z, size_t m, TFloatArray& phase);
// The same for data space Channel of the sweep; Tau0 the time per point in seconds. False (Phase
// emptied) for a channel that is no data space.
bool ComputeAllanPhase(int32_t channel, TFloatArray& phase, double& tau0);

// The averaging factors of a record of M points: every n from 1 to (M - 1) div 2 while that work
// stays modest (records up to some ten thousand points), otherwise the octaves 1, 2, 4, ...
// of the same span, so that a record of a million points is done in moments, not hours.
std::vector<int32_t> AllanFactors(size_t m);

// The deviations of Phase at the given factors: sigma(n) = sqrt(sum / (2 C n^2 tau0^2)) over the
// C = M - 2n second differences phi[i+2n] - 2 phi[i+n] + phi[i], turned into fractional
// frequency at CentreFrequency (Hz): sigma / (2 pi CentreFrequency). Progress(k, count) is told
// before each factor. A factor outside 1 .. (M - 1) div 2 is left out.
void ComputeAllanDeviation(const TFloatArray& phase, double tau0, double centreFrequency,
                           const std::vector<int32_t>& factors, TAllan& curve,
                           const std::function<void(size_t k, size_t count)>& progress = {});

// The plot's value range over the curves: their smallest and largest value (a curve whose
// smallest value is exactly 0 does not lower the minimum); a minimum not above 0 becomes 2e-20,
// a maximum not above 0 makes the range 2e-6 .. 0.5; then the minimum is halved and the maximum
// doubled.
void AllanValueRange(const std::vector<const TAllan*>& curves, double& lo, double& hi);

// The text file of a curve: one line per value, the averaging time, a blank and the deviation,
// both in the 23-character real form, lines ended by CR LF.
std::string AllanCurveText(const TAllan& curve);

}  // namespace quib
