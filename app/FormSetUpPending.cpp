// app/FormSetUpPending.cpp
// Handlers of the setup dialog's features that are not built yet: the system timing
// calibration (its tab "Calibrate System Timing" and "Calibrate Sample Rate") and the automatic
// audio setup. The rest of the dialog already calls them where they belong; until
// their features exist they do nothing, except where noted.
#include "app/FormSetUp.h"

#include "app/FormMain.h"
#include "instrument/USBDevices.h"
#include "instrument/UUSB.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QComboBox>

namespace quib {

// ---- System timing calibration ------------------------------------------------------------------

void TFormSetUp::Button7Click() {}
void TFormSetUp::TimerUSBStartSweepTimer() {}
void TFormSetUp::TabCalShow() {}
void TFormSetUp::WMRateCalResult(TMessage&) {}
void TFormSetUp::WMRateCalBlock(TMessage&, bool) {}
void TFormSetUp::WMDelayCalResult(TMessage&) {}
void TFormSetUp::WMDelayCalBlock(TMessage&) {}
// No timing calibration runs a timer yet.
void TFormSetUp::StopSweepTimer() {}

// ---- Automatic audio setup ----------------------------------------------------------------------

void TFormSetUp::WMAutoDetect(TMessage&) {}
void TFormSetUp::BAutoAudioClick() {}
// The automatic setup's capture threads; none is started yet.
void TFormSetUp::FreeCaptureThreads() {}
void TFormSetUp::TabInstrumentHide() {}
void TFormSetUp::TrackVolChange() {}
void TFormSetUp::TrackAuxVolChange() {}

// Page changes wait while the automatic setup runs.
bool TFormSetUp::PageControl1Changing() { return !AutoSetupBusy; }

void TFormSetUp::CAutoAudioChange() { App.EvalAllCodecs = CAutoAudio->currentIndex(); }

void TFormSetUp::CWChange() {
    Sweep.AnalysisWindowing = CW->currentIndex();
    Sweep.AnalysisWindow = CWT->currentIndex();
}

void TFormSetUp::STempClick() { App.DispTemp = STemp->isChecked(); }

}  // namespace quib
