// measure/AudioAnalysisView.h
#pragma once
#include <cstdint>

namespace quib {

// What the audio analysis needs from the sweep control and the main window above it: the
// instrument's delayed sweep start, the progress display, the remote data stream and the
// parallel-port sweep's timer and timing dump. The main window registers it when it is created
// and withdraws it when it goes; without one (tests, no window yet) the analysis works on the
// program state alone.
class TAudioAnalysisView {
public:
    virtual ~TAudioAnalysisView() = default;
    // Every capture device has delivered its first buffer: start the instrument's sweep now.
    virtual void StartDelayedUSBSweep() = 0;
    // Refresh the sweep progress display (point Sweep.SweepPoint of NumPoints).
    virtual void ShowSweepProgress() = 0;
    // Repaint the main window.
    virtual void RepaintMainWindow() = 0;
    // Rebuild the marker readouts from the points stored so far.
    virtual void UpdateMarkerReadouts() = 0;
    // Hand the remote data server event Event with Value (1: points 0 .. Value - 1 are ready).
    virtual void SendSweepData(int32_t event, int32_t value) = 0;
    // Parallel-port sweeps: kill the 1 ms sweep timer Sweep.SweepTimerId (not -1).
    virtual void KillSweepTimer() = 0;
    // Parallel-port sweeps: write their timing dump at the end of the main channel.
    virtual void WriteTimingDump() = 0;
};

void SetAudioAnalysisView(TAudioAnalysisView* view);
TAudioAnalysisView* AudioAnalysisView();

}  // namespace quib
