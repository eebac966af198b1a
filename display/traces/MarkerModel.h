// display/traces/MarkerModel.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// The twelve markers that the six traces share: which slots are in use, the commands of the
// diagrams' popup menus that add and remove markers, and the rule which trace shows which
// marker. The state lives in Traces (state/TraceState.h). The commands change the state and
// request a redraw; the redraw runs the searches and writes the readouts. The window refreshes
// its labels after each command.

inline constexpr int32_t MaxMarkers = 12;

// Kind families: frequency markers below 100, time-domain markers 100..199, radar markers from
// 200 on.
inline bool IsFrequencyMarkerKind(int32_t kind) { return kind < 100; }
inline bool IsTimeMarkerKind(int32_t kind) { return kind >= 100 && kind < 200; }
inline bool IsRadarMarkerKind(int32_t kind) { return kind >= 200; }

// The lowest slot not in use, 0 when all twelve are.
int32_t FirstFreeMarker();
// The highest slot in use, 0 when none is.
int32_t HighestMarkerInUse();

// Whether the symbol of marker m (1..12) on trace t (1..6) may be shown: the trace is shown with
// its marker switch on, the marker is in use, and its kind fits what the trace shows (time
// markers on the trace's own time-domain view, radar markers on the radar formats 25 and 26
// while Display.RadarShown, frequency markers on every other format but 27 while
// Display.FreqShown). Numbers outside the ranges give False.
bool MarkerSymbolAllowed(int32_t trace, int32_t marker);
// The symbol's Visible flag follows that rule; for all twelve markers of the trace.
void UpdateMarkerVisibility(int32_t trace, int32_t marker);
void UpdateMarkerVisibilities(int32_t trace);
// Trace t is shown in a radar format and marker m is a radar marker in use.
bool IsRadarMarkerShown(int32_t trace, int32_t marker);

// "Normal" and "Delta" at the press X of a right-click on the rectangular diagram, Width pixels
// wide: the marker's axis fraction is X / Width, its frequency the axis' frequency there (in a
// zero-span sweep the point position). A delta marker refers to the highest earlier normal,
// search or level marker; without one it stays a normal marker. False when no slot is free
// (the limit message goes to the status line).
bool AddMarker(int32_t mouseX, int32_t diagramWidth);
bool AddDeltaMarker(int32_t mouseX, int32_t diagramWidth);
// "Maximum" (2), "Minimum" (4), "Zero" (5): the next redraw's search positions the marker.
bool AddSearchMarker(int32_t kind);

// The groups that find where a trace crosses a level, in slot order: bandpass 2, 21, 22, 23;
// max left / right down 2, 24 / 2, 25; bandstop 4, 31, 32, 33; min left / right up 4, 34 /
// 4, 35; absolute level left 36, right 37.
enum class TLevelGroup { Bandpass, MaxLeftDown, MaxRightDown, Bandstop, MinLeftUp, MinRightUp, AbsoluteLeft, AbsoluteRight };
// Adds the group into the first free slot and those behind it, with its level one division of
// the lowest shown trace that carries frequency markers and is not a Smith chart (the absolute
// level minus one division). False and nothing changed when the group does not fit (limit
// message) or no trace qualifies (no message).
bool AddLevelMarkers(TLevelGroup group);

// Removes marker Pos together with its group; the markers behind move down, and a delta marker
// whose reference moved away refers to the highest earlier reference candidate or becomes
// normal. A slot not in use changes nothing.
void RemoveMarker(int32_t pos);
// "Clear last Marker": the highest marker in use is put out of use (its kind stays), its
// symbols hidden, tracking ended and the status line cleared.
void ClearLastMarker();
// "Clear all Markers".
void ClearAllMarkers();
// After a removal: the last delta marker keeps a reference below it, or becomes normal.
void RepairDeltaReference();

// The marker of the caption line at Y on a caption CaptionHeight pixels high that lists the
// markers up to the highest in use; 0 for none.
int32_t CaptionLineMarker(int32_t mouseY, int32_t captionHeight);

// What a double click on the symbol of marker m on trace t opens.
struct TMarkerWindowRequest {
    enum TWindow { None, MarkerReadout, TimeMarker };
    TWindow Window = None;
    int32_t Trace = 0;
    int32_t Marker = 0;
    bool EditEnabled = false;   // the position may be typed (normal markers only)
};
TMarkerWindowRequest MarkerDoubleClick(int32_t trace, int32_t marker);

// The status text when no slot is free.
std::string MarkerLimitText();
void ShowMarkerLimitMessage();

// Places marker m at frequency F (Hz) as a marker window does when a frequency is typed, or at
// the sweep point P; both request a redraw. Numbers outside the ranges change nothing.
void SetMarkerFrequency(int32_t marker, double f);
void SetMarkerPoint(int32_t marker, int32_t point);

// Every symbol hidden and parked, as when the symbols are created anew.
void ResetMarkerSymbols();

}  // namespace quib
