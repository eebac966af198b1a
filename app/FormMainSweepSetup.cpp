// The main window's sweep set-up: the set-up windows created with the window, the commands that
// open them, the sweep-type and unit commands of the frequency labels, and what the windows and
// the point-count change need of the main window (measure/gui/SweepSetupView.h,
// measure/DataSpaces.h).
#include "app/FormMain.h"

#include "calibration/MasterCal.h"
#include "calibration/CalibrationView.h"
#include "calibration/UDeembed.h"
#include "core/ProgramFolder.h"
#include "display/diagrams/DiagramZoom.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "measure/SweepControl.h"
#include "measure/SweepDriver.h"
#include "measure/gui/FFList.h"
#include "measure/gui/FormAx.h"
#include "measure/gui/FormMult.h"
#include "measure/gui/FormSA.h"
#include "measure/gui/FormSettings.h"
#include "measure/gui/SweepSetupView.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

namespace quib {

namespace {

// The centre of a sweep that is not linear has no unit of its own.
bool LabelOffersUnit(const QLabel* label, const QLabel* centre) { return !(label == centre && Sweep.SweepType != 1); }

// What the set-up windows and the point-count change need of the main window. A child of the
// window: it goes with it, and withdraws its registrations when it goes.
class TSweepSetupBridge : public QObject, public TSweepSetupView, public TPointCountView {
public:
    explicit TSweepSetupBridge(TFormMain& form) : QObject(&form), Form(form) {
        SetSweepSetupView(this);
        SetPointCountView(this);
        for (QLabel* label : {form.Labelfl, form.Labelfr, form.Labelfc, form.Labelfs}) label->installEventFilter(this);
    }
    ~TSweepSetupBridge() override {
        if (SweepSetupView() == this) SetSweepSetupView(nullptr);
        SetPointCountView(nullptr);
    }

    // The frequency labels: which one opened the menu, and the double click.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* label = qobject_cast<QLabel*>(watched);
        if (!label) return false;
        if (event->type() == QEvent::ContextMenu) Form.PopupListTypeLabel = label;
        if (event->type() == QEvent::Enter) Form.LabelMouseEnter(label);
        if (event->type() == QEvent::Leave) Form.LabelMouseLeave();
        if (event->type() == QEvent::MouseButtonDblClick) {
            Form.LabelflDblClick(label);
            return true;
        }
        return false;
    }

    void SetMainWindowEnabled(bool enabled) override {
        Form.Client->setEnabled(enabled);
        Form.menuBar()->setEnabled(enabled);
    }
    void ShowSweepRange() override { Form.ShowSweepRange(); }
    void UpdateLabels() override { Form.UpdateLabels(); }
    void RelayoutMainWindow() override { Form.FormResize(); }
    void Unzoom() override { Form.Unzoom1Click(); }
    void UpdateFrequencyMeter() override { Form.UpdateFrequencyMeter(); }
    void ShowSweepTypeMenus(const TSweepTypeMenus& m) override {
        Form.linearsweep->setVisible(m.LinearVisible);
        Form.logarithmicsweep->setVisible(m.LogarithmicVisible);
        Form.listedsweep->setVisible(m.ListedVisible);
        Form.openfrequencylisteditor->setVisible(m.ListEditorVisible);
        Form.LinearSweep1->setChecked(m.LinearChecked);
        Form.LogarithmicSweep1->setChecked(m.LogarithmicChecked);
        Form.ListedSweep1->setChecked(m.ListedChecked);
        Form.SetZoomMenus(Display.ZoomActive);
    }
    QColor ProgressColor() const override { return Form.ShapeProgress->palette().color(QPalette::Window); }
    void SetProgressColor(const QColor& color) override {
        QPalette palette = Form.ShapeProgress->palette();
        palette.setColor(QPalette::Window, color);
        Form.ShapeProgress->setPalette(palette);
    }

    void LeaveZoomKeepScales() override {
        if (!Display.ZoomActive) return;
        LeaveZoomKeepYScale();
        Form.ShowSweepRange();
    }
    void StopDisplayTimer() override { Form.Timer2->stop(); }
    void StartDisplayTimer() override { Form.Timer2->start(); }
    void ShowCalibrationState(bool recompute) override {
        if (TCalibrationSweepView* view = CalibrationSweepView()) view->ShowCalibrationState(recompute);
    }

private:
    TFormMain& Form;
};

}  // namespace

void TFormMain::CreateSweepSetup() {
    new TSweepSetupBridge(*this);
    // Created once, in this order, and kept for the run.
    new TFormSettings(this);
    new TFormAx(this);
    new TFFList(this);
    new TFormMult(this);
    new TFormSA(this);

    PopupListType->addSeparator();
    unit1 = PopupListType->addMenu("unit");
    Hz1 = unit1->addAction("Hz");
    kHz1 = unit1->addAction("kHz");
    MHz1 = unit1->addAction("MHz");
    GHz1 = unit1->addAction("GHz");
    // However the menu was reached, the unit follows the label it opened on.
    connect(PopupListType, &QMenu::aboutToShow, this,
            [this] { unit1->menuAction()->setVisible(LabelOffersUnit(PopupListTypeLabel, Labelfc)); });
    connect(Hz1, &QAction::triggered, this, [this] { Hz1Click(); });
    connect(kHz1, &QAction::triggered, this, [this] { kHz1Click(); });
    connect(MHz1, &QAction::triggered, this, [this] { MHz1Click(); });
    connect(GHz1, &QAction::triggered, this, [this] { GHz1Click(); });
    connect(linearsweep, &QAction::triggered, this, [this] { linearsweepClick(); });
    connect(logarithmicsweep, &QAction::triggered, this, [this] { logarithmicsweepClick(); });
    connect(listedsweep, &QAction::triggered, this, [this] { listedsweepClick(); });
    connect(openfrequencylisteditor, &QAction::triggered, this, [this] { openfrequencylisteditor1Click(); });

    // Alt+F is the File menu's and Alt+L the power levels' menu: the linear and the listed sweep
    // take the N of "liNear" and the I of "lIsted".
    LinearSweep1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
    LogarithmicSweep1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_G));
    ListedSweep1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_I));
    for (QAction* item : {LinearSweep1, LogarithmicSweep1, ListedSweep1}) item->setCheckable(true);
    connect(LinearSweep1, &QAction::triggered, this, [this] { LinearSweep1Click(); });
    connect(LogarithmicSweep1, &QAction::triggered, this, [this] { LogarithmicSweep1Click(); });
    connect(ListedSweep1, &QAction::triggered, this, [this] { ListedSweep1Click(); });
    connect(Sweep1, &QAction::triggered, this, [this] { Sweep1Click(); });
    if (TSweepSetupView* view = SweepSetupView()) view->ShowSweepTypeMenus(SweepTypeMenus(Sweep.SweepType));
}

void TFormMain::Sweep1Click() {
    if (IsInstrumentLibrary(App.InstrumentType)) return OpenDLLSettings();
    if (App.InstrumentType < BuiltInModelFirst)
        return;  // the other instruments have sweep dialogs of their own
    if (App.OperationMode == OperationModeSpectrumAnalyzer) {
        if (FormSA) FormSA->Open();
    } else if (FormSettings) {
        FormSettings->Open();
    }
}

void TFormMain::linearsweepClick() {
    if (Sweep.SweepType != 1) InvalidateCalibration();
    if (!FormAx) return;
    FormAx->ComboSType->setCurrentIndex(0);
    FormAx->ComboSTypeChange();
}

void TFormMain::logarithmicsweepClick() {
    if (Sweep.SweepType != 2) InvalidateCalibration();
    if (!FormAx) return;
    FormAx->ComboSType->setCurrentIndex(1);
    FormAx->ComboSTypeChange();
}

void TFormMain::listedsweepClick() {
    InvalidateCalibration();
    if (!FormAx) return;
    // A shown axis dialog opens the list editor itself when the listed sweep hides it.
    const bool axisShown = FormAx->isVisible();
    FormAx->ComboSType->setCurrentIndex(2);
    FormAx->ComboSTypeChange();
    if (App.StartingUp || axisShown || !FFList) return;
    FFList->exec();
    FillFrequencyGrid();
    UpdateDeembedding();
    if (!Calibration.MasterCalFreqs.empty()) ActivateMasterCal();
}

void TFormMain::LinearSweep1Click() {
    linearsweepClick();
    LabelflDblClick(Labelfl);
}

void TFormMain::LogarithmicSweep1Click() {
    logarithmicsweepClick();
    LabelflDblClick(Labelfl);
}

void TFormMain::ListedSweep1Click() { listedsweepClick(); }

void TFormMain::openfrequencylisteditor1Click() {
    if (!FFList) return;
    FFList->exec();
    FillFrequencyGrid();
    UpdateDeembedding();
}

void TFormMain::LabelMouseEnter(QLabel* label) {
    // A library with a fixed grid owns the range: its labels take no unit.
    if (App.InstrumentType < InstrumentTypeQF6T && Instrument.DLLSweepControl == 2) return;
    PopupListTypeLabel = label;
    unit1->menuAction()->setVisible(LabelOffersUnit(label, Labelfc));
}

void TFormMain::LabelMouseLeave() {
    // The label's own menu takes the mouse when it opens: the label stays its target then. The
    // label is kept also afterwards, as the menu's next opening names its own.
    if (QApplication::activePopupWidget()) return;
    unit1->menuAction()->setVisible(true);
}

void TFormMain::Hz1Click() { SetFrequencyLabelUnit(PopupListTypeLabel, 0); }
void TFormMain::kHz1Click() { SetFrequencyLabelUnit(PopupListTypeLabel, 1); }
void TFormMain::MHz1Click() { SetFrequencyLabelUnit(PopupListTypeLabel, 2); }
void TFormMain::GHz1Click() { SetFrequencyLabelUnit(PopupListTypeLabel, 3); }

void TFormMain::SetFrequencyLabelUnit(QLabel* label, int32_t unitIndex) {
    if (!FormAx || !label) return;
    FormAx->UpdateFields();
    QComboBox* combo = nullptr;
    void (TFormAx::*change)() = nullptr;
    if (label == Labelfl || label == Labelfr) {
        combo = FormAx->ComboFU;
        change = &TFormAx::ComboFUChange;
    } else if (label == Labelfc) {
        combo = FormAx->ComboCU;
        change = &TFormAx::ComboCUChange;
    } else if (label == Labelfs) {
        combo = FormAx->ComboSU;
        change = &TFormAx::ComboSUChange;
    }
    if (!combo) return;
    FormAx->SetFilling(true);
    combo->setCurrentIndex(unitIndex);
    FormAx->SetFilling(false);
    (FormAx->*change)();
}

void TFormMain::LabelflDblClick(QLabel*) {
    if (SigGenPanelVisible()) return;
    // An instrument library that sets the range itself leaves it alone.
    if (App.InstrumentType < InstrumentTypeQF6T && Instrument.DLLSweepControl == 2) return;
    // A sweep that cannot be interrupted opens the range input when it ends.
    if (SweepButtonIsDown() && UninterruptibleSweep()) {
        Sweep.AxisDialogPending = true;
        return;
    }
    if (ActiveSweepDriver().RangeChangeStopsSweep()) {
        ActiveSweepDriver().Stop();
        quib::MarkSweepStopped();
    }
    if (Display.ZoomActive) {
        StatusBar1->showMessage("Not allowed in Zoom-Mode");
        return;
    }
    if (Sweep.SweepType == 3) {
        if (FFList) FFList->exec();
        FillFrequencyGrid();
        UpdateDeembedding();
    } else if (FormAx) {
        FormAx->show();
        FormAx->raise();
    }
    Sweep.USBReloadNeeded = true;
    if (!Calibration.MasterCalFreqs.empty()) ActivateMasterCal();
}

void TFormMain::SetAxisField(int32_t field, const std::string& text, bool) {
    // The edits apply what they are given, as when the user leaves them.
    if (FormAx) FormAx->SetAxisField(field, text);
}

void TFormMain::OpenFrequencyAxisDialog() { LabelflDblClick(Labelfl); }

void TFormMain::SetNumPoints(int32_t n) { SetNumPointsThroughDialogs(n); }

void TFormMain::SaveFrequencyList() {
    if (FFList) FFList->SaveToFile(ProgramFolder() + "FList.csv");
}

}  // namespace quib
