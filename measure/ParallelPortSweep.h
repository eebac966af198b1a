// measure/ParallelPortSweep.h
#pragma once
#include <cstdint>

namespace quib {

// The built-in analyzer's sweep on the parallel port (ControlMode 0 and 1). The PC steps the DDS
// pair through the grid from a 1 ms timer (platform/MultimediaTimer.h) while the main capture
// records the IF; the analysis (AudioAnalysis.h) cuts the recording into points by the update
// times this sweep records in Instrument.PointStartTicks (ticks after the capture start, written
// before Sweep.PointsIssued reaches their index). Mode 0 trusts the audio driver's constant
// delay (Sweep.AudioDelay); mode 1 starts with a burst at a quarter of the sample rate whose
// position in the recording gives the delay (Sweep.LPTStartTicks).
//
// When the last point has been issued the tick posts WM_STOP_SWEEP_TIMER to the main window,
// whose handler kills the timer; the capture runs on until Sweep.StopSample.

// Prepares the timing, programs the first point, starts the capture and arms the timer. False
// when the sweep did not start: the status bar says why and the main window is idle again.
bool InitLPTSweep();

// The parts of the start, for tests that step the ticks themselves: the timing planned and the
// first point programmed (false, with the sweep abandoned, when it cannot run), and the ticks
// armed for a capture that started at CaptureStartTicks.
bool PlanLPTSweep();
void ArmLPTSweepTicks(int64_t captureStartTicks);

// The timer's callback: programs the next point once its time has come. Runs on the timer's
// thread; does nothing before the time of the next point or after the last one.
void LPTSweepTick();

}  // namespace quib
