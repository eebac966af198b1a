// files/DataSpaceCopy.h
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace quib {

// The copy tool below the diagrams: every point of a source data space into a target data
// space, memory, three-port slot or plot space; the source "noise" gives random values of a
// magnitude below 1.

// Captions of the source box (ComboFrom, initially item 0 "S21") and of the target box
// (ComboTo, initially item 4 "Mem 1").
inline constexpr std::array<std::string_view, 36> CopySourceCaptions{
    "S21",   "S11",   "S12",   "S22",   "Mem 1",  "Mem 2", "Mem 3", "Mem 4", "Mem 5",
    "Mem 6", "Mem 7", "Mem 8", "Mem 9", "Mem 10", "Cust1", "Cust2", "Cust3", "Cust4",
    "Cust5", "Cust6", "s_11",  "s_12",  "s_13",   "s_21",  "s_22",  "s_23",  "s_31",
    "s_32",  "s_33",  "Gate1", "Gate2", "Gate3",  "Gate4", "Gate5", "Gate6", "noise"};
inline constexpr std::array<std::string_view, 33> CopyTargetCaptions{
    "S21",   "S11",   "S12",    "S22",   "Mem 1", "Mem 2", "Mem 3", "Mem 4", "Mem 5", "Mem 6", "Mem 7",
    "Mem 8", "Mem 9", "Mem 10", "s_11",  "s_12",  "s_13",  "s_21",  "s_22",  "s_23",  "s_31",  "s_32",
    "s_33",  "Plot1", "Plot2",  "Plot3", "Plot4", "Plot5", "Plot6", "Plot7", "Plot8", "Plot9", "Plot10"};
inline constexpr int32_t CopySourceNoise = 35;

// The data-space block of source item From (0..34); -1 for "noise" and items outside the box.
int32_t CopySourceBlock(int32_t from);

// The copy button: source item From into target item To. Clears the status text; "Nothing to
// save!" when the data spaces are empty. A target among S21..S22 switches the port extensions
// off first and also gets the values as corrected data (so the de-embedding that follows keeps
// them); a plot space target becomes NumPoints entries at the current frequencies and sweep
// type, resampled onto the grid. Ends with the de-embedding and a redraw request.
void CopyDataSpace(int32_t from, int32_t to);

}  // namespace quib
