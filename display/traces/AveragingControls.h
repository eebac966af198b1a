// display/traces/AveragingControls.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// The switches of the work done on the data after every sweep (averaging or peak hold, the
// automatic copies, the Hilbert transform) and of the smoothing of displayed traces; the sweep
// engine does the work itself (measure/SweepDone.h), the drawing smooths.

// What the main window's small status label shows: the first of smoothing ("Sm" in red),
// Hilbert, autosave, averaging, peak hold that is on; hidden when none is.
struct TAveragingStatus {
    bool Visible = false;
    bool Red = false;
    std::string Caption;
    std::string Hint;
};
TAveragingStatus AveragingStatus();

// "n = " and the sweeps counted.
std::string AveragingCountText();

// Item 0 switches averaging and peak hold off, 1 averages, 2 holds peaks; the sum and the
// count go on from where they were.
void SetAveragingMode(int32_t item);
// Restarts averaging and peak hold: the accumulator and the target memory become zero, and so
// does the count.
void ClearAveraging();

// The smoothing of trace N (1..6) from its row: the track bar's position, kept negative while
// the row is not ticked.
void SetSmoothing(int32_t n, bool on, int32_t position);
// The moving-average width of trace N over Points displayed values.
int32_t SmoothingWidth(int32_t n, int32_t points);

}  // namespace quib
