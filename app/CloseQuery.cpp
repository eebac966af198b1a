#include "app/CloseQuery.h"

namespace quib {

TCloseDecision DecideClose(const TCloseQueryState& s) {
    if (s.VersionCheckBusy) return TCloseDecision::RefuseVersionCheck;
    if (s.HelpDownloadBusy) return TCloseDecision::RefuseHelpDownload;
    if (s.UninterruptibleSweepRunning) return TCloseDecision::RefuseSweepRunning;
    if (s.InstrumentType < InstrumentTypeQF6T)
        return s.SweepButtonDown ? TCloseDecision::StopLibrarySweep : TCloseDecision::Close;
    if (IsQF6TFamily(s.InstrumentType))
        return s.SweepButtonDown ? TCloseDecision::RefuseQF6TSweep : TCloseDecision::Close;
    return s.SoundDeviceBusy ? TCloseDecision::RefuseSoundDeviceBusy : TCloseDecision::Close;
}

const char* CloseDecisionText(TCloseDecision decision) {
    switch (decision) {
        case TCloseDecision::RefuseVersionCheck: return "Downloading software update info. Try again in a few seconds!";
        case TCloseDecision::RefuseHelpDownload: return "Downloading PDF. Try again in a few minutes!";
        case TCloseDecision::RefuseSweepRunning: return "Wait until sweep has terminated and try again!";
        case TCloseDecision::RefuseQF6TSweep: return "Sweep Stopped! Try to close the Window again!";
        case TCloseDecision::RefuseSoundDeviceBusy: return "Sound Device Stopped! Try to close the Window again!";
        case TCloseDecision::StopLibrarySweep:
        case TCloseDecision::Close: return "";
    }
    return "";
}

}  // namespace quib
