// display/diagrams/DisplayFlags.h
#pragma once
#include "state/TraceState.h"

#include <cstdint>

namespace quib {

// Where a display format is drawn.
enum class TDiagramKind { Rect, Smith, Polar, Radar, LCR };
TDiagramKind DiagramKindOf(int32_t format);
// Formats drawn on the chart diagram: Smith, renormalised Smith, polar and the two radar ones.
inline bool IsChartFormat(int32_t format) {
    return format == 1 || (format >= 23 && format <= 26);
}
// Formats drawn on the rectangular diagram: everything but the chart formats and the LCR readout.
inline bool IsRectFormat(int32_t format) { return DiagramKindOf(format) == TDiagramKind::Rect; }
// Trace N shows its own time-domain view (source 38 + n); the same source on another trace is
// an ordinary data space. Inline, so that the trace and marker model can ask without linking
// the drawing code.
inline bool IsTimeDomainTrace(int32_t trace) {
    return trace >= 1 && trace <= 6 && Traces.TraceType[trace] == 38 + trace;
}

// Recomputes the "shown" flags of the display state from the enabled traces (at every redraw).
void DeriveShownFlags();

}  // namespace quib
