// calibration/SlidingLoad.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// A sliding load's reflection moves on a circle as its slider moves. One raw reflection sweep per
// slider position is collected (Calibration.SlidingLoadData of the port), a circle is fitted per
// point through all positions, and its centres become the LOAD standard's reading.

struct TCircleFit {
    TComplex Centre;
    double Radius = 0;
    double RmsError = 0;  // rms of the positions' distances from the circle
};

// The algebraic least-squares circle through the points: the solution of
// [v t; t m] (a, b) = (o, u) from the points' moments. Fewer than three points, or points on one
// line, leave that system singular: the centre is then the points' mean and the radius their
// rms distance from it, so the fit after every position sweep never fails.
TCircleFit FitCircle(const TComplex* points, size_t count);
// Point Point of every position of Positions (positions shorter than that are left out).
TCircleFit FitCircleAt(const std::vector<TComplexArray>& positions, size_t point);

// Every point of the port's positions fitted into SlidingLoadCentre, SlidingLoadRadius and
// SlidingLoadRmsError, sized by the first position. Nothing without positions.
void FitAll(int32_t port);

// The centres (NumPoints of them) as the LOAD standard of slot Direction (0 forward, 2 reverse):
// measured, and the reflect terms (and the full two-port terms, when all their standards are
// measured) in use. An instrument that measures forward only gets the same for the other
// direction.
void ApplySlidingLoad(int32_t direction);
// "Not enough measurements (n=" N "<3)!" when the port has fewer than three positions, else empty.
std::string SlidingLoadShortfall(int32_t port);

// Memories 8, 9, 10 (data spaces 85, 86, 87) := centre, (radius, 0), (rms error, 0) per point.
void CopySlidingLoadToMemories();

// The ".sld" file: a header "NumPoints SweepType count1 count2 fstart fstop", then the positions
// of port 1 and of port 2, one line per point "re im" in the 23-character real form; CR LF.
std::string SLDFileText();
bool SaveSLDFile(const std::string& fileName);

enum class TSLDCheck {
    Full,      // points, sweep type and both end frequencies must be the sweep's
    GridOnly,  // points and sweep type (a dropped file)
};
struct TSLDLoad {
    bool Read = false;      // the file could be opened
    bool Accepted = false;  // its frame is the sweep's: its positions replaced both ports'
    std::string Mismatch;   // the message for a frame that does not match
};
// Reads a ".sld" file: a missing file does nothing. A frame that is not the sweep's (a file made
// with another sweep, or a damaged one) is refused with the mismatch text; Full also clears the
// current port's positions then. The end frequencies are compared to 1e-9 relatively: the file's
// 15 digits do not always give back the bits of the sweep they were written from. An accepted
// file replaces both ports' positions and is fitted.
TSLDLoad LoadSLDFile(const std::string& fileName, TSLDCheck check);

// The positions of the current port as one-port files base + "_fwd_" or "_rev_" + k + ".s1p":
// "! sliding load measurement", "# MHz S RI R 50", per point frequency (MHz), re, im. False when a
// file could not be written.
bool SaveSlidingLoadS1P(const std::string& fileName);

}  // namespace quib
