// measure/USBSweepStart.h
#pragma once
#include <cstdint>

namespace quib {

// The start of one pass of a sweep on the USB analyzer. The instrument steps through its points
// by itself once started; its audio is analysed buffer by buffer (measure/AudioAnalysis.h),
// which starts the instrument only after every capture device has delivered its first buffer,
// so that the sync pulse at the sweep's start is recorded. GUI thread only.

// Checks the timing, loads the sweep into the instrument when the settings changed
// (Sweep.USBReloadNeeded), prepares the analysis of the pass and starts the capture threads, or
// keeps those of a continuous series running. Nothing while the sweep button is up.
// False when the pass does not run: the sweep has then ended with the reason in the status bar
// and the debug log, and a remote client or script has been told it failed. A segment table
// larger than the instrument's, a load that did not arrive, too short a time per point and a
// capture that does not start are such reasons.
bool InitUSBSweep();

// The instrument's sweep starts now, with the test-set word.
void StartDelayedUSBSweep();

// The points the instrument runs before the first measured one for a time per point of
// TimePerPointMs: at least 10 ms of them, 300 ms in spectrum-analyzer operation (at most 254
// there); at most 255.
uint8_t USBPrePointCount(double timePerPointMs, int32_t operationMode);

}  // namespace quib
