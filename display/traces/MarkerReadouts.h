// display/traces/MarkerReadouts.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <string>

namespace quib {

// The readouts that turn a marker's value, the mouse position or a whole trace into text: the
// marker readout window's lines, the cursor readout and the LCR readout. Texts are Windows-1252,
// every number through the shared formatter.

// The degree sign after angles.

// ---- Marker readout window -------------------------------------------------------------------

// The detailed lines of reflection or transmission S at Freq (Hz): the three S lines, and for a
// reflection trace (TraceType neither 0 nor 2) VSWR, Z, |Z|, the series equivalent, Y, |Y| and
// the parallel equivalent. Z is taken against Display.RenormZ0 in "Smith ren." (format 23),
// against 50 ohms otherwise; Y always against 50 ohms. |S| = 1 gives the VSWR 1E99, a lossless
// reactance the quality factor 1E30. At 0 Hz an inductance or capacitance has no value and
// reads "---".
std::string ExtendedMarkerReadout(const TComplex& s, double freq, int32_t traceType, int32_t displayType);
// The readout of marker Marker on trace Trace as the window shows it: the extended lines from
// the marker's value on that trace, or one line "Trace n: " and the value text per shown trace.
std::string MarkerReadoutText(int32_t trace, int32_t marker, bool extInfo);
// The marker's frequency rounded to 0.1 Hz, as the window's frequency field shows it.
double MarkerReadoutFrequency(int32_t marker);
// The sweep frequency one point above (Up) or below the point nearest F; False on the first or
// the last point, or without a sweep.
bool SteppedSweepFrequency(double f, bool up, double& result);
// The next marker in use of kind below 50 after (Forward) or before Marker; 0 when there is none.
int32_t NeighbourFrequencyMarker(int32_t marker, bool forward);
// The marker caption's indicator character a marker window may choose for Kind: its global
// (MaxChar, MinChar, LeftChar, RightChar), null for the other kinds.
char* IndicatorCharOfKind(int32_t kind);
// The label before the character box: "Max Marker Indicator = " ..., empty for other kinds.
std::string IndicatorLabelText(int32_t kind);

// ---- Cursor readout --------------------------------------------------------------------------

// The text of the cursor readout of trace Trace with the pointer at (X, Y) in a paint box of
// Width x Height pixels (the rectangular diagram for rectangular formats, the chart otherwise).
// CursorX gets the x value of a rectangular diagram (Hz, or s for a time-domain trace) and
// stays otherwise. "LCR" and formats from 30 on give an empty text.
enum class TCursorCategory { None, Rectangular, Smith, Polar, Radar };
TCursorCategory CursorCategory(int32_t displayType);
std::string CursorReadoutText(int32_t trace, int32_t x, int32_t y, int32_t width, int32_t height, double& cursorX);

// ---- LCR readout -----------------------------------------------------------------------------

// Series and parallel equivalents averaged over the displayed points; a value whose computation
// faulted is a quiet NaN.
struct TLCRValues {
    bool LCRCapacitive = false;
    double LCRCs = 0, LCRRs = 0, LCRCp = 0, LCRRp = 0, LCRLs = 0, LCRLp = 0, LCRQ = 0;
};
// From Count reflections Gamma at Freq (Hz; below 1e-5 Hz counts as 1e-5 Hz), against 50 ohms;
// the quality factor at the centre of the axis AxisFStart..AxisFStop.
TLCRValues ComputeLCRValues(const TComplex* gamma, const double* freq, int32_t count, double axisFStart,
                            double axisFStop);
// The same over the displayed points of data space Space.
TLCRValues ComputeLCRValuesOfSpace(int32_t space);
// The readout, Digits (0..5) decimals per value, lines ended by LF CR: capacitor or inductor
// text by Values.LCRCapacitive; a value that is no finite number reads "invalid".
std::string LCRReadoutText(const TLCRValues& values, int32_t digits);

}  // namespace quib
