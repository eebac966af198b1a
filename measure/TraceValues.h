// measure/TraceValues.h
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace quib {

// The real values a trace plots: the complex values of its data source (Traces.TraceType, a
// data-space block 0..96) turned into its display format (Traces.DisplayType, 0..35), one value
// per point in Sweep.DispValues. Impedance and admittance formats always refer to 50 ohms.
// Points whose value faults get -200 in the logarithmic formats and 1e30 in the impedance-type
// formats; the frequency-deviation formats leave such a point as it was.

// The short names of the 36 display formats, indexed by format code.
inline constexpr std::array<std::string_view, 36> DisplayFormatNames{
    "dB",     "Smith",  "VSWR",       "Real",  "Imag",     "Mag",     "Phase", "c.Phase", "-cPh./w",
    "Delay",  "Real Z", "Imag Z",     "| Z |", "C --",     "L --",    "Real Y", "Imag Y", "R ||",
    "X ||",   "C ||",   "L ||",       "QC",    "QL",       "Smith ren.", "Polar", "RAD. Mag", "RAD. dB",
    "LCR",    "sVSWR",  "|Y|",        "Re dB", "Im dB",    "dF",      "dF/F",  "Freq",    "Log Mag"};

// The names of the 97 trace sources, indexed by source code (the data-space block); trailing
// blanks belong to the names.
inline constexpr std::array<std::string_view, 97> TraceSourceNames{
    "S21 ",  "S11 ",  "S12 ",  "S22 ",  "Mem1",  "Mem2",  "Mem3",  "Mem4",  "Unit",     "M3/M4",
    "S21/M3  ", "S11/M4", "todo1", "todo2", "s_11", "s_12", "s_13", "s_21", "s_22",     "s_23",
    "s_31",  "s_32",  "s_33",  "Plot1", "Plot2", "Plot3", "Plot4", "Plot5", "Plot6",    "Plot7",
    "Plot8", "Plot9", "Plot10", "Cus1", "Cus2",  "Cus3",  "Cus4",  "Cus5",  "Cus6",     "tim1",
    "tim2",  "tim3",  "tim4",  "tim5",  "tim6",  "gat1",  "gat2",  "gat3",  "gat4",     "gat5",
    "gat6",  "Opt",   "OS1",   "OS2",   "OS3",   "OS4",   "OS5",   "OS6",   "OS7",      "OS8",
    "OS9",   "OS10",  "OS11",  "OS12",  "OS13",  "OS14",  "OS15",  "OS16",  "OS17",     "OS18",
    "OS19",  "OS20",  "CS1",   "CS2",   "CS3",   "CS4",   "CS5",   "CS6",   "CS7",      "CS8",
    "CS9",   "CS10",  "Mem5",  "Mem6",  "Mem7",  "Mem8",  "Mem9",  "Mem10", "Spln",     "A21",
    "A11",   "A12",   "A22",   "B21",   "B11",   "B12",   "B22"};

// DispValues of trace Trace (1..6) over the grid, NumPoints values; the derived sources 8..11
// are computed anew first, and the values are smoothed when the trace's DoSmooth is above 0.
// The plane formats (1, 23..27) and codes outside 0..35 compute nothing, and neither does a
// source outside 0..96 or a trace outside 1..6. Nothing at all while Sweep.DataSpaceUpdating.
void ComputeTraceValues(int32_t trace);

// The same over the entries of the plot space of trace Trace's source (23..33, plot space
// 0..10) at their own frequencies; returns the entry count, -1 while Sweep.DataSpaceUpdating and
// for a trace or source outside those ranges.
int32_t ComputeMemoryTraceValues(int32_t trace);

}  // namespace quib
