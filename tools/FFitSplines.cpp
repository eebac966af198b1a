// tools/FFitSplines.cpp
// The Splines page: the grid of support points with its y and z values, the mode and order, the
// target, the grid commands, the precision reduction and the page's optimisation.
#include "tools/FFit.h"

#include "core/NumberFormat.h"
#include "core/Splines.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/WheelEdit.h"
#include "core/gui/WindowHelpers.h"
#include "measure/DataSpaces.h"
#include "platform/AnsiText.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tools/ModelFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

// Builds the spline page and keeps its fields in step with the spline settings in Tools. Settings
// reach the fields through FillSplineFields, CSNChange or SplinePageChanged, and EYP0Change reads
// the fields back, turning MHz into Hz. FitUpdating is raised while code fills the fields, so that
// their change signals do not write half-filled values back. The grid commands edit the field
// texts, store them with EYP0Change and mostly go on to EYP0Click, which builds and shows the
// spline. OptYPn and OptZPn have two meanings: last-point derivatives at order 3, mouse wheel
// steps at the lower orders.
constexpr int EditHeight = 22;
// Upper limit of grid points, shared by the CSN list, the clamp in FillSplineFields and the check
// in InsertGridLine.
constexpr int MaxGrid = 30;
constexpr int FreqLeft = 8;
constexpr int YLeft = 180;
constexpr int ZLeft = 360;
constexpr int GridTop = 236;  // the first grid row, below the column captions

std::string TextOf(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }
void SetText(QLineEdit* edit, const std::string& text) { edit->setText(AnsiToQString(text)); }

QLabel* MakeLabel(QWidget* parent, const char* text, int x, int y) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->adjustSize();
    label->move(x, y);
    return label;
}

// A grid frequency as its field shows it: MHz with two decimals, unless that would round it, so
// that reading the page back never moves a grid point.
std::string FrequencyText(double hz) {
    const std::string text = Format("%f", {hz / 1e6});
    double back = 0;
    // The short text is kept if it reads back to the same frequency: 1234500000 Hz gives 1234.50,
    // which does. 1234567000 Hz gives 1234.57, which would move the point by 3 kHz, so the full
    // 1234.567 is shown instead.
    if (TryStrToFloat(text, back) && back * 1e6 == hz) return text;
    return FloatToStr(hz / 1e6);
}

}  // namespace

void TFFit::CreateSplinesPage() {
    ScrollBox = new QScrollArea(TabSplines);
    auto* layout = new QVBoxLayout(TabSplines);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox);
    SplinePanel = new QWidget;
    // Room for the largest grid: 236 + 32 * 24 = 1004 pixels, enough for 30 rows and the end
    // fields below them.
    SplinePanel->resize(560, GridTop + (MaxGrid + 2) * 24);
    ScrollBox->setWidget(SplinePanel);
    QWidget* p = SplinePanel;

    MakeLabel(p, "Number of grid points =", 8, 11);
    CSN = new QComboBox(p);
    // The list starts at 2, so index i stands for i + 2 points. CSNChange, FillSplineFields and
    // the insert and delete commands rely on that offset.
    for (int n = 2; n <= MaxGrid; ++n) CSN->addItem(QString::number(n));
    CSN->setGeometry(166, 8, 56, EditHeight);
    CSrc = new QComboBox(p);
    for (const char* item : {"Spline(s)", "S21", "S11"}) CSrc->addItem(QString::fromLatin1(item));
    CSrc->setGeometry(8, 36, 90, EditHeight);
    MakeLabel(p, "fitted to", 104, 39);
    ESFit = new QLineEdit(p);
    ESFit->setGeometry(160, 36, 380, EditHeight);
    MakeLabel(p, "Mode:", 8, 67);
    CSMode = new QComboBox(p);
    for (const char* item : {"Real", "Imag", "Complex (Real + Imag)", "Complex (Mag + Phase)"})
        CSMode->addItem(QString::fromLatin1(item));
    CSMode->setGeometry(50, 64, 190, EditHeight);
    CSOrder = new QComboBox(p);
    for (const char* item : {"Order = 1", "Order = 2", "Order = 3"}) CSOrder->addItem(QString::fromLatin1(item));
    CSOrder->setGeometry(250, 64, 100, EditHeight);
    CSFreq = new QCheckBox(QStringLiteral("in restricted frequency range"), p);
    CSFreq->setGeometry(8, 94, 200, 20);
    ESF1 = new QLineEdit(p);
    ESF1->setGeometry(210, 92, 70, EditHeight);
    SplineRangeLabels[0] = MakeLabel(p, "MHz  to", 284, 95);
    ESF2 = new QLineEdit(p);
    ESF2->setGeometry(336, 92, 70, EditHeight);
    SplineRangeLabels[1] = MakeLabel(p, "MHz", 410, 95);
    InstallKeyFilter(ESF1, 2);
    InstallKeyFilter(ESF2, 2);
    LSErr1 = new QLabel(p);
    LSErr1->setGeometry(8, 122, 540, 16);
    LSErr2 = new QLabel(p);
    LSErr2->setGeometry(8, 140, 540, 16);
    LSBusy = MakeLabel(p, "Busy", 480, 67);
    LSBusy->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    LSBusy->hide();

    LD1 = MakeLabel(p, "Derivative(s) first point", 8, 183);
    EYP0 = new QLineEdit(p);
    EYP0->setGeometry(YLeft, 180, 150, EditHeight);
    CFY = new QCheckBox(p);
    CFY->setGeometry(YLeft + 154, 182, 20, 18);
    EZP0 = new QLineEdit(p);
    EZP0->setGeometry(ZLeft, 180, 150, EditHeight);
    CFZ = new QCheckBox(p);
    CFZ->setGeometry(ZLeft + 154, 182, 20, 18);
    GridCaptions[0] = MakeLabel(p, "Grid Frequency [MHz]", FreqLeft, 214);
    GridCaptions[1] = MakeLabel(p, "y-values", YLeft, 214);
    GridCaptions[2] = MakeLabel(p, "z-values", ZLeft, 214);
    LDN = MakeLabel(p, "Mouse Wheel Increments", 8, GridTop);
    // These two get no position here, because their place depends on the number of rows;
    // BuildGridRows puts them below the last one.
    EYPn = new QLineEdit(p);
    EZPn = new QLineEdit(p);

    PopupGrid = new QMenu(this);
    // The row commands read GridRow when they are chosen, not when the menu is built. The context
    // menu handler of a frequency field sets it just before the menu opens.
    PopupGrid->addAction(QStringLiteral("Fill linear grid from here to end"), this, [this] { FillLinearGrid(GridRow); });
    PopupGrid->addAction(QStringLiteral("Global fill linear grid"), this, [this] { GlobalFillLinearGrid(); });
    PopupGrid->addAction(QStringLiteral("insert line"), this, [this] { InsertGridLine(GridRow); });
    PopupGrid->addAction(QStringLiteral("delete line"), this, [this] { DeleteGridLine(GridRow); });
    PopupSplines = new QMenu(this);
    PopupSplines->addAction(QStringLiteral("optimize"), this, [this] { BFitClick(); });
    QMenu* round = PopupSplines->addMenu(QStringLiteral("round all values to"));
    round->addAction(QStringLiteral("2 byte float"), this, [this] { RoundAllValues(2); });
    round->addAction(QStringLiteral("3 byte float"), this, [this] { RoundAllValues(3); });
    round->addAction(QStringLiteral("4 byte float"), this, [this] { RoundAllValues(4); });
    // Digit counts are passed as 100 + n, so three digits become 103 and cannot be mistaken for
    // the byte sizes 2, 3 and 4. The entries start out hidden.
    for (int n = 1; n <= 9; ++n) {
        const std::string caption = IntToStr(n) + (n == 1 ? " valid digit" : " valid digits");
        QAction* digits = round->addAction(QString::fromStdString(caption), this, [this, n] { RoundAllValues(100 + n); });
        digits->setVisible(false);
    }
    SplinePanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SplinePanel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupSplines->popup(SplinePanel->mapToGlobal(at)); });

    // The combo boxes are connected after they are filled. Adding the first item to an empty box
    // already changes its index, and CSNChange would then run too early and cut the stored arrays
    // down to two points.
    connect(CSN, &QComboBox::currentIndexChanged, this, [this] { CSNChange(); });
    connect(CSMode, &QComboBox::currentIndexChanged, this, [this] { CSModeChange(); });
    connect(CSOrder, &QComboBox::currentIndexChanged, this, [this] { CSOrderChange(); });
    connect(CSrc, &QComboBox::currentIndexChanged, this, [this] { CSrcChange(); });
    // QCheckBox::clicked is not emitted by setChecked, so FillSplineFields can set the check boxes
    // without running these handlers.
    connect(CFY, &QCheckBox::clicked, this, [this] { CFYClick(); });
    connect(CFZ, &QCheckBox::clicked, this, [this] { CFZClick(); });
    connect(CSFreq, &QCheckBox::clicked, this, [this] { CSFreqClick(); });
    connect(ESF1, &QLineEdit::textChanged, this, [this] { ESF1Change(); });
    connect(ESF2, &QLineEdit::textChanged, this, [this] { ESF2Change(); });
    // The four end fields share one handler, which reads the whole page rather than the field that
    // changed.
    for (QLineEdit* edit : {EYP0, EYPn, EZP0, EZPn}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { EYP0Change(); });
        edit->installEventFilter(this);
    }
    ESFit->installEventFilter(this);
}

void TFFit::FillSplineFields() {
    // The previous state is put back at the end instead of a plain false, so a caller that already
    // raised the flag keeps it raised.
    const bool updating = FitUpdating;
    FitUpdating = true;
    TToolsState& t = Tools;
    // The page offers 2..30 grid points; the three arrays keep one length.
    const size_t n = std::clamp<size_t>(t.OptSF.size(), 2, MaxGrid);
    t.OptSF.resize(n);
    t.OptSY.resize(n);
    t.OptSZ.resize(n);
    SetText(ESFit, t.OptSExpr);
    // With the signals blocked, setting the three boxes does not rebuild the rows each time; the
    // explicit CSNChange at the end does it once.
    const QSignalBlocker quietMode(CSMode), quietOrder(CSOrder), quietN(CSN);
    // The clamps here and on the next line pick a valid list index and leave the stored mode and
    // order as they are.
    CSMode->setCurrentIndex(std::clamp(t.OptSMode, 0, 3));
    CSOrder->setCurrentIndex(std::clamp(t.OptSplineOrder, 1, 3) - 1);
    CSN->setCurrentIndex(int(n) - 2);
    CFY->setChecked(t.CFY);
    CFZ->setChecked(t.CFZ);
    CSFreq->setChecked(t.OptSRestrictF);
    SetText(ESF1, FloatToStr(t.OptSF1 / 1e6));
    SetText(ESF2, FloatToStr(t.OptSF2 / 1e6));
    for (QWidget* w : {static_cast<QWidget*>(ESF1), static_cast<QWidget*>(ESF2),
                       static_cast<QWidget*>(SplineRangeLabels[0]), static_cast<QWidget*>(SplineRangeLabels[1])})
        w->setEnabled(t.OptSRestrictF);
    FitUpdating = updating;
    // Takes the point count from CSN, so the index has to be set before this call.
    CSNChange();
}

void TFFit::BuildGridRows() {
    // deleteLater waits for the event loop, so a field whose own event led to the rebuild is not
    // destroyed while that event is still being handled. The vectors are emptied at once, so other
    // methods see just the new rows.
    for (QLineEdit* edit : GridF) edit->deleteLater();
    for (TWheelEdit* edit : GridY) edit->deleteLater();
    for (TWheelEdit* edit : GridZ) edit->deleteLater();
    GridF.clear();
    GridY.clear();
    GridZ.clear();
    const size_t n = Tools.OptSF.size();
    for (size_t i = 0; i < n; ++i) {
        const int top = GridTop + int(i) * 24;
        auto* f = new QLineEdit(SplinePanel);
        f->setGeometry(FreqLeft, top, 120, EditHeight);
        SetText(f, FrequencyText(Tools.OptSF[i]));
        f->setContextMenuPolicy(Qt::CustomContextMenu);
        const int32_t row = int32_t(i);
        connect(f, &QWidget::customContextMenuRequested, this, [this, f, row](const QPoint& at) {
            GridRow = row;
            PopupGrid->popup(f->mapToGlobal(at));
        });
        auto* y = new TWheelEdit(SplinePanel);
        y->setGeometry(YLeft, top, 150, EditHeight);
        SetText(y, Format("%20.13e", {Tools.OptSY[i]}));
        auto* z = new TWheelEdit(SplinePanel);
        z->setGeometry(ZLeft, top, 150, EditHeight);
        SetText(z, Format("%20.13e", {Tools.OptSZ[i]}));
        for (int32_t c = 0; c < 2; ++c) {
            TWheelEdit* edit = c == 0 ? y : z;
            // One number carries component and row: 256 + row for y, 512 + row for z. Row 3 of z
            // is 515, which GridWheel splits back into z and 3. With at most 30 rows the two
            // ranges cannot meet.
            const int32_t tag = (c == 0 ? 256 : 512) + row;
            edit->OnMouseWheelDown = [this, tag](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
                handled = Tools.OptSplineOrder != 3;  // a cubic spline's values have no wheel steps
                GridWheel(tag, false);
            };
            edit->OnMouseWheelUp = [this, tag](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
                handled = Tools.OptSplineOrder != 3;
                GridWheel(tag, true);
            };
        }
        // Widgets added to a parent that is already visible stay hidden until they are shown.
        for (QWidget* w : {static_cast<QWidget*>(f), static_cast<QWidget*>(y), static_cast<QWidget*>(z)}) w->show();
        GridF.push_back(f);
        GridY.push_back(y);
        GridZ.push_back(z);
    }
    const int last = GridTop + int(n) * 24;
    LDN->move(8, last + 3);
    EYPn->setGeometry(YLeft, last, 150, EditHeight);
    EZPn->setGeometry(ZLeft, last, 150, EditHeight);
}

void TFFit::CSNChange() {
    const bool updating = FitUpdating;
    FitUpdating = true;
    // Index 3 means 5 points. The three arrays are resized together and before BuildGridRows,
    // which makes one row per entry of OptSF and reads the other two at the same index.
    const size_t n = size_t(CSN->currentIndex() + 2);
    Tools.OptSF.resize(n);
    Tools.OptSY.resize(n);
    Tools.OptSZ.resize(n);
    BuildGridRows();
    LSErr1->clear();
    LSErr2->clear();
    SetText(EYP0, FloatToStr(Tools.OptYP0));
    SetText(EYPn, FloatToStr(Tools.OptYPn));
    SetText(EZP0, FloatToStr(Tools.OptZP0));
    SetText(EZPn, FloatToStr(Tools.OptZPn));
    // BuildGridRows shows every new field, so the component that the mode leaves out has to be
    // hidden again afterwards.
    UpdateSplineVisibility();
    FitUpdating = updating;
}

void TFFit::CSModeChange() {
    if (!FitUpdating) Tools.OptSMode = CSMode->currentIndex();
    CSNChange();
}

void TFFit::CSOrderChange() {
    Tools.OptSplineOrder = CSOrder->currentIndex() + 1;
    UpdateSplineVisibility();
}

// Maps the list to -1 for the splines, 0 for S21 and 1 for S11.
void TFFit::CSrcChange() { FitSource = CSrc->currentIndex() - 1; }

void TFFit::CFYClick() { Tools.CFY = CFY->isChecked(); }

void TFFit::CFZClick() { Tools.CFZ = CFZ->isChecked(); }

void TFFit::CSFreqClick() {
    Tools.OptSRestrictF = CSFreq->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ESF1), static_cast<QWidget*>(ESF2),
                       static_cast<QWidget*>(SplineRangeLabels[0]), static_cast<QWidget*>(SplineRangeLabels[1])})
        w->setEnabled(Tools.OptSRestrictF);
}

void TFFit::ESF1Change() {
    TakeRangeMHz(ESF1, Tools.OptSF1, LSErr1, LSErr2);
}

void TFFit::ESF2Change() {
    TakeRangeMHz(ESF2, Tools.OptSF2, LSErr1, LSErr2);
}

void TFFit::UpdateSplineVisibility() {
    const int32_t m = Tools.OptSMode, o = Tools.OptSplineOrder;
    // Mode 0 uses the y column alone, mode 1 the z column alone, and the two complex modes use
    // both.
    const bool y = m != 1, z = m != 0;
    for (TWheelEdit* e : GridY) e->setVisible(y);
    for (TWheelEdit* e : GridZ) e->setVisible(z);
    GridCaptions[1]->setVisible(y);
    GridCaptions[2]->setVisible(z);
    EYPn->setVisible(y);
    EZPn->setVisible(z);
    EYP0->setVisible(y && o > 1);
    CFY->setVisible(y && o > 1);
    EZP0->setVisible(z && o > 1);
    CFZ->setVisible(z && o > 1);
    LD1->setVisible(o > 1);
    // The caption follows the double use of the last fields: at order 3 they hold derivatives,
    // otherwise the step that GridWheel adds or subtracts.
    LDN->setText(o == 3 ? QStringLiteral("Derivative(s) last point") : QStringLiteral("Mouse Wheel Increments"));
    LDN->adjustSize();
}

// Reads the page into Tools in the order end fields, frequencies, y and z, and stops at the first
// text that is no number. That field is highlighted and false returned; values read before it are
// already stored, later ones keep their old setting. While FitUpdating is raised it reads nothing
// and reports success.
bool TFFit::EYP0Change() {
    if (FitUpdating) return true;
    auto fail = [this](QLineEdit* field) {
        LSErr1->setText(AnsiToQString("Error: Illegal numerical input: " + TextOf(field)));
        LSErr2->clear();
        InputError = true;
        SetEditHighlight(field, true);
        return false;
    };
    const std::pair<QLineEdit*, double*> ends[4] = {
        {EYP0, &Tools.OptYP0}, {EYPn, &Tools.OptYPn}, {EZP0, &Tools.OptZP0}, {EZPn, &Tools.OptZPn}};
    double v = 0;
    for (const auto& [field, setting] : ends) {
        if (!TryStrToFloat(TextOf(field), v)) return fail(field);
        *setting = v;
        SetEditHighlight(field, false);
    }
    // The smallest size bounds the loops, so no index runs past the rows or one of the arrays.
    // GridY and GridZ have as many entries as GridF, since BuildGridRows fills them together.
    const size_t n = std::min({GridF.size(), Tools.OptSF.size(), Tools.OptSY.size(), Tools.OptSZ.size()});
    for (size_t i = 0; i < n; ++i) {
        if (!TryStrToFloat(TextOf(GridF[i]), v)) return fail(GridF[i]);
        Tools.OptSF[i] = v * 1e6;
        SetEditHighlight(GridF[i], false);
    }
    for (int32_t c = 0; c < 2; ++c) {
        // Mode 1 skips y and mode 0 skips z, so the text of a hidden column is neither checked nor
        // stored.
        if (Tools.OptSMode == (c == 0 ? 1 : 0)) continue;  // the component the mode leaves out
        std::vector<TWheelEdit*>& fields = c == 0 ? GridY : GridZ;
        TFloatArray& values = c == 0 ? Tools.OptSY : Tools.OptSZ;
        for (size_t i = 0; i < n; ++i) {
            if (!TryStrToFloat(TextOf(fields[i]), v)) return fail(fields[i]);
            values[i] = v;
            SetEditHighlight(fields[i], false);
        }
    }
    return true;
}

void TFFit::ShowSplineMessages(const TSplineMessages& m) {
    LSErr1->setText(AnsiToQString(m.LSErr1));
    LSErr2->setText(AnsiToQString(m.LSErr2));
    SetEditHighlight(ESFit, m.TargetFailed);
    // An empty status leaves the message already in the status bar untouched.
    if (!m.Status.empty()) SetStatus(m.Status);
}

void TFFit::EYP0Click() {
    TSplineMessages m;
    if (BuildAndShowSpline(m)) {
        LSErr1->setText(AnsiToQString(m.LSErr1));
        // On success both lines are replaced, even by empty text, which removes old errors. On
        // failure the first line changes if there is a message for it, and the second stays.
        LSErr2->setText(AnsiToQString(m.LSErr2));
    } else if (!m.LSErr1.empty()) {
        LSErr1->setText(AnsiToQString(m.LSErr1));
    }
}

bool TFFit::CompileSplineTargetField() {
    TSplineMessages m;
    const bool ok = CompileSplineTargetText(TextOf(ESFit), m);
    ShowSplineMessages(m);
    return ok;
}

void TFFit::ESFitKeyPress() {
    CompileSplineTargetField();
    ESFitClick();
}

void TFFit::ESFitClick() {
    // ESFitKeyPress comes here without looking at the compile result, so this check is what stops
    // the evaluation when no target is ready.
    if (FitUpdating || !SplineTargetReady()) return;
    TComplex v{};
    for (int32_t i = 0; i < Sweep.NumPoints; ++i) EvaluateSplineTargetAt(i, v);
    Display.RedrawRequested = true;
}

// Moves one grid value by the step in the last field of its column: with a step of 0.5, a value of
// 2 becomes 2.5 on wheel up and 1.5 on wheel down. Order 3 is refused because that field then
// holds a derivative. Array and field are both updated before the spline is rebuilt.
void TFFit::GridWheel(int32_t tag, bool up) {
    if (Tools.OptSplineOrder == 3) return;
    const bool z = tag >= 512;
    const size_t i = size_t(tag - (z ? 512 : 256));
    TFloatArray& values = z ? Tools.OptSZ : Tools.OptSY;
    std::vector<TWheelEdit*>& fields = z ? GridZ : GridY;
    if (i >= values.size() || i >= fields.size()) return;
    const double step = z ? Tools.OptZPn : Tools.OptYPn;
    values[i] = up ? values[i] + step : values[i] - step;
    SetText(fields[i], FloatToStr(values[i]));
    EYP0Click();
}

void TFFit::InsertGridLine(int32_t row) {
    const int32_t n = int32_t(Tools.OptSF.size());
    if (n >= MaxGrid) {
        SetStatus("Max. # bridge points reached, cannot add point.");
        return;
    }
    if (row < 0 || row >= n) return;
    // The changed index runs CSNChange at once, so GridF, GridY and GridZ already have n + 1 new
    // rows when the loop below starts.
    CSN->setCurrentIndex(n + 1 - 2);  // rebuilds the rows
    FitUpdating = true;
    // Runs from the end so that each text is copied before it is overwritten. With 4 points and
    // row 1, rows 3, 2 and 1 move to 4, 3 and 2; row 1 keeps its text, so the new line begins as a
    // duplicate.
    for (int32_t i = n - 1; i >= row; --i) {
        GridF[size_t(i + 1)]->setText(GridF[size_t(i)]->text());
        GridY[size_t(i + 1)]->setText(GridY[size_t(i)]->text());
        GridZ[size_t(i + 1)]->setText(GridZ[size_t(i)]->text());
    }
    FitUpdating = false;
    // The loop moved texts, not settings; this call carries the new order into the arrays.
    EYP0Change();
}

void TFFit::DeleteGridLine(int32_t row) {
    const int32_t n = int32_t(Tools.OptSF.size());
    if (n <= 2) {
        SetStatus("Min. # bridge points reached, cannot delete point.");
        return;
    }
    if (row < 0 || row >= n) return;
    FitUpdating = true;
    // Runs forwards, the opposite of inserting: with 4 points and row 1, row 2 moves to 1 and row
    // 3 to 2, and the last row is left over as a duplicate.
    for (int32_t i = row; i + 1 < n; ++i) {
        GridF[size_t(i)]->setText(GridF[size_t(i + 1)]->text());
        GridY[size_t(i)]->setText(GridY[size_t(i + 1)]->text());
        GridZ[size_t(i)]->setText(GridZ[size_t(i + 1)]->text());
    }
    FitUpdating = false;
    // Has to come before the point count changes, because the rebuild fills the rows from the
    // arrays and would bring the old order back.
    EYP0Change();
    CSN->setCurrentIndex(n - 1 - 2);  // drops the last entry of each array
    EYP0Click();
}

void TFFit::FillLinearGrid(int32_t row) {
    const int32_t n = int32_t(Tools.OptSF.size());
    if (row <= 0) {
        GlobalFillLinearGrid();
        return;
    }
    if (row >= n) return;
    // The point before the row stays fixed and the rest is spread evenly up to FStop. With 5
    // points, row 2, f0 = 2 GHz and FStop = 5 GHz the step is 3 / 3 = 1 GHz, and rows 2 to 4 get
    // 3, 4 and 5 GHz. The two checks above keep row - 1 valid and the divisor at least 1.
    const double f0 = Tools.OptSF[size_t(row - 1)];
    const double step = (Sweep.FStop - f0) / double(n - row);
    for (int32_t i = row; i < n; ++i) SetText(GridF[size_t(i)], FloatToStr((double(i - row + 1) * step + f0) / 1e6));
    EYP0Change();
    EYP0Click();
}

void TFFit::GlobalFillLinearGrid() {
    const int32_t n = int32_t(Tools.OptSF.size());
    if (n < 2) return;
    // Both sweep ends become grid points, so n points have n - 1 gaps: 5 points from 1 to 5 GHz
    // are 1 GHz apart.
    const double step = (Sweep.FStop - Sweep.FStart) / double(n - 1);
    for (int32_t i = 0; i < n; ++i) SetText(GridF[size_t(i)], FloatToStr((double(i) * step + Sweep.FStart) / 1e6));
    EYP0Change();
    EYP0Click();
}

void TFFit::RoundAllValues(int32_t kind) {
    // The grid frequencies are left out, so rounding changes values and end fields but moves no
    // grid point.
    std::vector<QLineEdit*> fields{EYP0, EYPn, EZP0, EZPn};
    fields.insert(fields.end(), GridY.begin(), GridY.end());
    fields.insert(fields.end(), GridZ.begin(), GridZ.end());
    for (QLineEdit* field : fields) {
        // isHidden tells whether the field itself was hidden by mode or order. isVisible would
        // also be false whenever the page or window is not shown, and nothing would be rounded
        // then.
        if (field->isHidden()) continue;
        double v = 0;
        if (!TryStrToFloat(TextOf(field), v)) return;
        SetText(field, Format("%e", {ReducePrecision(kind, v)}));
    }
    // The reduced values count at once: the spline shown is the one a device would hold.
    EYP0Change();
    EYP0Click();
}

void TFFit::TestNewSpline1Click() {
    const size_t n = std::min({GridF.size(), GridY.size(), GridZ.size()});
    // The spline is put together from the texts on the page, not from the arrays in Tools, and
    // both components share the same frequencies in Hz.
    TSPL s;
    s.Count = int32_t(n);
    s.Mode = Tools.OptSMode;
    s.Order = Tools.OptSplineOrder;
    s.Changed = 1;
    double v = 0;
    for (size_t i = 0; i < n; ++i) {
        double f = 0, y = 0, z = 0;
        TryStrToFloat(TextOf(GridF[i]), f);
        TryStrToFloat(TextOf(GridY[i]), y);
        TryStrToFloat(TextOf(GridZ[i]), z);
        s.Points1.push_back({f * 1e6, y});
        s.Points2.push_back({f * 1e6, z});
    }
    // An end value is set when its text is a number; otherwise the one TSPL starts with stays.
    if (TryStrToFloat(TextOf(EYP0), v)) s.Start1 = v;
    if (TryStrToFloat(TextOf(EYPn), v)) s.End1 = v;
    if (TryStrToFloat(TextOf(EZP0), v)) s.Start2 = v;
    if (TryStrToFloat(TextOf(EZPn), v)) s.End2 = v;
    // Without the block nothing is written. The loop is bounded by the point count and by the
    // frequency list, and ends at the first point that cannot be evaluated, leaving the later
    // entries as they were.
    if (TComplex* mem1 = DataSpaceBlock(4))
        for (int32_t i = 0; i < Sweep.NumPoints && size_t(i) < Sweep.Frequencies.size(); ++i)
            if (!EvalComplexSpline(mem1[i], s, Sweep.Frequencies[size_t(i)])) break;
    Display.RedrawRequested = true;
}

void TFFit::OptimizeSplinePage() {
    // Cleared before the run, so that a value left by an earlier one does not carry over into this
    // one.
    Tools.OptimizerAbort = 0;
    InputError = false;
    LSErr1->clear();
    LSErr2->clear();
    SetBusy(LSBusy, true);
    TSplineMessages m;
    OptimizeSplines(FitSource, TextOf(ESFit), m);
    SetBusy(LSBusy, false);
    ShowSplineMessages(m);
    // The result of the run decides the flag, and a redraw is requested when there was no input
    // error.
    InputError = m.InputError;
    if (!InputError) Display.RedrawRequested = true;
}

void TFFit::ShowSplineRequest(const std::string& status) {
    show();
    raise();
    activateWindow();
    PageControl1->setCurrentWidget(TabSplines);
    UpdateControls();
    SetStatus(status);
}

void TFFit::PressOptimize() { BFitClick(); }

void TFFit::SplinePageChanged() {
    // Without the flag, setting EYP0 would run EYP0Change, which would read the other fields while
    // they still show old values and write those over the new settings.
    FitUpdating = true;
    SetText(EYP0, Format("%20.13e", {Tools.OptYP0}));
    SetText(EYPn, Format("%20.13e", {Tools.OptYPn}));
    SetText(EZP0, Format("%20.13e", {Tools.OptZP0}));
    SetText(EZPn, Format("%20.13e", {Tools.OptZPn}));
    const size_t n = std::min({GridF.size(), Tools.OptSF.size(), Tools.OptSY.size(), Tools.OptSZ.size()});
    for (size_t i = 0; i < n; ++i) {
        SetText(GridF[i], FrequencyText(Tools.OptSF[i]));
        SetText(GridY[i], Format("%20.13e", {Tools.OptSY[i]}));
        SetText(GridZ[i], Format("%20.13e", {Tools.OptSZ[i]}));
    }
    FitUpdating = false;
    // Reads the refreshed texts back, which also removes highlights left on fields that now hold
    // numbers.
    EYP0Change();
}

}  // namespace quib
