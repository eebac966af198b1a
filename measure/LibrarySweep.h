// measure/LibrarySweep.h
#pragma once

namespace quib {

// Takes over the points an instrument library has delivered since the last call (the display
// timer calls it on every tick while a library sweep runs, the sweep-done handler once more at
// its end): each point goes to the point storage, or for ready values (DataMode 9) straight to
// the data spaces, by the layout the library's record gave at the sweep's start. True when the
// sweep's last point was taken. A progress beyond the buffer or the grid is taken only as far as
// both reach.
bool AnalyzeDLLDeviceData();

}  // namespace quib
