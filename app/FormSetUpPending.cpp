// app/FormSetUpPending.cpp
// Handlers of the setup dialog's feature that is not built yet: the audio-delay measurement of
// the parallel-port interface (the tab "Calibrate System Timing"). The rest of the dialog already calls them where they belong; until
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

void TFormSetUp::TabCalShow() {}
void TFormSetUp::WMDelayCalResult(TMessage&) {}
void TFormSetUp::WMDelayCalBlock(TMessage&) {}
// No timing calibration runs a timer yet.
void TFormSetUp::StopSweepTimer() {}

}  // namespace quib
