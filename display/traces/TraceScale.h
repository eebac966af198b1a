// display/traces/TraceScale.h
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// The vertical scale of a trace as the scale dialog and the level entry edit it: numbers in the
// unit of the trace's display format with an SI prefix, and the copies of a scale to other
// traces. Traces are 1..6; the scale is (DisplayType, YPerDiv, YMult, YRefLevel, YRefPos).

// The prefix text of SI step K (10^(3K)); empty for step 0 and outside the table.
std::string SIPrefixOfStep(int32_t k);
// The unit items of format F for trace T: for every prefix step of the format, lowest first,
// the prefix and the trace's unit, followed by Suffix.
std::vector<std::string> TraceUnitItems(int32_t trace, const std::string& suffix = "");
// 10^(3 (lowest step of the trace's format + Item)).
double TraceUnitFactor(int32_t trace, int32_t item);
// The same for the trace's own prefix choice (YMult).
double TraceUnitFactor(int32_t trace);

// "Y-Range = " (or "R-Range = " with Radial) and the full range of the trace's scale in its
// unit: the division count times the value per division.
std::string ScaleRangeText(int32_t trace, bool radial);

// The fields of the scale dialog.
enum TScaleField : int32_t {
    sfPerDiv,      // value per division, in the unit chosen
    sfYDivs,       // number of y divisions, 1..100
    sfRDivs,       // number of radial divisions, 1..100
    sfPhiDivs,     // number of angular divisions, 1..365
    sfRefLevel,    // reference level, in the unit chosen
    sfRefPos,      // reference position, divisions
    sfRefLine1,    // the two reference lines, divisions
    sfRefLine2,
    sfAngStart,    // radar start and stop angles, degrees
    sfAngStop,
};
// Takes one entry of the scale dialog for Trace with the unit factor in force. False, with no
// setting changed, when the text is no valid entry for the field: empty, no number, a count
// outside its range, or a value per division that is not above zero (a scale of zero or less
// per division cannot be drawn).
bool ApplyScaleEntry(int32_t trace, TScaleField field, const std::string& text, double unitFactor);

// The texts the dialog shows for a field of Trace at the unit factor in force.
std::string ScaleFieldText(int32_t trace, TScaleField field, double unitFactor);

// Trace To takes the format and scale of trace From.
void CopyTraceScale(int32_t from, int32_t to);
// Every trace other than Source, or with VisibleOnly every shown trace, takes the format and
// scale of Source. Returns the traces changed.
std::vector<int32_t> ExportTraceScale(int32_t source, bool visibleOnly);

// A menu caption without its accelerator marks: every "&" removed (desktops may add their own).
std::string StripAmpersands(const std::string& caption);
// The text of trace item K of the scale and zoom menus: its caption, then the captions of the
// trace's source and format labels.
std::string TraceMenuItemText(const std::string& caption, const std::string& source, const std::string& format);

// The first trace whose value per division is not above zero; 0 when all are.
int32_t TraceWithoutScale();

}  // namespace quib
