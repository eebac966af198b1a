// display/timedomain/TimeMarkers.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// Markers on the time-domain views: entries of the twelve-marker model whose x value
// (Traces.MarkerFreq) is a time in seconds.
inline constexpr int32_t NormalTimeMarkerKind = 100;
inline constexpr int32_t MaximumTimeMarkerKind = 102;
inline constexpr int32_t DeltaTimeMarkerKind = 103;

enum class TTimeMarkerCommand { Normal, Maximum, Delta };

// "Add Normal / Maximum / Delta Time Marker" at the press X of the right-click on the
// rectangular diagram, DiagramWidth pixels wide: the lowest free slot takes the marker; on every
// trace that shows its own time-domain view it gets its symbol and the time at X of the time
// axis (without such a trace the marker keeps its old time). A delta marker refers to the
// highest earlier time marker that is no delta marker (Traces.TRefMarker); without one it stays
// a normal time marker. False, after the limit message, when all twelve slots are in use.
bool AddTimeMarker(TTimeMarkerCommand command, int32_t mouseX, int32_t diagramWidth);

// Whether the time-marker window shows marker m: in use with kind 100..109.
bool IsTimeMarkerWindowMarker(int32_t marker);
// The nearest marker below (Up false) or above Marker that the window shows; Marker itself when
// there is none.
int32_t StepTimeMarker(int32_t marker, bool up);

// A time typed in the unit TimeUnitIndex for marker m: False, with nothing stored, for an empty
// text, a lone "-" or a text that is no number; else the time in seconds is stored.
bool SetTimeMarkerText(int32_t marker, const std::string& text);

}  // namespace quib
