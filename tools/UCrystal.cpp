// tools/UCrystal.cpp
// The crystal analyzer window: its controls, the model edits and their units, the fit and the
// sweeps. The batch list and the clipboard commands are in UCrystalBatch.cpp; the numbers in
// Crystal.h.
#include "tools/UCrystal.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WheelEdit.h"
#include "core/gui/WindowHelpers.h"
#include "measure/SweepControl.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace quib {

namespace {

// The SI value of one unit of each parameter, by unit index.
double UnitFactorOf(TXtalParam p, int32_t index) {
    // Multiplying an edit's number by this factor gives the SI value, and dividing leads back. An
    // index of -1 from an empty combo falls to the smallest unit.
    switch (p) {
        case TXtalParam::R: return index == 1 ? 1000 : 1;
        // The units are 1000 apart, starting at fF: index 0 gives 1e-15, index 1 (pF) 1e-12 and
        // index 3 (uF) 1e-6.
        case TXtalParam::C0: return std::pow(10.0, 3 * std::clamp(index, 0, 3) - 15);
        case TXtalParam::F: return FreqUnitFactors[std::clamp(index, 0, 3)];
        case TXtalParam::X: return index == 1 ? 1000 : 1;
    }
    return 1;
}

// The enumeration's values run from 1 to 4 and serve directly as indices into Edits, Units and the
// other arrays per parameter, whose element 0 stays unused.
constexpr TXtalParam Params[4] = {TXtalParam::R, TXtalParam::C0, TXtalParam::F, TXtalParam::X};

// The equivalent circuit: C0 across the motional branch L, C, R.
QPixmap CircuitPicture() {
    QPixmap pixmap(180, 110);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(10, 20, 170, 20);
    p.drawLine(10, 90, 170, 90);
    p.drawLine(10, 20, 10, 90);
    p.drawLine(170, 20, 170, 90);
    // Motional branch along the top: L, C, R.
    p.fillRect(30, 12, 34, 16, Qt::white);
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is a half turn. Four arcs 8
    // pixels apart and 10 wide fill the gap from 30 to 64.
    for (int k = 0; k < 4; ++k) p.drawArc(30 + 8 * k, 12, 10, 16, 0, 180 * 16);
    // The white patch interrupts the line already drawn, which leaves the gap between the
    // capacitor's plates.
    p.fillRect(82, 10, 12, 20, Qt::white);
    p.drawLine(84, 10, 84, 30);
    p.drawLine(92, 10, 92, 30);
    p.fillRect(110, 14, 36, 12, Qt::white);
    p.drawRect(110, 14, 36, 12);
    // C0 along the bottom.
    p.fillRect(82, 80, 12, 20, Qt::white);
    p.drawLine(84, 80, 84, 100);
    p.drawLine(92, 80, 92, 100);
    p.setFont(QFont(p.font().family(), 8));
    p.drawText(40, 45, "L");
    p.drawText(84, 45, "C");
    p.drawText(124, 45, "R");
    p.drawText(80, 75, "C0");
    return pixmap;
}

}  // namespace

TFormXtal::TFormXtal(QWidget* parent) : QWidget(parent) {
    // No minimise or maximise box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle("Crystal Analyzer   -   Analysis will be performed into 3-port data spaces s_11 and s_21 !!!");
    // The controls must exist before the menus, whose handlers are connected to the edits, labels
    // and table.
    CreateControls();
    CreateMenus();

    ApplyWindowBounds(this, Files.WindowBounds[wtFXT]);
    // Filling keeps the change handlers from treating these restored settings as user input and
    // writing them back to Tools.
    Filling = true;
    ComboST->setCurrentIndex(std::clamp(Tools.CrystalSource, 0, 1));
    EZ0->setText(AnsiToQString(FloatToStr(Tools.CrystalZ0)));
    Filling = false;
    for (int c = 0; c < BatchColumns; ++c) SG->setColumnWidth(c, Tools.CrystColWidth[size_t(c)]);
    AddToolSweepView(this);
    // The global pointer is set at the end, when the controls and menus are built.
    FormXtal = this;
}

TFormXtal::~TFormXtal() {
    RemoveToolSweepView(this);
    DetachControls(this);
    // Another instance may have taken over the global pointer, so it is cleared only when it still
    // refers to this window.
    if (FormXtal == this) FormXtal = nullptr;
}

void TFormXtal::CreateControls() {
    auto* top = new QHBoxLayout;
    auto* circuit = new QGroupBox("Equivalent Circuit", this);
    auto* grid = new QGridLayout(circuit);
    // The empty first element matches the parameters' numbering from 1. The grid rows count from
    // 0, hence the i - 1 below.
    const char* captions[5] = {"", "R", "C0", "F", "X"};
    const char* defaults[5] = {"", "19", "0", "10.7", "10000"};
    const QStringList units[5] = {{}, {"Ohm", "kOhm"}, {"fF", "pF", "nF", "uF"}, {"Hz", "kHz", "MHz", "GHz"}, {"x1", "x1000"}};
    for (TXtalParam p : Params) {
        const size_t i = size_t(p);
        Edits[i] = new TWheelEdit(defaults[i], circuit);
        Units[i] = new QComboBox(circuit);
        Units[i]->addItems(units[i]);
        Units[i]->setCurrentIndex(UnitIndex[i]);
        grid->addWidget(new QLabel(captions[i], circuit), int(i) - 1, 0);
        grid->addWidget(Edits[i], int(i) - 1, 1);
        grid->addWidget(Units[i], int(i) - 1, 2);
        InstallKeyFilter(Edits[i], 2);
        Edits[i]->setContextMenuPolicy(Qt::CustomContextMenu);
        // The handler runs for each change of the text, typed or set by code, and once more when
        // editing ends. A bad text left in the edit therefore beeps again on leaving it.
        connect(Edits[i], &QLineEdit::textChanged, this, [this] { EditChange(); });
        connect(Edits[i], &QLineEdit::editingFinished, this, [this] { EditChange(); });
        // The lambda captures p by value because the loop variable is gone when the wheel turns.
        // Setting handled tells the edit that the turn has been used.
        Edits[i]->OnMouseWheelDown = [this, p](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
            EditWheel(p, false);
            handled = true;
        };
        Edits[i]->OnMouseWheelUp = [this, p](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
            EditWheel(p, true);
            handled = true;
        };
        // Connected after the combo has been filled and its unit selected; otherwise the set-up
        // itself would run UnitChange and convert the default numbers.
        connect(Units[i], &QComboBox::currentIndexChanged, this, [this, p] { UnitChange(p); });
    }
    // The named pointers are aliases of the array elements; the widgets belong to the group box.
    ER = Edits[1], EC0 = Edits[2], EF = Edits[3], EQ = Edits[4];
    CR = Units[1], CC0 = Units[2], CF = Units[3], CQ = Units[4];

    Image1 = new QLabel(circuit);
    Image1->setPixmap(CircuitPicture());
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    Image2 = new QLabel(QString::fromUtf8("X = 2\u03c0FL = 1/(2\u03c0FC) = \u221a(L/C)"), circuit);
    Image3 = new QLabel("Q = X/R", circuit);
    grid->addWidget(Image1, 0, 3, 4, 1);
    LL = new QLabel(circuit);
    LC = new QLabel(circuit);
    LQ = new QLabel(circuit);
    for (QLabel* l : {LL, LC, LQ}) l->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->addWidget(LL, 4, 0, 1, 2);
    grid->addWidget(LC, 5, 0, 1, 2);
    grid->addWidget(LQ, 6, 0, 1, 2);
    grid->addWidget(Image2, 4, 3);
    grid->addWidget(Image3, 5, 3);
    LMerit = new QLabel("Figure of Merit =", circuit);
    grid->addWidget(LMerit, 7, 0, 1, 4);
    ComboST = new QComboBox(circuit);
    ComboST->addItems({"source = S11 ", "source = S21"});
    // Connecting after the items are added keeps the combo's first selection from overwriting the
    // stored source.
    connect(ComboST, &QComboBox::currentIndexChanged, this, [this] { ComboSTChange(); });
    grid->addWidget(ComboST, 8, 0, 1, 2);
    Button5 = new QPushButton("auto-optimize", circuit);
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    grid->addWidget(Button5, 8, 2, 1, 2);
    Label8 = new QLabel("Transmission Test Jig Impedances = ", circuit);
    EZ0 = new QLineEdit("50", circuit);
    EZ0->setMaximumWidth(70);
    Label9 = new QLabel("Ohms", circuit);
    InstallKeyFilter(EZ0, 2);
    connect(EZ0, &QLineEdit::textChanged, this, [this] { EZ0Change(); });
    connect(EZ0, &QLineEdit::editingFinished, this, [this] { EZ0Change(); });
    auto* jig = new QHBoxLayout;
    jig->addWidget(Label8);
    jig->addWidget(EZ0);
    jig->addWidget(Label9);
    jig->addStretch();
    grid->addLayout(jig, 9, 0, 1, 4);
    ComboMethod = new QComboBox(circuit);
    // The items follow the order of TCrystalMethod, since the index is cast to the method and
    // back. A new method must be added at the same place in both.
    ComboMethod->addItems({"Gradient slow (original)", "Gradient fast", "Simplex", "auto"});
    ComboMethod->setCurrentIndex(int(TCrystalMethod::Auto));
    // The combo is never shown to the user here, but it still carries the current method:
    // ShowMethod selects it and a change of index sets Xtal.Method.
    ComboMethod->hide();
    connect(ComboMethod, &QComboBox::currentIndexChanged, this,
            [this](int index) { Xtal.Method = TCrystalMethod(std::clamp(index, 0, 3)); });
    top->addWidget(circuit);

    auto* info = new QGroupBox(this);
    auto* infoLayout = new QVBoxLayout(info);
    LfpHead = new QLabel("Extended Resonance Info", info);
    LfpHead->setContextMenuPolicy(Qt::CustomContextMenu);
    Lfp = new QLabel(info);
    Lfp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Lfp->setContextMenuPolicy(Qt::CustomContextMenu);
    LRecF = new QLabel(info);
    LRecF->setWordWrap(true);
    infoLayout->addWidget(LfpHead);
    infoLayout->addWidget(Lfp, 1);
    infoLayout->addWidget(LRecF);
    top->addWidget(info, 1);

    auto* batch = new QGroupBox("Batch Crystal Analyzer", this);
    auto* batchLayout = new QVBoxLayout(batch);
    auto* buttons = new QHBoxLayout;
    BSingle = new QPushButton("single sweep", batch);
    SpeedCont = new QToolButton(batch);
    SpeedCont->setText("cont. sweep");
    SpeedCont->setCheckable(true);
    BSave = new QPushButton("save list", batch);
    BLoad = new QPushButton("load list", batch);
    BClr = new QPushButton("clear list", batch);
    LBusy = new QLabel(batch);
    QPalette red = LBusy->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    LBusy->setPalette(red);
    // Whether LBusy is hidden also tells keyPressEvent that nothing is running, so its visibility
    // is more than decoration.
    LBusy->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{BSingle, SpeedCont, BSave, BLoad, BClr, LBusy}) buttons->addWidget(w);
    buttons->addStretch();
    connect(BSingle, &QPushButton::clicked, this, [this] { BSingleClick(); });
    connect(SpeedCont, &QToolButton::clicked, this, [this] { SpeedContClick(); });
    connect(BSave, &QPushButton::clicked, this, [this] { BSaveClick(); });
    connect(BLoad, &QPushButton::clicked, this, [this] { BLoadClick(); });
    connect(BClr, &QPushButton::clicked, this, [this] { BClrClick(); });
    // A plain coloured strip serves as the progress bar: ShowProgress sets its width.
    ShapeProgress = new QFrame(batch);
    ShapeProgress->setFixedHeight(3);
    ShapeProgress->setAutoFillBackground(true);
    QPalette green = ShapeProgress->palette();
    green.setColor(QPalette::Window, QColor(0, 128, 0));
    ShapeProgress->setPalette(green);
    ShapeProgress->hide();
    SG = new QTableWidget(99, BatchColumns, batch);
    QStringList header;
    for (const std::string& h : BatchHeader()) header << AnsiToQString(h);
    SG->setHorizontalHeaderLabels(header);
    SG->verticalHeader()->hide();
    SG->setContextMenuPolicy(Qt::CustomContextMenu);
    SG->verticalHeader()->setDefaultSectionSize(SG->fontMetrics().height() + 4);
    SG->setCurrentCell(0, 0);
    batchLayout->addLayout(buttons);
    batchLayout->addWidget(ShapeProgress);
    batchLayout->addWidget(SG, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(batch, 1);
}

void TFormXtal::CreateMenus() {
    PopupMenuQ = new QMenu(this);
    const char* stepTexts[11] = {"\xb1 0.01", "\xb1 0.1", "\xb1 1", "\xb1 10", "\xb1 100", "\xb1 1000",
                                 "\xb1 10^4", "\xb1 10^5", "\xb1 10^6", "\xb1 10^7", "\xb1 10^8"};
    for (int k = 0; k < 11; ++k) {
        // The exponent runs from -2 to 8, which matches the texts from 0.01 to 10^8. The steps are
        // in SI units, whatever unit the edit shows.
        const double step = std::pow(10.0, k - 2);
        // One menu serves R, F and X, so MenuParam is read when an entry is chosen, whereas the
        // step is fixed now.
        PopupMenuQ->addAction(AnsiToQString(stepTexts[k]), this, [this, step] { StepClick(MenuParam, step); });
    }
    PopupMenuQ->addAction("copy value to clipboard", this, [this] { CopyEditValue(MenuParam); });
    PopupC0 = new QMenu(this);
    const char* c0Texts[6] = {"\xb1 1 fF", "\xb1 10 fF", "\xb1 100 fF", "\xb1 1 pF", "\xb1 10 pF", "\xb1 100 pF"};
    for (int k = 0; k < 6; ++k) {
        // Steps for C0 are in farads: k = 0 gives 1e-15 (1 fF) and k = 5 gives 1e-10 (100 pF).
        const double step = std::pow(10.0, k - 15);
        PopupC0->addAction(AnsiToQString(c0Texts[k]), this, [this, step] { StepClick(TXtalParam::C0, step); });
    }
    PopupC0->addAction("copy value to clipboard", this, [this] { CopyEditValue(TXtalParam::C0); });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction("copy value to clipboard", this, [this] { CopyDerivedValue(MenuLabel); });
    PopupMenu2 = new QMenu(this);
    PopupMenu2->addAction("copy values to clipboard", this, [this] { CopyResonanceValues(); });
    PopupAll = new QMenu(this);
    PopupAll->addAction("copy values to clipboard", this, [this] { CopyModelValues(); });
    PopupMenu3 = new QMenu(this);
    PopupMenu3->addAction("default column widths", this, [this] { DefaultColumnWidths(); });

    for (TXtalParam p : Params) {
        QLineEdit* edit = Edits[size_t(p)];
        connect(edit, &QWidget::customContextMenuRequested, this, [this, p, edit](const QPoint& at) {
            // The parameter must be noted before the menu opens, because the shared menu's entries
            // refer to it.
            MenuParam = p;
            (p == TXtalParam::C0 ? PopupC0 : PopupMenuQ)->popup(edit->mapToGlobal(at));
        });
    }
    for (QLabel* label : {LL, LC, LQ})
        connect(label, &QWidget::customContextMenuRequested, this, [this, label](const QPoint& at) {
            // The three labels share one menu; this records which of them the copy is meant for.
            MenuLabel = label;
            PopupMenu1->popup(label->mapToGlobal(at));
        });
    for (QLabel* label : {Lfp, LfpHead})
        connect(label, &QWidget::customContextMenuRequested, this,
                [this, label](const QPoint& at) { PopupMenu2->popup(label->mapToGlobal(at)); });
    connect(Image1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupAll->popup(Image1->mapToGlobal(at)); });
    // A table reports the click relative to its viewport, not to its frame and header, so the
    // viewport has to do the mapping.
    connect(SG, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu3->popup(SG->viewport()->mapToGlobal(at)); });
}

// ---- Life cycle ------------------------------------------------------------------------------

void TFormXtal::FormShow() {
    ShapeProgress->hide();
    KeepOnScreen(this);
    for (TXtalParam p : Params) {
        const size_t i = size_t(p);
        // UnitChange converts from PreviousUnit, so it must agree with the combo before the user
        // can change the unit.
        PreviousUnit[i] = UnitIndex[i] = Units[i]->currentIndex();
    }
    // Setting the impedance text must not run EZ0Change, which could beep or move the focus while
    // the window appears.
    Filling = true;
    EZ0->setText(AnsiToQString(FloatToStr(Tools.CrystalZ0)));
    Filling = false;
    for (QWidget* w : std::initializer_list<QWidget*>{EZ0, Label8, Label9}) w->show();
}

void TFormXtal::FormActivate() {
    // The fit processes events, so the window can be activated in the middle of one. Reloading the
    // measurement then would replace the data under the running fit.
    if (Fitting) return;
    LRecF->clear();
    // Storage comes first, then the measurement, then the figures derived from both.
    Xtal.AllocateXtalData();
    Xtal.LoadMeasurement();
    Xtal.UpdateMerit();
    Xtal.UpdateResonanceInfo();
}

void TFormXtal::FormClose() {
    // Clearing the button ends a continuous run, since WMSweepDone looks at it before starting the
    // next sweep. setChecked does not emit clicked, so SpeedContClick is not run.
    SpeedCont->setChecked(false);
    Files.WindowBounds[wtFXT] = WindowBoundsOf(this);
    for (int c = 0; c < BatchColumns; ++c) Tools.CrystColWidth[size_t(c)] = SG->columnWidth(c);
}

bool TFormXtal::event(QEvent* event) {
    const QEvent::Type type = event->type();
    // The base class handles the event first, so the window is already in its new state when the
    // handlers read it.
    const bool result = QWidget::event(event);
    if (type == QEvent::Show) {
        FormShow();
        FormActivate();
    } else if (type == QEvent::WindowActivate) {
        FormActivate();
    }
    return result;
}

void TFormXtal::keyPressEvent(QKeyEvent* event) {
    // A fit in progress keeps the window open.
    if (event->key() == Qt::Key_Escape) {
        // A sweep shows LBusy too, so Escape is ignored then as well. The key is consumed either
        // way and does not reach the base class.
        if (LBusy->isHidden()) close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormXtal::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

// ---- Model edits -----------------------------------------------------------------------------

void TFormXtal::EditChange() {
    if (Filling) return;
    // A text that is no number (yet) stops the update with one beep; the model stays.
    double value;
    // The four edits are checked whichever of them changed, because the model needs them together.
    // The value read here is discarded.
    for (TXtalParam p : Params)
        if (!ReadEdit(p, value)) {
            ErrorBeep();
            return;
        }
    Xtal.UpdateMerit();
    Xtal.UpdateResonanceInfo();
}

void TFormXtal::EditWheel(TXtalParam p, bool up) {
    double value;
    if (!ReadEdit(p, value)) return;
    const double factor = UnitFactor(p);
    // The step is added in SI units and the result returned to the shown unit. With a step of 1
    // ohm, 0.019 kOhm becomes 19 + 1 = 20 ohms and shows as 0.02.
    double next = value * factor + (up ? 1 : -1) * WheelStep[size_t(p)];
    // A step below zero, or a rounding remainder smaller than 1e-15, ends at exactly 0: 19 ohms
    // less a step of 100 gives 0, not -81.
    if (next < 1e-15) next = 0;
    // Setting the text runs EditChange, which updates the model's figures.
    Edits[size_t(p)]->setText(AnsiToQString(FloatToStr(next / factor)));
}

void TFormXtal::UnitChange(TXtalParam p) {
    const size_t i = size_t(p);
    const int32_t next = Units[i]->currentIndex();
    double value;
    // The quantity stays: only its number changes with the unit.
    if (ReadEdit(p, value)) Edits[i]->setText(AnsiToQString(FloatToStr(value / std::pow(10.0, 3 * (next - PreviousUnit[i])))));
    // The index moves on even when the text is no number; that text then simply counts in the new
    // unit.
    PreviousUnit[i] = UnitIndex[i] = next;
}

// Choosing a step changes no value; it applies from the next turn of the wheel over that edit.
void TFormXtal::StepClick(TXtalParam p, double step) { WheelStep[size_t(p)] = step; }

// ---- Source and jig --------------------------------------------------------------------------

void TFormXtal::ComboSTChange() {
    if (Filling) return;
    Tools.CrystalSource = ComboST->currentIndex();
    for (QWidget* w : std::initializer_list<QWidget*>{EZ0, Label8, Label9}) w->show();
}

void TFormXtal::EZ0Change() {
    if (Filling) return;
    const std::string text = QStringToAnsi(EZ0->text());
    double z0;
    // A text that is empty or not yet a number leaves the last valid impedance in Tools. The focus
    // returns to the edit, so the user has to finish the entry.
    if (text.empty() || !TryStrToFloat(text, z0)) {
        ErrorBeep();
        EZ0->setFocus();
        return;
    }
    if (!(z0 > 0)) {
        // Setting "0" runs this handler again through textChanged, and the comparison keeps that
        // inner call from setting it once more. A typed "0" stays, so that an entry such as 0.5
        // can be continued.
        if (text != "0") EZ0->setText("0");
        ErrorBeep();
        EZ0->setFocus();
        return;
    }
    Tools.CrystalZ0 = z0;
}

// ---- Fit and sweeps --------------------------------------------------------------------------

void TFormXtal::RunFit() {
    // One fit at a time: the fit processes events, and a second press must not start another.
    if (Fitting) return;
    // The flag must be up before the fit starts, because FormActivate, BSingleClick and a second
    // RunFit test it while the fit processes events.
    Fitting = true;
    Xtal.RunAutoOptimize();
    Fitting = false;
}

void TFormXtal::Button5Click() { RunFit(); }

void TFormXtal::BSingleClick() {
    if (Fitting) return;
    if (!CheckDeviceOnline()) {
        MessageDlg("Error: Driver or connection problem!", mtError, {mbOK});
        return;
    }
    // In a continuous run the clock is set once by SpeedContClick, so the times count from the
    // first sweep. A single sweep starts its own clock.
    if (!SpeedCont->isChecked()) XtalStartTime = std::chrono::steady_clock::now();
    ShapeProgress->setFixedWidth(0);
    ShapeProgress->setVisible(Sweep.ProgressBarOn);
    LBusy->setText("Sweeping...");
    LBusy->show();
    // Locking the controls before the sweep starts prevents a second start and changes to the
    // model while it runs.
    DisableControls();
    StartCrystalSweep(Tools.CrystalSource);
}

void TFormXtal::SpeedContClick() {
    // A disabled BSingle means that a sweep is running. Pressing the button then starts nothing at
    // once: WMSweepDone finds it checked and goes on with the next sweep.
    if (SpeedCont->isChecked() && BSingle->isEnabled()) {
        XtalStartTime = std::chrono::steady_clock::now();
        BSingleClick();
    }
}

void TFormXtal::WMSweepDone() {
    // The order matters: the controls are released, the new sweep is fitted, its result goes into
    // the list, and only then may the next sweep replace the data.
    EnableControls();
    raise();
    activateWindow();
    ShapeProgress->setFixedWidth(0);
    RunFit();
    // A failed fit adds no row, but a continuous run goes on after it.
    if (Xtal.FitOK) AddBatchRow();
    // A closed window starts no further sweep, even if the last one was still running when it
    // closed.
    if (SpeedCont->isChecked() && isVisible()) BSingleClick();
}

void TFormXtal::CrystalSweepDone() {
    // The queued call runs from the event loop, so the notifying code returns before the fit and
    // the next sweep begin. Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(this, [this] { WMSweepDone(); }, Qt::QueuedConnection);
}

void TFormXtal::SweepStopped() {
    EnableControls();
    // Without this a continuous run would stay armed. A stopped sweep is neither fitted nor
    // entered in the list.
    SpeedCont->setChecked(false);
    LBusy->setText("Sweep stopped");
    // Hiding the label also lets Escape close the window again.
    LBusy->hide();
    ShapeProgress->hide();
}

void TFormXtal::ShowProgress(int32_t done, int32_t total) {
    if (!isVisible() || !Sweep.ProgressBarOn) return;
    const int full = SG->width();
    // The strip is as wide as the table at the end: 50 of 200 points on a table of 800 pixels give
    // 200. The 64-bit product cannot overflow, and a total of 0 shows the full width instead of
    // dividing by it.
    ShapeProgress->setFixedWidth(total > 0 ? int(int64_t(full) * std::clamp(done, 0, total) / total) : full);
}

void TFormXtal::SetControlsEnabled(bool enabled) {
    for (QWidget* w : findChildren<QWidget*>()) {
        // SpeedCont stays usable so that a continuous run can be ended during a sweep. The group
        // boxes are left alone because disabling one would disable its children, SpeedCont
        // included.
        if (qobject_cast<QLabel*>(w) || w == SpeedCont || qobject_cast<QGroupBox*>(w)) continue;
        w->setEnabled(enabled);
    }
}

void TFormXtal::EnableControls() { SetControlsEnabled(true); }
void TFormXtal::DisableControls() { SetControlsEnabled(false); }

// ---- The engine's window ---------------------------------------------------------------------

bool TFormXtal::ReadEdit(TXtalParam p, double& value) {
    // The number is in the unit shown beside the edit; callers multiply by UnitFactor for the SI
    // value. The result is false for a text that is no number.
    return TryStrToFloat(QStringToAnsi(Edits[size_t(p)]->text()), value);
}

// The value is expected in the shown unit, not in SI units.
void TFormXtal::WriteEdit(TXtalParam p, double value) {
    QLineEdit* edit = Edits[size_t(p)];
    const QString text = AnsiToQString(FloatToStr(value));
    // The change handler runs also when the text stays the same.
    if (edit->text() == text)
        EditChange();
    else
        edit->setText(text);
}

double TFormXtal::UnitFactor(TXtalParam p) const { return UnitFactorOf(p, Units[size_t(p)]->currentIndex()); }

void TFormXtal::ShowDerived(const std::string& l, const std::string& c, const std::string& q) {
    LL->setText(AnsiToQString(l));
    LC->setText(AnsiToQString(c));
    LQ->setText(AnsiToQString(q));
}

void TFormXtal::ShowMerit(const std::string& text) {
    LMerit->setText(AnsiToQString(text));
    // The fit keeps the thread busy, so the label is painted at once instead of waiting for the
    // event loop.
    LMerit->repaint();
}

void TFormXtal::ShowResonanceInfo(const std::string& text) {
    // The text's lines end in CR LF; the label breaks at LF.
    QString t = AnsiToQString(text);
    t.remove('\r');
    Lfp->setText(t);
}

void TFormXtal::ShowBusy(bool visible, const std::string& caption) {
    LBusy->setText(AnsiToQString(caption));
    // A visible label blocks Escape, so a caller that shows it must hide it when the work ends.
    LBusy->setVisible(visible);
}

void TFormXtal::ShowRecommendation(const std::string& text, bool red) {
    LRecF->setText(AnsiToQString(text));
    QPalette palette = LRecF->palette();
    // The colour is set both ways, since a red warning would otherwise stay red for the next text.
    palette.setColor(QPalette::WindowText, red ? Qt::red : Qt::black);
    LRecF->setPalette(palette);
}

void TFormXtal::ShowMethod(TCrystalMethod method) {
    Filling = true;
    ComboMethod->setCurrentIndex(int(method));
    Filling = false;
}

void TFormXtal::CopyToClipboard(const std::string& text) { QApplication::clipboard()->setText(AnsiToQString(text)); }

// This keeps the window responsive during a fit. Handlers can run inside it, which is why the
// Fitting flag guards the fit, the reload and the sweep start.
void TFormXtal::ProcessMessages() { QCoreApplication::processEvents(); }

bool TFormXtal::WindowVisible() const { return isVisible(); }

}  // namespace quib
