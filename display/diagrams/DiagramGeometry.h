// display/diagrams/DiagramGeometry.h
#pragma once
#include "state/FloatTypes.h"

#include <QPoint>

#include <cstdint>
#include <vector>

namespace quib {

// Pure geometry of the diagrams: where values, grid lines and chart circles fall in pixels of a
// diagram box. Nothing here draws or changes state.

// The vertical mapping of one trace on the rectangular diagram: a value v lies at the fraction
// Scale * v + Offset of the height from the top edge.
struct TVerticalMapping {
    double Scale = 1e10;
    double Offset = 0;
};
// From a scale; a zero value per division gives Scale 1e10 and Offset 0, which presses the
// trace against the clip limits.
TVerticalMapping VerticalMapping(double yPerDiv, double yRefLevel, double yRefPos, int32_t yDivs);
// The mapping of trace n (1..6) from its scale and Display.yDivs.
TVerticalMapping TraceVerticalMapping(int32_t trace);
// The pixel row of a value on a diagram PlotHeight pixels high, clipped to the pixel limits;
// False when it cannot be computed (a value or scale that is not finite).
bool ValueToPixelRow(const TVerticalMapping& mapping, double value, double plotHeight, int32_t& row);
// The value of trace n at pixel row Y of a diagram Height pixels high (the inverse used by the
// zoom rectangle: the top row is the top edge, row Height - 1 the bottom edge).
double ValueAtPixelY(int32_t trace, double y, int32_t height);
// The values of trace n at the bottom and the top edge of the diagram.
double TraceBottomValue(int32_t trace);
double TraceTopValue(int32_t trace);

// The pixel of a point w of the chart plane (unit circle = chart edge) on a chart whose side is
// SmithSize + 1 pixels; False when it cannot be computed.
bool ChartPointToPixel(const TComplex& w, double smithSize, QPoint& pixel);

// Rectangular grid. Line I (1 .. Divisions - 1) of the horizontal division lines.
int32_t HorizontalGridLineY(int32_t line, int32_t height, int32_t divisions);
// Line C (1 .. Divisions - 1) of the equal vertical divisions.
int32_t FixedGridLineX(int32_t line, int32_t width, int32_t divisions);
// The step of the frequency-adapted grid between F0 and F1 (in any order): a tenth of the
// nearest decade of the span, doubled when that gives more than ten lines; 0 for no span.
double AdaptedGridStep(double f0, double f1);
// The frequencies of the adapted grid's lines from the multiple of Step nearest to the lower
// end up to (not including) the upper end.
std::vector<double> AdaptedGridFrequencies(double f0, double f1, double step);
// The vertical lines of a logarithmic axis: one per decade from the decade of DispFStart (at
// least 1 Hz) to that of DispFStop, and with LogXDivs above 9 the lines of 2..9 times each
// decade. Decade lines carry the decade's exponent; columns may lie left of the diagram.
struct TLogGridLine {
    int32_t X = 0;
    int32_t Exponent = 0;
    bool Decade = false;
};
std::vector<TLogGridLine> LogGridLines(double dispFStart, double dispFStop, int32_t width, int32_t logXDivs);
// Column of the boundary after grid point P of a listed sweep.
int32_t ListGridLineX(int32_t point, int32_t width, int32_t numPoints);

// An arc of an ellipse as the classic canvas takes it: the box (X1, Y1)-(X2, Y2) and the rays
// from its centre through (X3, Y3) and (X4, Y4), counter-clockwise; the whole ellipse when the
// two points coincide.
struct TArcBox {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int32_t X3 = 0, Y3 = 0, X4 = 0, Y4 = 0;
    bool Full() const { return X3 == X4 && Y3 == Y4; }
};
// The circle of radius L around (C, C).
TArcBox CenteredCircle(int32_t c, int32_t l);

// Smith chart of side W; the centre is C = W div 2. Each returns False when its value gives no
// circle (a division by zero).
// Constant resistance R (impedance grid) or constant conductance (admittance grid, Mirrored).
bool ResistanceCircle(double r, int32_t w, bool mirrored, TArcBox& circle);
// The upper (+x) and lower (-x) arcs of constant reactance X, with the point where they meet
// the outer circle (column Px, rows YUp and YDown). Mirrored gives the susceptance arcs of the
// admittance grid, meeting the outer circle at column Px of the left half.
struct TReactanceArcs {
    TArcBox Upper;
    TArcBox Lower;
    int32_t Px = 0;
    int32_t YUp = 0;
    int32_t YDown = 0;
};
bool ReactanceArcs(double x, int32_t w, bool mirrored, TReactanceArcs& arcs);
// The circle |G| = (S - 1) / (S + 1) of a VSWR S above 1.
bool VSWRCircle(double s, int32_t w, TArcBox& circle);
// The arc of constant Q through G = -1 and +1 (inside the upper half for Q > 0).
bool QArc(double q, int32_t w, TArcBox& arc);

// Polar grid of side W: radius circle P (0 .. RDivs - 1, P = 0 the outer one), the end of
// spoke P (0 .. PhiDivs - 1, spoke 0 to the right, counter-clockwise on the screen).
TArcBox PolarRadiusCircle(int32_t p, int32_t rDivs, int32_t w);
QPoint PolarSpokeEnd(int32_t p, int32_t phiDivs, int32_t w);
// The angle label of spoke P in degrees: Mode 1 mathematical, 2 compass (0 at the top,
// clockwise, 0..360).
double PolarSpokeAngle(int32_t p, int32_t phiDivs, int32_t mode);

}  // namespace quib
