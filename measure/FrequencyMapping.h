// measure/FrequencyMapping.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// Mappings between the coordinates of a sweep: the point index of the measured grid, the
// frequency, the position on the displayed axis (a fraction 0..1, an index of the displayed
// points, a pixel of the rectangular diagram), the angle of a radar diagram and the time.
//
// The index mappings place a frequency in an ascending table by the sweep type: linearly or
// logarithmically between the table's ends, or by bisection for a listed sweep (a frequency
// between two listed points maps to the upper one). At or below the first entry, and for a table
// whose ends are equal, they give 0; at or above the last entry its index. The QF6T family keeps
// its grid as shown frequency times fScale plus fOffset, so the mappings that compare a shown
// frequency with the grid convert it first.

// Frequency (Hz) at the fractional point index X of the grid.
double PointToFrequency(double x);
// Fractional index of F in Sweep.Frequencies.
double FrequencyToPointIndex(double f);
// Fractional index of F among the entries of plot space Row (0..10), by the current sweep type;
// -1 for an empty plot space or a row outside 0..10.
double FrequencyToMemoryIndex(int32_t row, double f);
// Fractional index of F among the displayed points.
double FrequencyToAxisIndex(double f);
// Position of F on the displayed axis, 0..1; 0 on any arithmetic fault. No QF6T conversion.
double FrequencyToAxisFraction(double f);
// Frequency at position P (0..1) of the displayed axis.
double FractionToFrequency(double p);
// X pixel of F in the rectangular diagram (not clamped); -1 for a listed sweep, 0 on a fault.
int32_t FrequencyToPixel(double f);
// The same on a diagram Width pixels wide (a print page or an exported picture may differ from
// the main window's diagram, whose width Display.DiagramWidth holds).
int32_t FrequencyToPixel(double f, int32_t width);
// Fractional point index at the radar angle Angle (degrees) of trace Trace (1..6); not clamped.
double RadarAngleToPointIndex(int32_t trace, double angle);
// The angle of X + jY in degrees, 0 <= angle < 360.
double ArgComplexDeg360(int32_t y, int32_t x);
// Every marker in use gets the axis position of its frequency.
void UpdateShapeMarkers();

// The time in seconds that Points measurement points take: under USB control the time per
// point of the USB timing, otherwise the parallel-port time per point.
double PointsToSeconds(double points);

// That duration with three significant digits and an SI prefix, followed by "s" ("160ms").
void FormatSeconds(double points, std::string& text);
std::string FormatSeconds(double points);

}  // namespace quib
