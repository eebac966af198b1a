// measure/LibrarySweep.h
#pragma once

namespace quib {

// The data layout of ready values: S-parameters the library has corrected itself.
inline constexpr int LibraryReadyValues = 9;
// A calibration standard's sweep refused for a library that delivers ready values only.
inline constexpr const char* ReadyValuesCannotCalibrateText =
    "Error: DLL device delivers corrected data only, it cannot be calibrated.";

// Takes over the points an instrument library has delivered since the last call (the display
// timer calls it on every tick while a library sweep runs, the sweep-done handler once more at
// its end): each point goes to the point storage, or for ready values (DataMode 9) straight to
// the data spaces, by the layout the library's record gave at the sweep's start. True when the
// sweep's last point was taken. A progress beyond the buffer or the grid is taken only as far as
// both reach.
bool AnalyzeDLLDeviceData();

}  // namespace quib
