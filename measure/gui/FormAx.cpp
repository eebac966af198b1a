#include "measure/gui/FormAx.h"

#include "calibration/UDeembed.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/ScreenHelpers.h"
#include "measure/FrequencyGrid.h"
#include "measure/PlotSpaces.h"
#include "measure/SweepControl.h"
#include "measure/SweepView.h"
#include "measure/gui/FFList.h"
#include "measure/gui/SweepSetupView.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace quib {

namespace {

QComboBox* UnitCombo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    for (const char* name : FreqUnitNames) combo->addItem(name);
    return combo;
}

QString Text(const std::string& s) { return AnsiToQString(s); }
std::string Ansi(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }
int32_t UnitIndex(int32_t unit) { return std::clamp(unit, 0, 3); }

// A wheel step in the edit's unit to 13 significant digits.
QString IncrementText(double hz, int32_t unit) { return Text(FloatToStr(RoundToDecade(-12, hz / AxisUnitFactor(unit)))); }

QFrame* Separator(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::HLine);
    panel->setFrameShadow(QFrame::Sunken);
    return panel;
}

}  // namespace

TFormAx::TFormAx(QWidget* parent) : TSetupWindow(Sweep.AxisPlace, parent) {
    setWindowTitle("Input");

    EditL = new QLineEdit(this);
    EditR = new QLineEdit(this);
    ComboFU = UnitCombo(this);
    EditC = new QLineEdit(this);
    ComboCU = UnitCombo(this);
    EditS = new QLineEdit(this);
    ComboSU = UnitCombo(this);
    ComboSType = new QComboBox(this);
    ComboSType->addItems({"Linear", "Log.", "Freq. List"});
    Label5 = new QLabel("# X-Divisions", this);
    EditDivs = new QLineEdit("10", this);
    ComboTicks = new QComboBox(this);
    ComboTicks->addItems({"no ticks", "decimal ticks", "subdecimal ticks"});
    ComboTicks->hide();
    Button1 = new QPushButton("OK", this);
    Button1->setAutoDefault(false);
    Panel1 = Separator(this);
    Panel2 = Separator(this);
    GroupWheel = new QGroupBox("Mouse Wheel Increments for ...", this);
    EditCI = new QLineEdit(GroupWheel);
    EditSI = new QLineEdit(GroupWheel);
    LUC = new QLabel(GroupWheel);
    LUS = new QLabel(GroupWheel);
    for (QLineEdit* edit : {EditL, EditR, EditC, EditS, EditCI, EditSI}) InstallKeyFilter(edit, 2);
    InstallKeyFilter(EditDivs, 1);

    auto* range = new QGridLayout;
    range->addWidget(new QLabel("Start", this), 0, 0);
    range->addWidget(EditL, 0, 1);
    range->addWidget(new QLabel("Stop", this), 0, 2);
    range->addWidget(EditR, 0, 3);
    range->addWidget(ComboFU, 0, 4);
    range->addWidget(new QLabel("Center", this), 1, 0);
    range->addWidget(EditC, 1, 1);
    range->addWidget(ComboCU, 1, 2);
    range->addWidget(new QLabel("Span", this), 2, 0);
    range->addWidget(EditS, 2, 1);
    range->addWidget(ComboSU, 2, 2);
    auto* mode = new QGridLayout;
    mode->addWidget(new QLabel("Sweep Mode", this), 0, 0);
    mode->addWidget(ComboSType, 0, 1);
    mode->addWidget(Label5, 0, 2);
    mode->addWidget(EditDivs, 0, 3);
    mode->addWidget(ComboTicks, 0, 3);
    mode->addWidget(Button1, 0, 4);
    auto* wheel = new QGridLayout(GroupWheel);
    wheel->addWidget(new QLabel("Center, Start, Stop", GroupWheel), 0, 0);
    wheel->addWidget(EditCI, 0, 1);
    wheel->addWidget(LUC, 0, 2);
    wheel->addWidget(new QLabel("Span", GroupWheel), 1, 0);
    wheel->addWidget(EditSI, 1, 1);
    wheel->addWidget(LUS, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(Panel1);
    layout->addLayout(mode);
    layout->addWidget(Panel2);
    layout->addWidget(GroupWheel);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    PopupAdjust = new QMenu(this);
    Adjustfrequencygridforminimumspikes1 = PopupAdjust->addAction("Adjust frequency grid for minimum spikes");
    Generatefrequencygridformastercalibration1 = PopupAdjust->addAction("Generate frequency grid for mastercalibration");

    const auto onEdit = [this](QLineEdit* edit, void (TFormAx::*handler)()) {
        connect(edit, &QLineEdit::textEdited, this, [this, handler] { (this->*handler)(); });
        connect(edit, &QLineEdit::editingFinished, this, [this, handler] { (this->*handler)(); });
    };
    onEdit(EditL, &TFormAx::EditLExit);
    onEdit(EditR, &TFormAx::EditRExit);
    onEdit(EditC, &TFormAx::EditCExit);
    onEdit(EditS, &TFormAx::EditSExit);
    connect(EditCI, &QLineEdit::textEdited, this, [this] { EditCIChange(); });
    connect(EditSI, &QLineEdit::textEdited, this, [this] { EditSIChange(); });
    connect(EditDivs, &QLineEdit::editingFinished, this, [this] { EditDivsExit(); });
    connect(EditDivs, &QLineEdit::returnPressed, this, [this] { EditDivsExit(); });
    connect(ComboFU, &QComboBox::activated, this, [this] { ComboFUChange(); });
    connect(ComboCU, &QComboBox::activated, this, [this] { ComboCUChange(); });
    connect(ComboSU, &QComboBox::activated, this, [this] { ComboSUChange(); });
    connect(ComboTicks, &QComboBox::activated, this, [this] { ComboTicksChange(); });
    connect(ComboSType, &QComboBox::activated, this, [this] { ComboSTypeChange(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Adjustfrequencygridforminimumspikes1, &QAction::triggered, this,
            [this] { Adjustfrequencygridforminimumspikes1Click(); });
    connect(Generatefrequencygridformastercalibration1, &QAction::triggered, this,
            [this] { Generatefrequencygridformastercalibration1Click(); });

    FormCreate();
    RestorePlace(false);
    FormAx = this;
}

TFormAx::~TFormAx() {
    if (FormAx == this) FormAx = nullptr;
}

TAxisTexts TFormAx::Texts() const { return {Ansi(EditL), Ansi(EditR), Ansi(EditC), Ansi(EditS)}; }

void TFormAx::FillFields() {
    ComboCU->setCurrentIndex(UnitIndex(Core.cUnit));
    ComboSU->setCurrentIndex(UnitIndex(Core.sUnit));
    ComboFU->setCurrentIndex(UnitIndex(Core.fUnit));
    const TAxisTexts t = AxisTextsForRange(Sweep.FStart, Sweep.FStop);
    EditL->setText(Text(t.Start));
    EditR->setText(Text(t.Stop));
    EditC->setText(Text(t.Center));
    EditS->setText(Text(t.Span));
    EditDivs->setText(Text(IntToStr(Display.xDivs)));
    ComboSType->setCurrentIndex(std::clamp(Sweep.SweepType - 1, 0, 2));
    ShowSweepTypeControls();
    ComboTicks->setCurrentIndex(TicksIndexOfLOGxDivs(Display.LOGxDivs));
}

void TFormAx::FixHeight() {
    // The wheel steps belong to the linear axis; the other types end below the OK button.
    const bool linear = Sweep.SweepType == 1;
    Panel2->setVisible(linear);
    GroupWheel->setVisible(linear);
    adjustSize();
}

void TFormAx::FormCreate() {
    Filling = true;
    FillFields();
    Filling = false;
    ComboSTypeChange();
}

void TFormAx::FormShow() {
    KeepOnScreen(this);
    const bool filling = Filling;
    Filling = true;
    FillFields();
    EditCI->setText(IncrementText(Display.IncFC, Core.cUnit));
    EditSI->setText(IncrementText(Display.IncFS, Core.sUnit));
    LUC->setText(FreqUnitNames[UnitIndex(Core.cUnit)]);
    LUS->setText(FreqUnitNames[UnitIndex(Core.sUnit)]);
    Filling = filling;
    FixHeight();
    FormActivate();
}

void TFormAx::UpdateFields() {
    Filling = true;
    FormShow();
    Filling = false;
}

void TFormAx::FormActivate() {
    // The spike-free grid moves a linear grid of the models with a clock step to avoid.
    Adjustfrequencygridforminimumspikes1->setVisible(App.InstrumentType >= BuiltInModel1 &&
                                                     Sweep.SweepType == 1);
    Generatefrequencygridformastercalibration1->setVisible(App.InstrumentType >= BuiltInModel1 &&
                                                           Sweep.DDSAutoMult);
}

void TFormAx::FormClose() {
    SavePlace();
    Display.RedrawRequested = true;
    if (SweepButtonIsDown()) Sweep.SweepStopRequested = true;
    if (TSweepSetupView* view = SweepSetupView()) view->UpdateLabels();
}

void TFormAx::FormHide() {
    if (Sweep.SweepType != 3) return;
    if (FFList) FFList->exec();
    FillFrequencyGrid();
    UpdateDeembedding();
    if (TSweepView* view = SweepView()) view->RepaintMainWindow();
}

void TFormAx::Button1Click() { close(); }

void TFormAx::RefuseEdit(QLineEdit* edit) {
    ErrorBeep();
    edit->setFocus();
}

void TFormAx::RangeEditChange(TAxisField field) {
    if (Filling) return;
    TSweepSetupView* view = SweepSetupView();
    if (Display.ZoomActive && view) view->Unzoom();
    Sweep.USBReloadNeeded = true;
    TAxisTexts t = Texts();
    if (!UpdateDependentAxisTexts(t, field)) {
        QLineEdit* edits[] = {EditL, EditR, EditC, EditS};
        RefuseEdit(edits[static_cast<int>(field)]);
        return;
    }
    Filling = true;
    if (field == TAxisField::Start || field == TAxisField::Stop) {
        EditC->setText(Text(t.Center));
        EditS->setText(Text(t.Span));
    } else {
        EditL->setText(Text(t.Start));
        EditR->setText(Text(t.Stop));
    }
    Filling = false;
    ApplyAxisTexts(t, field);
    ApplyRange();
    if (SweepButtonIsDown()) Sweep.SweepStopRequested = true;
}

void TFormAx::EditLExit() { RangeEditChange(TAxisField::Start); }
void TFormAx::EditRExit() { RangeEditChange(TAxisField::Stop); }
void TFormAx::EditCExit() { RangeEditChange(TAxisField::Center); }
void TFormAx::EditSExit() { RangeEditChange(TAxisField::Span); }

void TFormAx::ApplyRange() {
    TSweepSetupView* view = SweepSetupView();
    if (view) view->ShowSweepRange();
    ApplyRangeFollowUps();
    if (view) view->UpdateFrequencyMeter();
}

void TFormAx::SelectUnit(QComboBox* combo, int32_t index) {
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(UnitIndex(index));
}

void TFormAx::ComboFUChange() {
    if (Filling) return;
    if (Display.ZoomActive)
        if (TSweepSetupView* view = SweepSetupView()) view->Unzoom();
    const int32_t old = Core.fUnit, unit = ComboFU->currentIndex();
    Core.fUnit = unit;
    Filling = true;
    EditL->setText(Text(RescaleUnitText(Ansi(EditL), old, unit)));
    EditR->setText(Text(RescaleUnitText(Ansi(EditR), old, unit)));
    Filling = false;
    EditLExit();
    EditRExit();
}

void TFormAx::ComboCUChange() {
    if (Filling) return;
    if (Display.ZoomActive)
        if (TSweepSetupView* view = SweepSetupView()) view->Unzoom();
    const int32_t old = Core.cUnit, unit = ComboCU->currentIndex();
    Core.cUnit = unit;
    Filling = true;
    EditC->setText(Text(RescaleUnitText(Ansi(EditC), old, unit)));
    EditCI->setText(Text(RescaleUnitText(Ansi(EditCI), old, unit)));
    LUC->setText(FreqUnitNames[UnitIndex(unit)]);
    Filling = false;
    EditCExit();
}

void TFormAx::ComboSUChange() {
    if (Filling) return;
    if (Display.ZoomActive)
        if (TSweepSetupView* view = SweepSetupView()) view->Unzoom();
    const int32_t old = Core.sUnit, unit = ComboSU->currentIndex();
    Core.sUnit = unit;
    Filling = true;
    EditS->setText(Text(RescaleUnitText(Ansi(EditS), old, unit)));
    EditSI->setText(Text(RescaleUnitText(Ansi(EditSI), old, unit)));
    LUS->setText(FreqUnitNames[UnitIndex(unit)]);
    Filling = false;
    EditSExit();
}

void TFormAx::EditCIChange() {
    if (Filling || EditCI->text().isEmpty()) return;
    double value = 0;
    if (!TryStrToFloat(Ansi(EditCI), value)) {
        RefuseEdit(EditCI);
        return;
    }
    Display.IncFC = value * AxisUnitFactor(Core.cUnit);
}

void TFormAx::EditSIChange() {
    if (Filling || EditSI->text().isEmpty()) return;
    double value = 0;
    if (!TryStrToFloat(Ansi(EditSI), value)) {
        RefuseEdit(EditSI);
        return;
    }
    Display.IncFS = value * AxisUnitFactor(Core.sUnit);
}

void TFormAx::EditDivsExit() {
    if (Filling) return;
    int32_t divs = 0;
    if (!TryTextToInt(Ansi(EditDivs), 1, divs) || EditDivs->text().isEmpty() || divs < 1 || divs > 100) {
        EditDivs->setFocus();
        ErrorBeep();
    } else {
        Display.xDivs = divs;
    }
    if (TSweepSetupView* view = SweepSetupView()) view->UpdateLabels();
}

void TFormAx::ComboTicksChange() {
    if (Filling) return;
    Display.LOGxDivs = LOGxDivsOfTicksIndex(ComboTicks->currentIndex());
    Display.RedrawRequested = true;
}

void TFormAx::ComboSTypeChange() {
    if (Filling) return;
    TSweepSetupView* view = SweepSetupView();
    if (Display.ZoomActive && view) view->Unzoom();
    const int32_t type = ComboSType->currentIndex() + 1;
    Adjustfrequencygridforminimumspikes1->setVisible(App.InstrumentType >= BuiltInModel1 && type == 1);
    if (!ChangeSweepType(type)) return;
    ShowSweepTypeControls();
    FixHeight();
    // A listed sweep is edited in the list editor, which the hiding opens.
    if (Sweep.SweepType == 3 && isVisible()) hide();
}

void TFormAx::ShowSweepTypeControls() {
    const int32_t type = Sweep.SweepType;
    Label5->setVisible(type == 1 || type == 2);
    EditDivs->setVisible(type == 1);
    ComboTicks->setVisible(type == 2);
    if (type == 1) EditDivsExit();
    if (type == 2) ComboTicksChange();
    TSweepSetupView* view = SweepSetupView();
    if (view) view->ShowSweepTypeMenus(SweepTypeMenus(type));
    FillFrequencyGrid();
    for (int32_t row = 0; row < PlotSpacesWithDataSpace; ++row)
        if (!Sweep.PlotSpaces[static_cast<size_t>(row)].empty()) ResamplePlotSpace(row);
    if (view) {
        view->ShowSweepRange();
        view->RelayoutMainWindow();
    }
}

void TFormAx::SetStartStop(int32_t unit, bool keepUnit, double start, double stop) {
    const int32_t old = Core.fUnit;
    SelectUnit(ComboFU, unit);
    ComboFUChange();
    EditL->setText(Text(FloatToStr(start)));
    EditLExit();
    EditR->setText(Text(FloatToStr(stop)));
    EditRExit();
    if (keepUnit) {
        SelectUnit(ComboFU, old);
        ComboFUChange();
    }
}

void TFormAx::SetAxisField(int32_t field, const std::string& text) {
    if (field < 1 || field > 4) return;
    // The other edits stand for the sweep as it is, whoever changed it last.
    const TAxisTexts current = AxisTextsForRange(Sweep.FStart, Sweep.FStop);
    Filling = true;
    EditL->setText(Text(current.Start));
    EditR->setText(Text(current.Stop));
    EditC->setText(Text(current.Center));
    EditS->setText(Text(current.Span));
    Filling = false;
    QLineEdit* edits[] = {EditL, EditR, EditC, EditS};
    edits[field - 1]->setText(Text(text));
    RangeEditChange(static_cast<TAxisField>(field - 1));
}

void TFormAx::Adjustfrequencygridforminimumspikes1Click() {
    const TSpikeFreeGrid g = SpikeFreeGrid();
    if (!g.Possible) return;
    if (!g.Refusal.empty()) {
        ShowMessage(g.Refusal);
        return;
    }
    if (MessageBox(g.Notice, "IMPORTANT NOTICE!", MB_OKCANCEL) != IDOK) return;
    const double factor = AxisUnitFactor(Core.fUnit);
    EditL->setText(Text(FloatToStr(g.Start / factor)));
    EditLExit();
    EditR->setText(Text(FloatToStr(g.Stop / factor)));
    EditRExit();
    SetNumPointsThroughDialogs(g.Points);
}

void TFormAx::Generatefrequencygridformastercalibration1Click() {
    const TMasterCalGrid g = MasterCalGrid();
    ShowMessage(g.Notice);
    if (g.Segments.size() <= 1) return;
    Sweep.ListSegments = g.Segments;
    if (TSweepView* view = SweepView()) view->ShowStatus("Total number of points: " + IntToStr(g.TotalPoints));
    ComboSType->setCurrentIndex(2);
    // Whatever the type was, the change is taken.
    Sweep.SweepType = -1;
    ComboSTypeChange();
}

void TFormAx::contextMenuEvent(QContextMenuEvent* event) { PopupAdjust->popup(event->globalPos()); }

}  // namespace quib
