// calibration/gui/FormCalFullSteps.cpp
// The Full Calibration window's commands: the calibration steps and the automatic sequences,
// the status edits, the electronic calibrator, the keys and the menus.
#include "calibration/gui/FormCalFull.h"

#include "calibration/CalKitModel.h"
#include "calibration/MasterCal.h"
#include "calibration/gui/FmCom.h"
#include "calibration/gui/FormCalSettings.h"
#include "calibration/gui/FormCalStd.h"
#include "calibration/gui/UZentrimDiag.h"
#include "core/BusyWait.h"
#include "core/CalibratorLibrary.h"
#include "core/FileUtils.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "files/CalFileCommands.h"
#include "files/MasterCalFiles.h"
#include "measure/AudioAnalysisView.h"
#include "measure/SweepControl.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>

namespace quib {

namespace {

constexpr const char* OfflineText = "Error: Driver or connection problem!";

// Rounds to one decimal by scaling: 23.46 becomes 234.6, is rounded to 235 and shown as 23.5. The
// literal is split after \xB0 because C is a hex digit and would otherwise be read as part of the
// escape.
std::string TemperatureText(double celsius) { return FloatToStr(SafeRound(celsius * 10) / 10.0) + " \xB0" "C"; }

}  // namespace

// ---- The steps ----------------------------------------------------------------------------------

bool TFormCalFull::MeasureStep(TCalStep step, bool prompt) {
    const TCalStepInfo& info = CalStepInfo(step);
    // The calibrator is looked for again before the step, so the ZentrimLoaded test further down
    // works on what is connected now and not on an earlier scan. Isolation and LLC skip this.
    if (step != TCalStep::Isolation && step != TCalStep::LLC) ScanClick();
    ShapeProgress->resize(0, ShapeProgress->height());
    LError->hide();
    if (!CheckDeviceOnline()) {
        // A step the user started says why; a sequence or a script only learns that it failed.
        if (prompt) MessageDlg(OfflineText, mtError, {mbOK});
        return false;
    }
    // This and the calibrator's switching come before the question to the user, so a cancelled
    // prompt returns false with both already done.
    PrepareCalibrationSwitch(step, ForwardChecked());
    // A negative CalibratorState marks a step for which the calibrator is not switched. After
    // switching, 100 ms pass before the step goes on.
    if (ZentrimLoaded() && info.CalibratorState >= 0) {
        SetZentrimState(info.CalibratorState);
        WaitMs(100);
    }
    if (prompt) {
        if (step == TCalStep::LLC) {
            // The index is not checked here; ButtonLLCClick, which starts this step, has already
            // rejected a selection outside the list.
            const std::string name = Calibration.LLCStandards[static_cast<size_t>(Calibration.SelectedLLCStandard)].Name;
            if (MessageBox("Connect LLC standard " + name + " to NWA output!", "Calibration", MB_OKCANCEL) != IDOK)
                return false;
        } else {
            // The prompt window is created at the first prompted step and kept in FormCalStd for
            // the later ones.
            TFormCalStd* promptWindow = FormCalStd ? FormCalStd : new TFormCalStd(this);
            if (!FormCalStd) FormCalStd = promptWindow;
            // Only the result 1 goes on to the sweep; any other answer ends the step, and the
            // caller learns from false that no sweep-done will follow.
            if (promptWindow->Prompt(info.Prompt, "Calibration", info.Picture) != 1) return false;
        }
    }
    // This only starts the sweep. True therefore means started, not measured; what follows a
    // finished sweep is decided in WMCalSweepDone.
    StartCalibrationSweep(step, ForwardChecked());
    return true;
}

bool TFormCalFull::MeasureShort(bool prompt) { return MeasureStep(TCalStep::Short, prompt); }
bool TFormCalFull::MeasureOpen(bool prompt) { return MeasureStep(TCalStep::Open, prompt); }
bool TFormCalFull::MeasureLoad(bool prompt) { return MeasureStep(TCalStep::Load, prompt); }
bool TFormCalFull::MeasureSlidingLoad(bool prompt) { return MeasureStep(TCalStep::SlidingLoad, prompt); }
bool TFormCalFull::MeasureIsolation(bool prompt) { return MeasureStep(TCalStep::Isolation, prompt); }
bool TFormCalFull::MeasureThru(bool prompt) { return MeasureStep(TCalStep::Thru, prompt); }
bool TFormCalFull::MeasureThruMatch(bool prompt) { return MeasureStep(TCalStep::ThruMatch, prompt); }

// Numbers outside 0 to 5 leave a running sequence untouched and return false. Step 2, for example,
// first stops the sequences and then measures the load, while step 7 does neither.
bool TFormCalFull::RunCalStep(int32_t step, bool prompt) {
    // A step from outside is a manual step: a sequence left behind must not pick it up.
    if (step >= 0 && step <= 5) StopCalibrationSequences();
    switch (step) {
        case 0: return MeasureShort(prompt);
        case 1: return MeasureOpen(prompt);
        case 2: return MeasureLoad(prompt);
        case 3: return MeasureIsolation(prompt);
        case 4: return MeasureThru(prompt);
        case 5: return MeasureThruMatch(prompt);
        default: return false;
    }
}

// Keeps the index used by MeasureStep valid: with four standards 0 to 3 pass, while -1 and 4 start
// nothing, as does any selection when the list is empty.
void TFormCalFull::ButtonLLCClick() {
    const int32_t k = Calibration.SelectedLLCStandard;
    if (k < 0 || static_cast<size_t>(k) >= Calibration.LLCStandards.size()) return;
    MeasureStep(TCalStep::LLC, true);
}

// ---- Automatic sequences ------------------------------------------------------------------------

void TFormCalFull::WMCalSweepDone() {
    // The marker readouts are refreshed after a manual step too, so this stands before the test
    // for a running sequence.
    if (TAudioAnalysisView* view = AudioAnalysisView()) view->UpdateMarkerReadouts();
    // 255 in a step counter means that its sequence is idle. With both idle the sweep was a single
    // manual step and nothing follows.
    if (Calibration.AutoCalStep == 255 && Calibration.InternalCalStep == 255) return;
    // The internal calibrator's sequence takes precedence: the other one advances only while
    // InternalCalStep is 255.
    RunSequenceAction(Calibration.InternalCalStep != 255 ? AdvanceInternalCalibration() : AdvanceAutoCalibration());
}

// One link of the sequence's loop: the action starts a sweep, its end comes to WMCalSweepDone, and
// that asks for the next action and calls this again. Steps run without a prompt, so a failed one
// shows no message box and is seen only in the returned false.
void TFormCalFull::RunSequenceAction(TCalSequenceAction action) {
    bool started = true;
    switch (action) {
        case TCalSequenceAction::None: return;
        case TCalSequenceAction::MeasureShort: started = MeasureShort(false); break;
        case TCalSequenceAction::MeasureOpen: started = MeasureOpen(false); break;
        case TCalSequenceAction::MeasureLoad: started = MeasureLoad(false); break;
        case TCalSequenceAction::MeasureThru: started = MeasureThru(false); break;
        case TCalSequenceAction::MeasureThruMatch: started = MeasureThruMatch(false); break;
        case TCalSequenceAction::ReverseThenShort:
            // The button is set first and the click handler then called directly to pass the
            // direction to the sweep view. SwitchDelayMs gives the switchover time before the
            // short of the new direction is measured.
            RadioBWD->setChecked(true);
            RadioBWDClick();
            WaitMs(App.SwitchDelayMs);
            started = MeasureShort(false);
            break;
        case TCalSequenceAction::Calibrated: ShowMessage(ZentrimSuccessText); return;
        case TCalSequenceAction::OneWayCalibrated: ShowMessage(ZentrimOneWayText); return;
    }
    // A step that started no sweep gets no sweep-done: the sequence is over.
    if (!started) StopCalibrationSequences();
}

// The kind is also the first value of AutoCalStep: 0 for SOLT in both directions, 20 for SOL and
// 30 for SOLT in the selected direction. AdvanceAutoCalibration continues from there after each
// sweep, so these values must agree with it.
void TFormCalFull::StartAutoCalibration(int32_t kind) {
    ScanClick();
    if (!MountCalibrator()) return;
    if (kind == 0) {
        InvalidateCalibration();
        Calibration.AutoCalStep = 0;
        // The run over both directions begins forward; the reverse half is reached later through
        // ReverseThenShort. Without an automatic test set the selected direction stays as it is.
        if (HasAutoTestSet()) {
            RadioFWD->setChecked(true);
            RadioFWDClick();
            WaitMs(App.SwitchDelayMs);
        }
    } else {
        Calibration.AutoCalStep = static_cast<uint8_t>(kind);
        // A sequence for one direction clears that direction only, so the other keeps its
        // standards; a forward-only setup has no second direction to keep, and everything is
        // cleared.
        if (IsForwardOnly())
            InvalidateCalibration();
        else
            InvalidateDirection();
    }
    // Without a sweep nothing would advance or end the sequence. Its counter would stay set, and
    // the end of a later manual sweep would be taken for its next step.
    if (!MeasureShort(false)) StopCalibrationSequences();
}

void TFormCalFull::AutoCalSOLClick() { StartAutoCalibration(20); }
void TFormCalFull::AutoCalSOLTClick() { StartAutoCalibration(30); }
void TFormCalFull::AutoCalSOLTBothClick() { StartAutoCalibration(0); }

// Each failed test leaves its reason in the status bar. True also guarantees that
// CalibratorControl() is not null, which the two callers rely on when they use it without a test
// of their own.
bool TFormCalFull::CheckInternalCalibrator() {
    TCalibratorControl* control = CalibratorControl();
    if (!control || !control->InternalCalibratorOnline()) {
        StatusBar1->showMessage("QUIB5 not online, cannot calibrate!");
        return false;
    }
    if (!control->HasInternalCalibrator()) {
        StatusBar1->showMessage("Error: No calibrator available!");
        return false;
    }
    return true;
}

void TFormCalFull::QUIB5ShortClick(int32_t tag) {
    // The tag is tested first, so a number outside 1 to 3 is ignored without a status message.
    if (tag < 1 || tag > 3 || !CheckInternalCalibrator()) return;
    // This is a single standard, so a sequence still under way is ended; otherwise the end of this
    // sweep would advance it.
    StopCalibrationSequences();
    CalibratorControl()->SetInternalCalibrator(tag);
    if (tag == 1) MeasureShort(false);
    else if (tag == 2) MeasureOpen(false);
    else MeasureLoad(false);
}

void TFormCalFull::QUIB5SOLClick() {
    if (!CheckInternalCalibrator()) return;
    InvalidateCalibration();
    // The old sequences are stopped before the new counter is set, so that the stop cannot end the
    // sequence being started here. The calibrator is then put on the short before its sweep
    // begins.
    StopCalibrationSequences();
    Calibration.InternalCalStep = 1;
    CalibratorControl()->SetInternalCalibrator(1);
    if (!MeasureShort(false)) StopCalibrationSequences();
}

// ---- The electronic calibrator ------------------------------------------------------------------

void TFormCalFull::ScanClick() {
    // The scan has three results. Without the library the calibrator's commands and page are
    // hidden; with a mounted calibrator all is shown and the library stays loaded; with the
    // library but no calibrator it is unloaded again. The title is reset first because only the
    // mounted case changes it.
    setWindowTitle("Full Calibration");
    bool bound = false;
    bool mounted = false;
    if (!Instrument.LinuxWineDetected) {
        MountCalibrator();
        UnloadZentrimDLL();
        // A result of 0 means that the library was loaded. Under Wine this is not tried, so bound
        // and mounted stay false and the commands disappear.
        bound = LoadZentrimDLL(ProgramFolder() + ZentrimLibraryName) == 0;
        mounted = bound && ZentrimMounted();
    }
    for (QAction* item : {Scan, AutoCal->menuAction(), ZentrimDiagnosis}) item->setVisible(bound);
    for (QAction* item : {DldMC, DownloadMC}) item->setVisible(bound && CalibrationCompanions());
    ZentrimM->menuAction()->setVisible(false);
    const int page = PageControl1->indexOf(TabZentrim);
    if (!bound) {
        PageControl1->setTabVisible(page, false);
        return;
    }
    if (mounted) {
        ZentrimM->menuAction()->setVisible(true);
        ZentrimM->setTitle("Zentrim");
        Scan->setText("Scan for Zentrim");
        PageControl1->setTabVisible(page, true);
        setWindowTitle("Full Calibration - Zentrim auto-calibrator ONLINE!");
        AutoCal->setTitle("Zentrim");
        AutoCal->menuAction()->setVisible(true);
        // The model download is the kit window's: offered only while that window is there.
        DldMC->setVisible(CalibrationCompanions() != nullptr);
        DownloadMC->setVisible(CalibrationCompanions() != nullptr);
        StatusBar1->show();
        return;
    }
    // Scan and ZentrimDiagnosis keep the visibility set above, so the user can look again after
    // connecting a calibrator.
    PageControl1->setTabVisible(page, false);
    for (QAction* item : {AutoCal->menuAction(), DldMC, DownloadMC}) item->setVisible(false);
    UnloadZentrimDLL();
    StatusBar1->hide();
}

void TFormCalFull::ZentrimDiagnosisClick() {
    TFZentrimDiag* diagnosis = FZentrimDiag ? FZentrimDiag : new TFZentrimDiag(this);
    diagnosis->show();
    diagnosis->raise();
    diagnosis->activateWindow();
}

void TFormCalFull::SetZentrimState(int32_t state) {
    TCalibratorControl* control = CalibratorControl();
    // A missing control object counts as a failed switch and is reported in the same way.
    const bool switched = control && control->ZentrimSetSOLT(state);
    StatusBar1->showMessage(AnsiToQString("Zentrim set to " + IntToStr(state) + (switched ? " successfully" : " FAILED")));
    // Lets the message be painted now, since the calling step continues without returning to the
    // event loop.
    QApplication::processEvents();
}

void TFormCalFull::Timer1Timer() {
    // Temperatures are read only while the calibrator's page is in front and no standard's sweep
    // has locked the window.
    if (!Enabled || !ZentrimLoaded() || PageControl1->currentWidget() != TabZentrim || !isVisible()) return;
    TCalibratorControl* control = CalibratorControl();
    double t = 0;
    // Input 0 is the temperature and 1 the reference. A failed reading leaves the label's last
    // text in place.
    if (control && control->ZentrimGetTemp(0, t))
        Label2->setText(AnsiToQString("Temperature = " + TemperatureText(t)));
    if (control && control->ZentrimGetTemp(1, t))
        Label3->setText(AnsiToQString("Reference Temperature = " + TemperatureText(t)));
}

// ---- Status edits -------------------------------------------------------------------------------

void TFormCalFull::ShapeClick(TCalGroup group) {
    if (Updating) return;
    DeleteCalGroup(group);
    ShowCalibrationState(false);
}

void TFormCalFull::DeleteReflectStandards() { ShapeClick(TCalGroup::AllReflect); }

void TFormCalFull::CheckClick(TCalGroup group) {
    // ShowCalibrationState fills the boxes from the calibration. Without this test such a change
    // could come back here as if the user had switched the term.
    if (Updating) return;
    // Every group other than the three named ends at CheckTM, so a new group with its own box
    // needs a branch here.
    const QCheckBox* check = group == TCalGroup::AllReflect ? CheckRCal
                             : group == TCalGroup::Isolation ? CheckC
                             : group == TCalGroup::Thru      ? CheckT
                                                             : CheckTM;
    SwitchCalGroup(group, check->isChecked());
    ShowCalibrationState(false);
}

void TFormCalFull::ButtonInvalidateClick() {
    if (Updating) return;
    InvalidateThruCalibrations();
    ShowCalibrationState(false);
}

void TFormCalFull::InvalidClick() {
    // The question belongs to the menu command alone. InvalidateCalibration asks nothing, so the
    // automatic sequences can call it without stopping for an answer.
    if (MessageDlg("Do you really want to INVALIDATE the current calibration?", mtWarning, mbOKCancel) == mrOk)
        InvalidateCalibration();
}

// Each shows the status again itself: the window may be the only one that shows it.
void TFormCalFull::InvalidateCalibration() {
    InvalidateFullCalibration();
    ShowCalibrationState(false);
}
void TFormCalFull::InvalidateDirection() {
    // The quib:: prefix selects the free function. Without it the member would call itself without
    // end; the same holds for the three Clear methods below.
    quib::InvalidateDirection();
    ShowCalibrationState(false);
}
void TFormCalFull::ClearReflectCal() {
    quib::ClearReflectCal();
    ShowCalibrationState(false);
}
void TFormCalFull::ClearThruCal() {
    quib::ClearThruCal();
    ShowCalibrationState(false);
}
void TFormCalFull::ClearIsolationCal() {
    quib::ClearIsolationCal();
    ShowCalibrationState(false);
}
void TFormCalFull::ClearLLCStatus() {
    quib::ClearLLCStatus();
    ShowCalibrationState(false);
}

void TFormCalFull::LStdClick(int32_t k) {
    // The number is stored unchecked; ButtonLLCClick tests it against the list before anything is
    // measured.
    Calibration.SelectedLLCStandard = k;
    ShowCalibrationState(false);
}

void TFormCalFull::LLCalClick(int32_t k) {
    if (Updating) return;
    DeleteLLCMeasurement(k);
    ShowCalibrationState(false);
}

// ---- Keys and direction -------------------------------------------------------------------------

void TFormCalFull::FormKeyPress(char key) {
    // Esc works even while the window is locked. The sequences are stopped first, so the end of
    // the aborted sweep cannot start another step; then an idle window closes, and a locked one
    // stops the sweep but stays open.
    if (key == 27) {
        StopCalibrationSequences();
        if (Enabled)
            close();
        else
            StopSweep();
        return;
    }
    // While a standard is measured the window takes no other command.
    if (!Enabled) return;
    // A standard's key acts like its button: it ends any sequence and measures with the prompt.
    auto manual = [this](bool (TFormCalFull::*step)(bool)) {
        StopCalibrationSequences();
        (this->*step)(true);
    };
    // Upper and lower case are different commands: s measures the short but S opens the sliding
    // load, and m saves a master calibration while M starts the automatic run in both directions.
    switch (key) {
        case 'M':
            if (ZentrimLoaded()) AutoCalSOLTBothClick();
            break;
        case 'm': SaveasMCClick(); break;
        case 'a': SaveCalClick(); break;
        case 's': manual(&TFormCalFull::MeasureShort); break;
        case 'o': manual(&TFormCalFull::MeasureOpen); break;
        case 'l': manual(&TFormCalFull::MeasureLoad); break;
        case 't': manual(&TFormCalFull::MeasureThru); break;
        case 'r': manual(&TFormCalFull::MeasureThruMatch); break;
        case 'c': manual(&TFormCalFull::MeasureIsolation); break;
        case '<':
            RadioBWD->setChecked(true);
            RadioBWDClick();
            break;
        case '>':
            RadioFWD->setChecked(true);
            RadioFWDClick();
            break;
        case 'S':
            EnableSlidingLoad();
            SlidingLoad1Click();
            break;
        default: break;
    }
}

void TFormCalFull::RadioFWDClick() {
    // ShowFlag is set while the main window shows this one, and Updating while the window fills
    // its controls. In both cases the button only reflects a direction already chosen, and passing
    // it on would switch it again.
    if (ShowFlag || Updating) return;
    if (TSweepView* view = SweepView()) view->ForwdClick();
    ShowCalibrationState(false);
}

void TFormCalFull::RadioBWDClick() {
    if (ShowFlag || Updating) return;
    if (TSweepView* view = SweepView()) view->BackwdClick();
    ShowCalibrationState(false);
}

void TFormCalFull::RadioDisplayClick() {
    if (ShowFlag || Updating) return;
    // checkedId gives the id the button was registered with in its group, so those ids are the
    // option values stored here.
    Calibration.DisplayCalOption = RadioDisplayItems->checkedId();
}

void TFormCalFull::RadioSParClick() {
    if (ShowFlag || Updating) return;
    Calibration.AcquisitionCalOption = RadioSParItems->checkedId();
}

void TFormCalFull::EnableSlidingLoad() {
    Calibration.SlidingLoadEnabled = true;
    ButtonLoad->setContextMenuPolicy(Qt::CustomContextMenu);
    // The S key comes here each time it is pressed. Removing the earlier connection keeps it to
    // one, so that a right click opens the menu once.
    disconnect(ButtonLoad, &QWidget::customContextMenuRequested, this, nullptr);
    connect(ButtonLoad, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupSlidingLoad->popup(ButtonLoad->mapToGlobal(at)); });
}

void TFormCalFull::SlidingLoad1Click() {
    TCalibrationCompanions* companions = CalibrationCompanions();
    // Tested before the window is locked; with no one to open the sliding-load window, nothing
    // would unlock this one again.
    if (!companions) return;
    // The sliding-load window measures its positions through this window, which waits meanwhile.
    EnableCalibrationWindow(false, false);
    companions->ShowSlidingLoad(Sweep.MeasDirection);
}

// ---- Calibration, master calibration and kit commands -------------------------------------------

void TFormCalFull::LoadCalClick() {
    RetrieveCalibration1Click();
    ShowKitLabels();
}

void TFormCalFull::SaveCalClick() { SaveCalibration1Click(); }

void TFormCalFull::LoadKitClick() {
    // Without the settings window no kit is loaded and the labels merely show the current name
    // again.
    if (FormCalSettings) FormCalSettings->BLoadClick();
    ShowKitLabels();
}

void TFormCalFull::SaveKitClick() {
    if (FormCalSettings) FormCalSettings->BSaveClick();
}

void TFormCalFull::CalKitFileManager1Click() {
    if (!FormCalSettings) return;
    FormCalSettings->show();
    FormCalSettings->raise();
    FormCalSettings->activateWindow();
}

void TFormCalFull::DownloadMCClick() {
    TCalibrationCompanions* companions = CalibrationCompanions();
    if (!companions) return;
    StatusBar1->showMessage(AnsiToQString(companions->LoadZentrimModel()));
    ShowKitLabels();
}

// Takes the name from Calibration.CalStdName, so commands that can change the kit call this last.
void TFormCalFull::ShowKitLabels() {
    const std::string name = GetFileBaseName(Calibration.CalStdName);
    LKit->setText(AnsiToQString(name));
    LKit->setToolTip(AnsiToQString("Cal Kit = " + name));
}

void TFormCalFull::Info1Click() {
    ShowMessage("Cal Kit:\r\n\r\n" + Calibration.CalStdName + "\r\n\r\n" + Calibration.CalStdComment);
}

void TFormCalFull::SaveasMCClick() {
    // The comment is edited in Calibration.CommentText, and Files.CalComment takes it over only
    // when the dialog returns 1. Cancelling therefore keeps the old comment and saves nothing.
    Calibration.CommentText = Files.CalComment;
    TFmCom* comment = FmCom ? FmCom : new TFmCom(this);
    if (!FmCom) FmCom = comment;
    if (comment->Execute() != 1) return;
    Files.CalComment = Calibration.CommentText;
    // If the save does not succeed, the label and the shown status stay as they were; the new
    // comment has already been taken over by then.
    if (!SaveCalibrationAsMaster()) return;
    LFCal->setText("Master Calibration Activated");
    ShowCalibrationState(false);
}

void TFormCalFull::LoadMCClick() {
    Mastercalibration1Click();
    // The label follows MasterCalActive and not the command itself, so it is also right when no
    // master calibration was activated.
    LFCal->setText(Calibration.MasterCalActive ? "Master Calibration Activated" : "");
    ShowKitLabels();
}

void TFormCalFull::MasterCalibrationOff1Click() {
    LFCal->clear();
    MasterCalibrationOff();
    ShowCalibrationState(false);
}

void TFormCalFull::DeleteMasterCalibration1Click() {
    DeleteMasterCalibrationAndOff();
    // The off command follows the deletion to clear the label and show the status without the
    // master calibration.
    MasterCalibrationOff1Click();
}

}  // namespace quib
