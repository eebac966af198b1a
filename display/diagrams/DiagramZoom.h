// display/diagrams/DiagramZoom.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// Zoom of the rectangular diagram and the scale arithmetic behind it: horizontally the
// displayed axis becomes a window of the sweep points (no new sweep), vertically one trace's
// scale is fitted to the rectangle, and a time-domain trace changes the time axis instead.
// Every frequency zoom step is recorded in Display.ZoomHistory so it can be undone. These work
// on the display and trace state only; the window shows the menus, status texts and labels.

// Scale of trace N (1..6) from the values at the bottom and the top edge: the value per
// division rounded to two significant digits of its decade, the reference level to a tenth of
// a division.
void SetYScaleFromRange(int32_t trace, double bottom, double top);
// The same over the radial divisions of a polar or radar trace.
void SetPolarScaleFromRange(int32_t trace, double bottom, double top);
// The radial divisions exactly from Bottom to Top; the reference level to three digits.
void SetPolarScaleExact(int32_t trace, double bottom, double top);

// Pixel coordinates of a diagram Width pixels wide (column 0 the first displayed point, column
// Width - 1 the last).
double FrequencyAtPixelX(double x, int32_t width);
double TimeAtPixelX(double x, int32_t width);
// The sweep point nearest to F.
int32_t PointIndexOfFrequency(double f);

// A trace the zoom can act on: shown and drawn on the rectangular diagram.
bool ZoomableTrace(int32_t trace);

// What a zoom step changed.
struct TZoomStep {
    bool Recorded = false;          // a history entry was added (not for a time-domain trace)
    bool FrequencyAxis = false;     // the displayed frequency window changed
    bool TimeAxis = false;          // TStart / TStop changed
    bool Scale = false;             // the trace's vertical scale changed
};
// Applies the rubber band with corners (X1, Y1) and (X2, Y2) (diagram pixels, dragged in any
// direction) on a diagram of Width x Height to trace N. WithX False leaves the horizontal axis
// (the further traces of "all visible traces"). Display.ZoomMode decides which axes change.
TZoomStep ZoomToBox(int32_t trace, bool withX, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                    int32_t height);
// Undoes the newest zoom step: the axis and the scale of that step's trace return. True when
// that left zoom mode (the history is empty).
bool UndoLastZoom();
// Undoes every zoom step.
void Unzoom();
// Leaves zoom mode showing the whole sweep; the vertical scales stay as zoomed.
void LeaveZoomKeepYScale();
// Whether the instrument can sweep the zoomed range anew ("Leave Zoom Mode, keep all Scales"):
// the built-in models and the second family can; an instrument library can unless it dictates
// the range itself.
bool ZoomCanKeepAllScales();

// Mouse wheel on a trace's scale labels; Delta is the signed wheel delta (120 per notch).
// The value per division moves by a tenth of its decade per notch, to two significant digits.
void WheelYPerDiv(int32_t trace, int32_t delta);
// The reference level moves by a tenth of a division; a result that is only the rounding
// residue of the step becomes exactly 0. A value that cannot be computed stays.
void WheelYRefLevel(int32_t trace, int32_t delta);
// The reference impedance of the renormalised Smith chart: the real part (never at or below 0)
// or the imaginary part by 1 ohm per notch, to six decimals.
void WheelRenormZ0(bool imaginary, int32_t delta);

// The second family's attenuator step one further within 0..7.
int32_t WheelQF6TAttenuator(int32_t step, int32_t delta);

// The wheel on a range label: one step of Display.IncFC (start, stop, centre) or IncFS (span)
// from the sweep's value, never below 0, as the text of the range dialog's field in that
// field's unit (Core.fUnit for start and stop, cUnit for the centre, sUnit for the span).
// Fields: 1 start, 2 stop, 3 centre, 4 span.
enum class TAxisLabel { Start, Stop, Centre, Span };
struct TAxisWheel {
    int32_t Field = 0;
    double Hz = 0;
    std::string Text;
};
TAxisWheel WheelFrequencyLabel(TAxisLabel label, int32_t delta);

}  // namespace quib
