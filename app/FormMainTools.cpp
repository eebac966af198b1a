// app/FormMainTools.cpp
// The main window's side of the crystal analyzer and the power sweep: their commands, their
// share of the sweep's end and stop (TToolSweepView), and what happens to them when the main
// window closes.
#include "app/FormMain.h"

#include "calibration/CalibrationView.h"
#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "measure/SweepView.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tools/UPSweep.h"
#include "tools/UTXLevel.h"
#include "tools/UCrystal.h"

#include <QAction>
#include <QLabel>
#include <QMetaObject>
#include <QToolButton>

namespace quib {

void TFormMain::CreateToolCommands() {
    connect(CrystalAnalyzer1, &QAction::triggered, this, [this] { CrystalAnalyzer1Click(); });
    connect(PwrSweep, &QAction::triggered, this, [this] { PwrSweepClick(); });
}

void TFormMain::ToolWindowsCreated() {
    // Their commands were disabled while the windows did not exist; a running sweep keeps the
    // commands it locks.
    if (!Sweep.SweepIdle) return;
    for (QAction* item : {PwrSweep, CrystalAnalyzer1, DefineTXLevel1, DefineTXLevel2}) item->setEnabled(true);
    DisableCommandsWithoutWindow();
}

void TFormMain::CrystalAnalyzer1Click() {
    if (!FormXtal) return;
    FormXtal->show();
    FormXtal->EnableControls();
    FormXtal->SpeedCont->setChecked(false);
    FormXtal->raise();
    FormXtal->activateWindow();
}

void TFormMain::PwrSweepClick() {
    if (!FPSweep) return;
    if (FPSweep->isVisible()) {
        FPSweep->raise();
        FPSweep->activateWindow();
        return;
    }
    const char* const tail =
        "Calibration will be invalidated.\rMaster-Calibration will be deactivated.\r\rYou may perform a thu "
        "calibration after activation of the power sweep tool.\r\rThis message may be suppressed in Power Sweep "
        "info tab.";
    bool warned = false;
    if (App.OperationMode != 0) {
        if (Tools.PSWarning) {
            warned = true;
            if (MessageBox(std::string("Instrument automatically switches to QUIB-mode.\r") + tail, "Warning",
                           MB_OKCANCEL | MB_ICONWARNING) != IDOK)
                return;
        }
        // The tool measures in the network-analyzer mode, whether the warning was shown or not.
        MenuQUIBClick();
    }
    if (Tools.PSWarning && !warned) {
        const QString cal = LabelCal->text();
        if ((cal == "Cal" || cal == "MC") &&
            MessageBox(tail, "Warning", MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return;
    }
    linearsweepClick();
    MasterCaloffClick();
    InvalidateCalibration();
    FPSweep->PSweepRunning = false;
    if (App.InstrumentType >= 2) {
        FPSweep->show();
        FPSweep->raise();
        FPSweep->activateWindow();
    }
}

void TFormMain::CloseToolWindows() {
    if (FormXtal && FormXtal->isVisible()) FormXtal->close();
    if (FPSweep && FPSweep->isVisible()) FPSweep->close();
    TPSweepSettings settings;
    settings.LastResult = Tools.PSweepLastResult;
    settings.Levels = Tools.PSweepLevels;
    settings.Mems = Tools.PSweepMems;
    settings.MemOffset = Tools.PSweepMemOffset;
    settings.MemRefLevel = Tools.PSweepMemRefLevel;
    if (FPSweep && !SavePSweepSettings(settings)) WriteDebugLog("PSweep.dat not saved");
}

void TFormMain::ShowToolProgress() {
    if (FormXtal && Sweep.SweepRequester == CrystalSweepRequester) FormXtal->ShowProgress(Sweep.SweepPoint, Sweep.NumPoints);
    if (FPSweep) FPSweep->ShowProgress(Sweep.SweepPoint, Sweep.NumPoints);
}

// ---- TToolSweepView --------------------------------------------------------------------------

// The limit tester's window takes these over when it exists; until then nothing measures.
void TFormMain::BeginSpecMeasurement() {}
void TFormMain::EndSpecMeasurement(bool) {}
bool TFormMain::SpecMeasuring() const { return false; }
void TFormMain::SpecSweepDone() {}

void TFormMain::StopPowerSweepSequence(int32_t reason) {
    if (FPSweep) FPSweep->StopSequence(reason);
}

bool TFormMain::PowerSweepRunning() const { return FPSweep && FPSweep->PSweepRunning; }

// The tools hear of a sweep's end the way a posted message would tell them: after the sweep's
// own end has run, so that the next sweep they start is a new one.
void TFormMain::PowerSweepDone() {
    if (FPSweep) QMetaObject::invokeMethod(FPSweep, [] { if (FPSweep) FPSweep->WMSweepDone(); }, Qt::QueuedConnection);
}

void TFormMain::CrystalSweepStopped() {
    if (FormXtal) FormXtal->SweepStopped();
}

void TFormMain::CrystalSweepDone() {
    if (FormXtal) QMetaObject::invokeMethod(FormXtal, [] { if (FormXtal) FormXtal->WMSweepDone(); }, Qt::QueuedConnection);
}

}  // namespace quib
