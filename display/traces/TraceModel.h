// display/traces/TraceModel.h
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quib {

// The six traces: what each shows (a data source in a display format) and the tables of both
// codes. The per-trace settings live in Traces (state/TraceState.h); the short names of the
// codes are the measurement engine's (measure/TraceValues.h). The changes of source and format
// here are the ones every menu and the display settings share; the window shows their results
// on its labels.

// Display formats: the item texts of the format combo boxes, the captions of the main window's
// format menu, the unit texts (Windows-1252, the degree sign is 0xB0), and the highest SI prefix
// step a trace of the format may take (the lowest is Display.FormatPrefixBase).
inline constexpr std::array<std::string_view, 36> DisplayFormatLongNames{
    "dB", "Smith", "VSWR", "real part", "imaginary part", "lin. magnitude", "phase", "continuous phase",
    "-cont. phase/w", "group delay time", "real Z", "imag Z", "| Z |", "C --", "L --", "real Y", "imag Y",
    "R ||", "X ||", "C ||", "L ||", "QC", "QL", "Smith renormalized", "Polar", "RADAR Mag.", "RADAR dB",
    "LCR Meter", "signed VSWR", "|Y|", "Re dB", "Im dB", "dFreq", "dFreq/Freq", "Frequency", "log. magnitude"};
inline constexpr std::array<std::string_view, 36> DisplayFormatMenuNames{
    "dB", "Smith", "VSWR", "Real", "Imag", "Mag", "Phase", "c.Phase", "-c.Phase/w", "Delay", "Real Z",
    "Imag Z", "|Z|", "C  -", "L  -", "Real Y", "Imag Y", "R ||", "X ||", "C ||", "L ||", "QC", "QL",
    "Smith, renormalized", "Polar, Mag/Phase", "RADAR Plot, Magnitude", "RADAR Plot, dB", "LCR-Meter",
    "signed VSWR", "|Y|", "Real dB", "Imag dB", "Absolute Deviation", "Relative Deviation", "Absolute",
    "Log Mag"};
inline constexpr std::array<std::string_view, 36> FormatUnitNames{
    "dB", "", "", "", "", "", "\xB0", "\xB0", "s", "s", "ohm", "ohm", "ohm", "F", "H", "S", "S", "ohm",
    "ohm", "F", "H", "", "", "", "", "", "dB", "", "", "S", "dB", "dB", "Hz", "", "Hz", ""};
// The unit text of format f as shown (the degree sign as DegreeText()); empty outside 0..35.
std::string FormatUnitText(int32_t f);
inline constexpr std::array<int32_t, 36> FormatPrefixTop{0, 0, 0, 2, 2, 2, 0, 0, 0, 0, 1, 1, 1, -2, 0, 1, 1, 1,
                                                         1, -2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 2, 0, 0, 1, 2, 2, 2};
// The formats the format menu offers for a transmission source (S21, S12) and for the
// unitarity; every other source is offered all of them.
inline constexpr std::array<bool, 36> FormatMenuForTransmission{
    true, true, false, true, true, true, true, true, true, true, false, false, false, false, false, false, false, false,
    false, false, false, false, false, false, true, true, true, false, false, false, true, true, true, true, true, true};
inline constexpr std::array<bool, 36> FormatMenuForUnitarity{
    true, false, false, false, false, true, false, false, false, false, false, false, false, false, false, false, false, false,
    false, false, false, false, false, false, false, false, false, false, false, false, false, false, false, false, false, true};

// The item texts of the data sources in the source combo boxes, by code 0..96.
inline constexpr std::array<std::string_view, 97> TraceSourceLongNames{
    "S21 ", "S11 ", "S12 ", "S22 ", "Memory 1", "Memory 2", "Memory 3", "Memory 4", "Unitarity", "M.3/M.4",
    "S21/M.3", "S11/M.4", "todo1", "todo2", "3 port s_11", "3 port s_12", "3 port s_13", "3 port s_21",
    "3 port s_22", "3 port s_23", "3 port s_31", "3 port s_32", "3 port s_33", "Plot1", "Plot2", "Plot3",
    "Plot4", "Plot5", "Plot6", "Plot7", "Plot8", "Plot9", "Plot10", "Custom1", "Custom2", "Custom3", "Custom4",
    "Custom5", "Custom6", "Time", "Time", "Time", "Time", "Time", "Time", "Gated", "Gated", "Gated", "Gated",
    "Gated", "Gated", "Opt. Expr.", "Opt. Sub1", "Opt. Sub2", "Opt. Sub3", "Opt. Sub4", "Opt. Sub5",
    "Opt. Sub6", "Opt. Sub7", "Opt. Sub8", "Opt. Sub9", "Opt. Sub10", "Opt. Sub11", "Opt. Sub12", "Opt. Sub13",
    "Opt. Sub14", "Opt. Sub15", "Opt. Sub16", "Opt. Sub17", "Opt. Sub18", "Opt. Sub19", "Opt. Sub20",
    "Cust. Sub1", "Cust. Sub2", "Cust. Sub3", "Cust. Sub4", "Cust. Sub5", "Cust. Sub6", "Cust. Sub7",
    "Cust. Sub8", "Cust. Sub9", "Cust. Sub10", "Memory 5", "Memory 6", "Memory 7", "Memory 8", "Memory 9",
    "Memory 10", "Spline", "A21", "A11", "A12", "A22", "B21", "B11", "B12", "B22"};
// The item text of data source Code (0..96) in the source combo boxes; empty outside.
std::string TraceSourceLongName(int32_t code);
// The short name a trace's source label shows: the optimizer's sub-expressions (52..71) and
// the custom sub-expressions (72..81) by their aliases, cut to 8 characters, when set; the
// custom traces (33..38) by their captions, "Cus" + n while a caption is empty.
std::string TraceSourceName(int32_t code);

// The built-in scale of every format, the same for all six traces.
void InitScaleMemory();
// The scale trace N last had in its current format becomes its scale again, when one was kept.
void RecallTraceScale(int32_t trace);
// The display settings know the same routine by this name.
inline void RestoreTraceScale(int32_t trace) { RecallTraceScale(trace); }

// What a change of a trace's data source leaves for the window to do.
struct TSourceChange {
    bool Changed = false;             // the source code was set
    bool OpenExpressionWindow = false;  // a custom trace: its expression is to be edited
    // The status line: the warning when the trace now shows its own time domain over a grid
    // that is not linear; empty clears it.
    std::string Status;
};
// Trace N (1..6) shows combo item Item from now on: items 0..38 are the codes 0..38, 39 the
// trace's own time-domain view (38 + N), 40 its gated view (44 + N), 41..86 the codes 51..96. A custom
// trace makes it the expression window's trace; "Time" switches the gate off, "Gated" switches
// the transform to its first mode with the gate on. The marker symbols follow, and a redraw is
// requested. Any other item changes no code.
TSourceChange ChangeTraceSource(int32_t trace, int32_t item);
// The source combo's item that shows data source Code: the code itself for 0..38, "Time"
// (39) for any time-domain view 39..44, "Gated" (40) for 45..50, code - 10 for 51..96; -1
// for any other code.
int32_t SourceItemOfCode(int32_t code);
// The source combo's item texts, 87 of them: the long names with "Time" and "Gated" once each.
std::string SourceItemText(int32_t item);
// The time-domain items of the source menu refuse a grid that is not linear; this is their
// status text then (nothing is changed).
std::optional<std::string> TimeDomainRefusal();

// Trace N (1..6) shows format F (0..35) from now on: the scale of the old format is kept, the
// one kept for the new format taken back, the marker symbols follow, a redraw is requested.
void ChangeTraceFormat(int32_t trace, int32_t format);

// The format menu of trace N: whether it offers format F for the trace's current source, and
// whether the frequency-counter formats (zero span on a built-in USB analyzer) are offered.
bool FormatOffered(int32_t trace, int32_t format);
bool FrequencyFormatsOffered();

// The hint of a trace's source label: "Trace n:  # points=" and the points the source holds
// (the sweep's for the measured and memory sources, the plot space's own for 23..32); nothing
// for the other sources.
std::optional<std::string> TracePointsHint(int32_t trace);

// The trace "Time Domain Settings" opens for the time labels: the highest shown trace that
// shows its own time-domain or gated view; 0 for none.
int32_t TimeLabelTrace();
// The source item that opens trace N's time-domain settings: its own time view when it shows
// it, else its gated view.
int32_t TimeDomainSettingsItem(int32_t trace);

}  // namespace quib
