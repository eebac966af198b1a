// measure/RemoteSweepView.h
#pragma once
#include <cstdint>

namespace quib {

// What the sweep engine tells the remote control above it (the script window, the TCP command
// and data servers). The remote control registers it; without it nothing is sent.
class TRemoteSweepView {
public:
    virtual ~TRemoteSweepView() = default;
    // The data server's stream of the running sweep: 0 the sweep starts (Count: the S-parameter
    // mask it delivers), 1 points up to Count - 1 are ready, 2 the sweep is done, 3 it stopped.
    // True while a data stream is active.
    virtual bool SendSweepData(int32_t event, int32_t count) = 0;
    // The command client: 2 stopped, 3 nothing to sweep, 4 calibration step done, 5 sweep done.
    virtual void NotifySweepEnd(int32_t state) = 0;
    // Scripting.RemoteStatus has been set: the script goes on with its next line (WM_USER+1 to
    // the script-control window).
    virtual void ContinueScript() = 0;
};

void SetRemoteSweepView(TRemoteSweepView* view);
TRemoteSweepView* RemoteSweepView();

}  // namespace quib
