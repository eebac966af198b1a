// measure/AudioAnalysisView.h
#pragma once
#include <cstdint>

namespace quib {

// What the audio analysis needs from the main window above it: the progress display and the
// parallel-port sweep's timer and timing dump. The main window registers it when it is created
// and withdraws it when it goes; without one (tests, no window yet) the analysis works on the
// program state alone. (The instrument's delayed start is the sweep engine's, USBSweepStart.h;
// the remote data stream goes to RemoteSweepView.h.)
class TAudioAnalysisView {
public:
    virtual ~TAudioAnalysisView() = default;
    // Refresh the sweep progress display (point Sweep.SweepPoint of NumPoints).
    virtual void ShowSweepProgress() = 0;
    // Repaint the main window.
    virtual void RepaintMainWindow() = 0;
    // Rebuild the marker readouts from the points stored so far.
    virtual void UpdateMarkerReadouts() = 0;
    // Parallel-port sweeps: kill the 1 ms sweep timer Sweep.SweepTimerId (not -1).
    virtual void KillSweepTimer() = 0;
    // Parallel-port sweeps: write their timing dump at the end of the main channel.
    virtual void WriteTimingDump() = 0;
};

void SetAudioAnalysisView(TAudioAnalysisView* view);
TAudioAnalysisView* AudioAnalysisView();

}  // namespace quib
