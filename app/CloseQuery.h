#pragma once
#include "state/AppCodes.h"

#include <cstdint>

namespace quib {

// Whether the main window may close now, and what it does when it may not. A refused close
// leaves everything as it was and says why in the status bar; the user tries again.

enum class TCloseDecision {
    Close,
    RefuseVersionCheck,       // the update check is downloading
    RefuseHelpDownload,       // the help document is downloading
    RefuseSweepRunning,       // a USB sweep that cannot be interrupted: stop it at its end
    StopLibrarySweep,         // an instrument library's sweep: stop it; close when it stopped
    RefuseQF6TSweep,          // the QF6T sweep: stopped now, close again
    RefuseSoundDeviceBusy,    // the capture runs: stopped now, close again
};

struct TCloseQueryState {
    bool VersionCheckBusy = false;
    bool HelpDownloadBusy = false;
    // A built-in model above 0 on USB sweeps, and its per-point timing cannot be interrupted.
    bool UninterruptibleSweepRunning = false;
    int32_t InstrumentType = BuiltInModel0;
    bool SweepButtonDown = false;
    bool SoundDeviceBusy = false;  // a capture thread runs
};

TCloseDecision DecideClose(const TCloseQueryState& state);

// The status-bar text of a decision; empty for Close.
const char* CloseDecisionText(TCloseDecision decision);

}  // namespace quib
