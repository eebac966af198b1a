// display/traces/MarkerEditing.h
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace quib {

// What the user does to markers beyond adding and removing them: their levels, dragging them
// and the other objects over the diagrams, the marker caption's texts and clipboard table, the
// radar markers and the frequency transfers of a symbol's menu. GUI-free: the main window passes
// pixel positions and sizes, these functions change the program state and give the texts.

// ---- Levels ----------------------------------------------------------------------------------

// The level a level marker of Kind uses (bandpass and opening angle share MarkerBWLevel), null
// for other kinds.
double* LevelOfKind(int32_t kind);
// The status line of the level of marker Marker for the scale of trace Trace, rebuilding the
// bandpass or bandstop level text; the single edges (24, 25, 34, 35) name their own level.
// False for other kinds or a trace outside 1..6.
bool BandwidthStatusText(int32_t marker, int32_t trace, std::string& text);
// The same for every marker in use on the first shown trace, in marker order: the last line
// wins. Empty when no trace is shown or no level marker is in use.
std::string UpdateBandwidthStatusText();

// What the level input window gets for the marker of the last caption or symbol press
// (Traces.PopupMarkerIndex; a centre marker hands over to its right edge, and the index moves
// with it).
struct TLevelInputRequest {
    bool Open = false;        // no level search has run yet, or the marker has no level
    int32_t Marker = 0;
    int32_t Trace = 0;        // Traces.CaptionTrace
    std::string Label;        // "Bandpass Trace =" ...
    std::string Title;        // "Bandpass Level" ...
    double Level = 0;
    int32_t ChoiceIndex = 0;  // entry of Traces.LevelTraceChoice
    int32_t TraceChoice = 0;
};
TLevelInputRequest LevelInputRequest();
// The entered value replaces a relative level when above 0, the absolute level always; the
// window's trace choice is remembered. Returns the status line.
std::string ApplyLevelInput(const TLevelInputRequest& request, double value, int32_t traceChoice);

// One move step of a dragged edge symbol of marker Marker on trace Trace, DY pixels below the
// press point on a rectangular diagram Height pixels high: the level is the level at the press
// (Traces.DragStartLevel) changed by the travel, never negative, on a dB trace to 0.1 dB, for
// the radar opening angle on "RAD. dB" to 0.5 dB. Measuring from the press point keeps the level
// where the mouse is, however many move events arrive.
void DragMarkerLevel(int32_t trace, int32_t marker, int32_t dy, int32_t height);

// ---- Dragging --------------------------------------------------------------------------------

// A reference-position label whose top lies Offset pixels below its highest place, on a diagram
// Height pixels high: divisions above the bottom, truncated to 0.05.
double RefPosAtOffset(int32_t offset, int32_t height);
// A reference line Offset pixels below the diagram's top: divisions, truncated to 0.01.
double RefLineAtOffset(int32_t offset, int32_t height);
// A gate line Offset pixels right of the diagram's left edge on a diagram Width pixels wide:
// the time on the time axis, three significant digits.
double GateTimeAtOffset(int32_t offset, int32_t width);
// The gate label's text: the time in the time unit and its name.
std::string GateTimeText(double t);
// The number alone, as the time-domain window's gate edits show it.
std::string GateTimeValueText(double t);

// A marker symbol W pixels wide pressed at StartLeft and moved DX pixels, over a diagram from
// DiagramLeft, Width pixels wide: its new left edge (its centre stays on the diagram) and its
// axis fraction 0..1.
struct TSymbolDrag {
    int32_t Left = 0;
    double Pos = 0;
};
TSymbolDrag DragSymbolAlongAxis(int32_t startLeft, int32_t dx, int32_t diagramLeft, int32_t width, int32_t symbolWidth);
// A normal, delta or time marker dragged to axis fraction Pos: its x value (frequency, point
// position of a zero-span sweep, or time) and its position over the whole sweep.
void MoveDraggedMarker(int32_t marker, double pos);

// ---- Marker caption --------------------------------------------------------------------------

// Column 0's piece of marker M: the x text, a delta's difference, a bandwidth, a level, a
// single edge's frequency, an opening angle, a time delta with its distance.
std::string CaptionXPiece(int32_t marker);
// A time difference (s) as a distance on the cable: "1.97 m".
std::string TimeDeltaDistance(double seconds);
// A readout field for the clipboard table: leading control characters and blanks removed, one
// blank in front unless the value is empty or negative.
std::string TrimReadoutField(const std::string& field);
// The caption as a clipboard table: one row per marker in use, column 0 and a TAB-separated
// field per shown trace (Shown[1..6]); rows end with CR LF.
std::string MarkerCaptionClipboardText(const std::array<std::string, 7>& columns, const std::array<bool, 7>& shown);

// ---- Radar markers ---------------------------------------------------------------------------

// The angle (degrees) of a press at (X, Y) on the chart (ChartWidth x ChartHeight), clockwise
// from the top, brought into the angle range of trace Trace. A press that came from the
// rectangular diagram, RectWidth pixels wide, is first shifted onto the centred chart.
double RadarPressAngle(int32_t trace, int32_t x, int32_t y, int32_t chartWidth, int32_t chartHeight, bool fromRect,
                       int32_t rectWidth);
// The traces radar commands act on: shown, markers on, no time-domain view, format 25 or 26.
bool RadarQualifyingTrace(int32_t trace);
// "Normal" (200), "Maximum" (202), "Minimum" (204) and "Delta" (203, or 200 without a radar
// reference); AngleOf gives the press angle on a trace (normal and delta markers). False when
// no slot is free.
bool AddRadarMarker(int32_t kind, const std::function<double(int32_t trace)>& angleOf);
// "Opening Angle": 202, 221, 222, 223 with MarkerBWLevel one division of the lowest qualifying
// trace. False without such a trace or four free slots.
bool AddOpeningAngleMarkers();
// A radar marker dragged DX pixels on a chart Width pixels wide: the angle at the press plus the
// travel over the trace's angle range, kept inside the range.
void DragRadarMarker(int32_t trace, int32_t marker, int32_t dx, int32_t width);

// ---- Frequency transfer ----------------------------------------------------------------------

// A marker's frequency for the clipboard, the generator or the sweep range: to 0.1 Hz, halves
// away from zero.
double MarkerTransferFrequency(double f);
// The transfer targets of the symbol menu.
enum class TMarkerTarget { Clipboard, SigGen, Start, Stop, Center };
// Whether "Extended Marker Info", "Marker Frequency to ..." and "Set Bandwidth Level" belong to
// the menu of marker M (frequency markers only).
bool FrequencyItemsOffered(int32_t marker);

}  // namespace quib
