// display/diagrams/ScaleCommands.h
#pragma once
#include "display/diagrams/DiagramData.h"

#include <array>
#include <cstdint>

namespace quib {

// The scale commands of a trace's scale labels: multiply or divide the value per division,
// step the reference level, fit the scale to the data ("Autoscale") or move the reference to
// the data's maximum ("Scale to Ref"). They change the trace's scale only; the window refreshes
// its labels and layout afterwards.

// Factors of the multiply / divide items, by the item's tag.
inline constexpr std::array<double, 10> ScaleFactors{10, 5, 2.5, 2, 0.1, 0.2, 0.4, 0.5, 4, 0.25};
// The value per division of trace N times ScaleFactors[Tag]; another tag changes nothing.
void MultiplyTraceScale(int32_t trace, int32_t tag);
// The reference level of trace N one division up or down.
void StepTraceRefLevel(int32_t trace, bool up);

// The range that autoscale hands to the scale setters for data from Lo to Hi: both ends on a
// rounding step taken from the decade of |Lo| and refined (up to eleven times) until the two
// ends differ on it; the bottom at or below Lo and the top at or above Hi. False when the ends
// stay equal (all values the same), which leaves the scale as it is.
bool AutoscaleRange(double lo, double hi, double& bottom, double& top);

// Autoscale of trace N by its format: a rectangular trace over its displayed points, a polar
// trace over the magnitudes and a radar trace over its magnitudes or levels, each over all its
// points. The LCR readout and the frequency-counter formats have no scale to fit. True when the
// scale changed.
bool AutoscaleTrace(int32_t trace, TDiagramData& data);
// Scale to Ref of trace N: a rectangular trace's reference level becomes its displayed maximum
// (three digits); a polar or radar trace's outer edge moves to its maximum with the radial
// divisions below it (not below 0 for magnitudes). True when the scale changed.
bool ScaleTraceToRef(int32_t trace, TDiagramData& data);

}  // namespace quib
