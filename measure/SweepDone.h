// measure/SweepDone.h
#pragma once
#include <cstdint>

namespace quib {

// The sweep-done handler: every hardware path posts WM_USER+0 to the main window when a sweep
// or a pass of it is complete, and this decides what follows for whoever started the sweep
// (Sweep.SweepRequester): the next pass, the hand-back to a calibration step or tool, the next
// step of the two-port sequence, or, for an ordinary sweep, the work on the data, the logging,
// the redraw and, in continuous mode, the next sweep at once. GUI thread only.

// WParam -1 asks for a restart of the current sweep (honoured while "Continuous" is down);
// LParam 15 says that the pass delivered all four S-parameters, -99 that an instrument
// library's sweep failed.
void WMSweepDone(intptr_t wParam, intptr_t lParam);

// After a complete ordinary sweep: the four auto-save copies, then averaging or peak hold of
// Traces.AverageSource into Traces.AverageTarget with the shared count. Data spaces outside
// the blocks the settings may name (sources 0..7, targets 4..7) are left alone.
void UpdateAveraging();

}  // namespace quib
