// tools/UPSweep.cpp
// The power sweep window: its pages and controls, its life cycle and the settings it keeps.
// The attenuation grid is in UPSweepGrid.cpp, the sequence in UPSweepSequence.cpp, the plot and
// its memories in UPSweepChart.cpp.
#include "tools/UPSweep.h"

#include "core/FileUtils.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "measure/SweepControl.h"
#include "measure/SweepView.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/Colors.h"
#include "state/CoreState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tools/U_PSdll.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quib {

namespace {

const char* const InfoText =
    "This tool attempts to measure the response of a device to a fixed frequency at various signal levels. "
    "For every level of the attenuation grid the TX attenuator is set, one sweep is run, the data spaces are "
    "averaged over the sweep and the analysis expression is evaluated on the averages.\n\n"
    "Use zero span, switch the normalization to the reference channel off (otherwise level changes cancel out) "
    "and choose the longest time per point (100 ms).\n\n"
    "The variable att_db holds the nominal attenuation of the level being measured; dll holds the value of the "
    "analysis library's chosen channel.\n\n"
    "While this tool is open, make a thru calibration only.";

// TColor keeps red in the lowest byte and blue in the third, the reverse of the usual RRGGBB
// notation: 0xFF8000 becomes red 0, green 128, blue 255. Higher bits are dropped.
QColor ToQColor(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The colour goes into the Window role, which a plain frame paints only with autoFillBackground
// on; CreateAnalysisTab sets that for the memory shapes.
void PaintShape(QFrame* shape, TColor color) {
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    shape->setPalette(palette);
}

}  // namespace

// Builds the pages before anything is restored, because the steps after them write straight into
// the controls. Stored levels and results come next, and the window registers itself with the
// outside only at the end, when it is complete.
TFPSweep::TFPSweep(QWidget* parent) : QMainWindow(parent) {
    // Its own task-bar button; no minimise box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle("Power Sweep Utility");
    PageControl = new QTabWidget(this);
    setCentralWidget(PageControl);
    CreateInfoTab();
    CreateGridTab();
    CreateAnalysisTab();
    CreateSweepTab();
    CreateMenus();
    statusBar();

    // The bounds are set before maximizing, so they remain the size to which the window returns.
    // FormDeactivate and FormClose store bounds only while the window is not maximized, which
    // keeps them a normal size.
    ApplyWindowBounds(this, Files.WindowBounds[wtFPS]);
    if (Tools.PSWasMaximized) setWindowState(Qt::WindowMaximized);
    // PSweepLastResult is the index of the last valid result; -1 means there is none, and loops up
    // to and including it then run zero times.
    Tools.PSweepLastResult = -1;
    for (int c = 0; c < 3; ++c) SG->setColumnWidth(c, Tools.PowerColWidth[size_t(c)]);
    for (int c = 0; c < 4; ++c) SR->setColumnWidth(c, Tools.ResultColWidth[size_t(c)]);
    LevelsToGrid();
    PageControl->setCurrentIndex(std::clamp(Tools.PSweepTab, 0, 3));
    LoadControls();
    UpdateResultColumns();

    // The levels, results and memories of the last run.
    TPSweepSettings stored;
    // The structure starts out with the current values before it is passed to the loader. If
    // loading returns false, Tools keeps what it has, and the grid filled above remains right.
    stored.LastResult = Tools.PSweepLastResult;
    stored.Levels = Tools.PSweepLevels;
    if (LoadPSweepSettings(stored)) {
        Tools.PSweepLastResult = stored.LastResult;
        Tools.PSweepLevels = stored.Levels;
        Tools.PSweepMems = stored.Mems;
        Tools.PSweepMemOffset = stored.MemOffset;
        Tools.PSweepMemRefLevel = stored.MemRefLevel;
        // A stored index must not point past the levels: index 12 with 10 levels becomes 9, and
        // with no levels at all it becomes -1, so the loop below shows nothing.
        if (Tools.PSweepLastResult >= int32_t(Tools.PSweepLevels.size()))
            Tools.PSweepLastResult = int32_t(Tools.PSweepLevels.size()) - 1;
        // The grid was already filled from the earlier levels and has to be filled again from the
        // loaded ones. Old results are cleared before the valid ones are shown.
        LevelsToGrid();
        ClearResults();
        for (int32_t i = 0; i <= Tools.PSweepLastResult; ++i) ShowResult(i);
    }
    // The handler captures this window, so the destructor has to replace it with an empty one. A
    // hidden window can skip the update because FormShow calls FormResize itself.
    SetPowerSweepLevelHandler([this] {
        if (!isVisible()) return;
        FormResize();
        Repaint();
    });
    AddToolSweepView(this);
    FPSweep = this;
}

// Withdraws the registrations that refer to this object while it is still whole; the child widgets
// are deleted only afterwards, by the base class. FPSweep is cleared only if it still names this
// window, so a newer one would keep its pointer.
TFPSweep::~TFPSweep() {
    RemoveToolSweepView(this);
    DetachControls(this);
    SetPowerSweepLevelHandler({});
    UnloadPSDll();
    if (FPSweep == this) FPSweep = nullptr;
}

void TFPSweep::CreateInfoTab() {
    TabInfo = new QWidget;
    auto* layout = new QVBoxLayout(TabInfo);
    LInfo = new QLabel(InfoText, TabInfo);
    LInfo->setWordWrap(true);
    LInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    CWarn = new QCheckBox("Show Warning at Power Sweep utility start", TabInfo);
    connect(CWarn, &QCheckBox::toggled, this, [this](bool on) {
        // LoadControls also triggers this signal. The Filling test keeps values that are merely
        // being displayed from being written back as if the user had changed them.
        if (!Filling) Tools.PSWarning = on;
    });
    layout->addWidget(LInfo, 1);
    layout->addWidget(CWarn);
    PageControl->addTab(TabInfo, "Info");
}

// Settings that alter how a level is measured or evaluated set PSweepLastResult to -1, because
// existing results no longer match them. Plot settings only lead to a new drawing, so they must
// leave the results valid.
void TFPSweep::CreateAnalysisTab() {
    TabAnalysis = new QWidget;
    auto* layout = new QVBoxLayout(TabAnalysis);

    auto* analysis = new QGroupBox("Analysis Settings", TabAnalysis);
    auto* a = new QGridLayout(analysis);
    EExpr = new QLineEdit("db(s21)", analysis);
    CBResult = new QComboBox(analysis);
    CBResult->addItems({"Real Result", "Complex Result"});
    CkNorm = new QCheckBox("Do not normalize to reference channel (must be checked to see signal level changes)", analysis);
    CkPhase = new QCheckBox("Remove phase progression prior to averaging (should be used when above option is checked)",
                            analysis);
    Edll = new QLineEdit(analysis);
    Bdll = new QPushButton("browse and load", analysis);
    Cdll = new QComboBox(analysis);
    for (int c = 1; c <= 9; ++c) Cdll->addItem(QString::number(c));
    a->addWidget(EExpr, 0, 0, 1, 2);
    a->addWidget(CBResult, 0, 2);
    a->addWidget(CkNorm, 1, 0, 1, 3);
    a->addWidget(CkPhase, 2, 0, 1, 3);
    a->addWidget(Edll, 3, 0, 1, 2);
    a->addWidget(Bdll, 3, 2);
    auto* channel = new QHBoxLayout;
    channel->addWidget(new QLabel("dll channel = ", analysis));
    channel->addWidget(Cdll);
    channel->addStretch();
    a->addLayout(channel, 4, 0, 1, 3);
    a->setColumnStretch(0, 1);
    connect(EExpr, &QLineEdit::returnPressed, this, [this] { CompileExpressions(); });
    // textEdited comes only from typing, not from setText, so LoadControls can fill the expression
    // without discarding the results and no Filling test is needed.
    connect(EExpr, &QLineEdit::textEdited, this, [this] { Tools.PSweepLastResult = -1; });
    connect(CBResult, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Without this test, LoadControls could discard the results just restored whenever it
        // changes the selection.
        if (Filling) return;
        Tools.PSweepResult = index;
        Tools.PSweepLastResult = -1;
        UpdateResultColumns();
        Repaint();
    });
    connect(CkNorm, &QCheckBox::toggled, this, [this](bool on) {
        if (Filling) return;
        Tools.PSweepNotNorm = on;
        // The running program's sweep setting changes at once along with the kept one. FormShow
        // has saved the earlier value, and FormClose puts it back.
        Sweep.NoRef = on;
        Tools.PSweepLastResult = -1;
    });
    connect(CkPhase, &QCheckBox::toggled, this, [this](bool on) {
        if (Filling) return;
        Tools.PSweepPhaseRemove = on;
        Tools.PSweepLastResult = -1;
    });
    connect(Edll, &QLineEdit::returnPressed, this, [this] { EdllEnter(); });
    connect(Bdll, &QPushButton::clicked, this, [this] { BdllClick(); });
    connect(Cdll, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Channels count from 1 and combo entries from 0, so the first entry stores channel 1.
        // LoadControls subtracts the 1 again.
        if (!Filling) Tools.PS_dll_chan = index + 1;
    });
    layout->addWidget(analysis);

    auto* plot = new QGroupBox("Plot Settings", TabAnalysis);
    auto* p = new QGridLayout(plot);
    CBGrid = new QCheckBox("draw grid", plot);
    CBPoints = new QCheckBox("draw data points", plot);
    CBLines = new QCheckBox("draw data lines", plot);
    CBGuide = new QCheckBox("draw guide line to Re() grid", plot);
    CFix = new QCheckBox("Fixed x-grid from", plot);
    EX1 = new QLineEdit(plot);
    EX2 = new QLineEdit(plot);
    Ere = new QLineEdit(plot);
    Eim = new QLineEdit(plot);
    EGuide = new QLineEdit(plot);
    CLW = new QComboBox(plot);
    for (int w = 1; w <= 9; ++w) CLW->addItem(QString::number(w));
    p->addWidget(CBGrid, 0, 0);
    p->addWidget(CBPoints, 0, 1);
    p->addWidget(CBLines, 0, 2);
    p->addWidget(CBGuide, 1, 0);
    p->addWidget(EGuide, 1, 1, 1, 2);
    p->addWidget(CFix, 2, 0);
    p->addWidget(EX1, 2, 1);
    p->addWidget(EX2, 2, 2);
    p->addWidget(new QLabel("Re caption", plot), 3, 0);
    p->addWidget(Ere, 3, 1, 1, 2);
    p->addWidget(new QLabel("Im caption", plot), 4, 0);
    p->addWidget(Eim, 4, 1, 1, 2);
    p->addWidget(new QLabel("line width", plot), 5, 0);
    p->addWidget(CLW, 5, 1);
    for (int m = 0; m < 4; ++m) {
        M[size_t(m)] = new QCheckBox("Mem " + QString::number(m + 1), plot);
        RShape[size_t(m)] = new QFrame(plot);
        IShape[size_t(m)] = new QFrame(plot);
        for (QFrame* shape : {RShape[size_t(m)], IShape[size_t(m)]}) {
            shape->setFixedSize(18, 14);
            shape->setFrameShape(QFrame::Box);
            shape->setAutoFillBackground(true);
            // A QFrame has no click signal, so presses on the shapes are picked up in eventFilter.
            shape->installEventFilter(this);
        }
        auto* row = new QHBoxLayout;
        row->addWidget(M[size_t(m)]);
        row->addWidget(RShape[size_t(m)]);
        row->addWidget(IShape[size_t(m)]);
        row->addStretch();
        // Puts two memories on each line. Memory index 2 goes to row 7, column 0, across two
        // columns; index 3 goes to row 7, column 2, in the one column left.
        p->addLayout(row, 6 + m / 2, (m % 2) * 2, 1, m % 2 ? 1 : 2);
        connect(M[size_t(m)], &QCheckBox::toggled, this, [this] { MemShowChange(); });
    }
    InstallKeyFilter(EX1, 3);
    InstallKeyFilter(EX2, 3);
    for (QCheckBox* box : {CBGrid, CBPoints, CBLines, CBGuide, CFix})
        connect(box, &QCheckBox::toggled, this, [this] { PlotSettingChange(); });
    for (QLineEdit* edit : {Ere, Eim})
        connect(edit, &QLineEdit::textChanged, this, [this] { PlotSettingChange(); });
    // The edit is captured by value, since the loop variable is gone when the signal arrives;
    // EXChange learns from it which of the two limits was edited.
    for (QLineEdit* edit : {EX1, EX2}) connect(edit, &QLineEdit::editingFinished, this, [this, edit] { EXChange(edit); });
    connect(EGuide, &QLineEdit::returnPressed, this, [this] { CompileExpressions(), Repaint(); });
    // editingFinished is also sent when the edit loses focus, so a guide expression left with the
    // Tab key is compiled and drawn too.
    connect(EGuide, &QLineEdit::editingFinished, this, [this] { CompileExpressions(), Repaint(); });
    connect(CLW, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (Filling) return;
        Tools.PS_linewidth = index + 1;
        Repaint();
    });
    layout->addWidget(plot);

    auto* messages = new QGroupBox("Compiler messages", TabAnalysis);
    auto* mLayout = new QVBoxLayout(messages);
    LErr1 = new QLabel(messages);
    LErr2 = new QLabel(messages);
    mLayout->addWidget(LErr1);
    mLayout->addWidget(LErr2);
    layout->addWidget(messages);
    layout->addStretch();
    PageControl->addTab(TabAnalysis, "Analysis and Plot Settings");
}

void TFPSweep::CreateSweepTab() {
    TabSweep = new QWidget;
    auto* layout = new QGridLayout(TabSweep);
    // The four columns match the four widths kept in Tools.ResultColWidth; the constructor and
    // both saving methods loop over exactly that many.
    SR = new QTableWidget(1000, 4, TabSweep);
    SR->verticalHeader()->hide();
    SR->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PB = new TXYGraphBox(TabSweep);
    PB->setToolTip("Press ctrl + left mouse button to zoom!");
    PB->ZoomEnabled = true;
    PB->OnDraw = [this](QPainter& painter, QSize size) { PBPaint(painter, size); };
    // The plot is redrawn only if ZoomTo accepts the rectangle; a refused one leaves the picture
    // as it is.
    PB->OnZoom = [this](QPoint from, QPoint to) {
        if (Graph.ZoomTo(from, to)) PB->update();
    };
    PB->setMinimumSize(200, 150);
    LLevel = new QLabel(TabSweep);
    // A label has no double-click signal either; eventFilter turns the double click into
    // CalibrateLevelClick.
    LLevel->installEventFilter(this);
    Progress = new QProgressBar(TabSweep);
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    Progress->setMaximumHeight(12);
    layout->addWidget(SR, 0, 0);
    // The plot spans the rows of the table and the level label, and only its column stretches, so
    // extra window width goes to the plot.
    layout->addWidget(PB, 0, 1, 2, 1);
    layout->addWidget(LLevel, 1, 0);
    layout->addWidget(Progress, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    PageControl->addTab(TabSweep, "Sweep Results");
}

// Without a registered main view the button counts as not pressed.
bool TFPSweep::MainSweepButtonDown() const {
    const TSweepView* view = SweepView();
    return view && view->SweepButtonDown();
}

// ---- Life cycle ------------------------------------------------------------------------------

void TFPSweep::LoadControls() {
    // Stays set until all controls are filled, since each setter below can fire the change
    // handlers. An early return added in between would leave the handlers that test it ignoring
    // the user.
    Filling = true;
    CWarn->setChecked(Tools.PSWarning);
    EExpr->setText(AnsiToQString(Tools.PSweepExpr));
    CBResult->setCurrentIndex(std::clamp(Tools.PSweepResult, 0, 1));
    CkNorm->setChecked(Tools.PSweepNotNorm);
    CkPhase->setChecked(Tools.PSweepPhaseRemove);
    Edll->setText(AnsiToQString(Tools.PS_dll));
    // The clamp makes any stored number a valid entry: channel 9 selects index 8, and a stored 0
    // is treated as channel 1 and selects index 0.
    Cdll->setCurrentIndex(std::clamp(Tools.PS_dll_chan, 1, 9) - 1);
    const int32_t opts = Tools.PSSweepPOpts;
    // Each check box is one bit of the options. A value of 13 is 1 + 4 + 8 and turns on the grid,
    // the lines and the guide line, leaving the points and the fixed x-grid off.
    CBGrid->setChecked(opts & 1);
    CBPoints->setChecked(opts & 2);
    CBLines->setChecked(opts & 4);
    CBGuide->setChecked(opts & 8);
    CFix->setChecked(opts & 16);
    EX1->setText(AnsiToQString(FloatToStr(Tools.PSSweepX1)));
    EX2->setText(AnsiToQString(FloatToStr(Tools.PSSweepX2)));
    Ere->setText(AnsiToQString(Tools.PSSweepCapRe));
    Eim->setText(AnsiToQString(Tools.PSSweepCapIm));
    EGuide->setText(AnsiToQString(Tools.PSweepGExpr));
    CLW->setCurrentIndex(std::clamp(Tools.PS_linewidth, 1, 9) - 1);
    // The memory arrays in Tools count from 1 while the control arrays count from 0, hence the
    // shift by one here and in ApplyShapeColors.
    for (size_t m = 0; m < 4; ++m) M[m]->setChecked(Tools.PSMem[m + 1]);
    ApplyShapeColors();
    Filling = false;
}

void TFPSweep::ApplyShapeColors() {
    for (size_t m = 0; m < 4; ++m) {
        PaintShape(RShape[m], Tools.PSMemColorR[m + 1]);
        PaintShape(IShape[m], Tools.PSMemColorI[m + 1]);
    }
}

// Runs on every show event, not once per window. It saves the shared settings it is about to
// replace, switches them to what the power sweep needs, and only then loads the controls and
// compiles the expressions.
void TFPSweep::FormShow() {
    KeepOnScreen(this);
    SavedTXLevel = Core.DDS2Amp;
    // The calibrated sample rate is not used while the tool is open.
    if (!SavedSampleRate) {
        // Done only while no rate is saved. On a later show App.SampleRate may already be the
        // nominal rate, and saving it again would lose the original value.
        SavedSampleRate = App.SampleRate;
        App.SampleRate = App.NominalSampleRate;
    }
    // Must be read before the assignment below overwrites it. NoRefSaved tells FormClose that
    // there is a value to put back.
    SavedNoRef = Sweep.NoRef;
    NoRefSaved = true;
    Sweep.NoRef = Tools.PSweepNotNorm;
    // One frequency: zero span.
    if (TSweepView* view = SweepView()) view->SetAxisField(4, "0", true);
    LoadControls();
    CompileExpressions();
    BindSettingsLibrary();
    FormResize();
}

// Counterpart of FormDeactivate: the grid is read into the levels when the window loses the focus
// and filled from them when it gets it back, so levels changed elsewhere in the meantime appear.
void TFPSweep::FormActivate() { LevelsToGrid(); }

void TFPSweep::FormDeactivate() {
    // FormClose stores the same state itself, so a deactivation that arrives while it runs is
    // ignored.
    if (Closing) return;
    if (!isMaximized()) Files.WindowBounds[wtFPS] = WindowBoundsOf(this);
    Tools.PSWasMaximized = isMaximized();
    for (int c = 0; c < 3; ++c) Tools.PowerColWidth[size_t(c)] = SG->columnWidth(c);
    for (int c = 0; c < 4; ++c) Tools.ResultColWidth[size_t(c)] = SR->columnWidth(c);
    GridToLevels();
}

// Stores the layout and reads the grid while the window is still up, then stops the sequence, and
// only after that gives the normalization setting back. Closing is set for the whole of it to keep
// FormDeactivate out.
void TFPSweep::FormClose() {
    Closing = true;
    Tools.PSWasMaximized = isMaximized();
    if (!isMaximized()) Files.WindowBounds[wtFPS] = WindowBoundsOf(this);
    for (int c = 0; c < 3; ++c) Tools.PowerColWidth[size_t(c)] = SG->columnWidth(c);
    for (int c = 0; c < 4; ++c) Tools.ResultColWidth[size_t(c)] = SR->columnWidth(c);
    GridToLevels();
    StopSequence(0);
    if (NoRefSaved) {
        Sweep.NoRef = SavedNoRef;
        // Makes the restore happen once per show, so another close without a show in between
        // cannot bring back an outdated value.
        NoRefSaved = false;
    }
    Tools.PSweepTab = PageControl->currentIndex();
    UnloadPSDll();
    Closing = false;
}

// Called from FormShow and from the level handler, so the label follows a change of MaxTX_Power
// and of the display mode.
void TFPSweep::FormResize() {
    // With the relative display the result grid takes the level label's place.
    LLevel->setVisible(!Instrument.ShowAttenuation);
    LLevel->setText(AnsiToQString("0dB Level = " + FloatToStr(Instrument.MaxTX_Power) + " dBm"));
}

void TFPSweep::ShowStatus(const std::string& text) {
    statusBar()->showMessage(AnsiToQString(text));
    // repaint draws at once, whereas showMessage alone waits for the event loop; the text is thus
    // visible even if the caller goes on working without returning to it.
    statusBar()->repaint();
}

std::string TFPSweep::StatusText() const { return QStringToAnsi(statusBar()->currentMessage()); }

bool TFPSweep::event(QEvent* event) {
    const QEvent::Type type = event->type();
    // The base class handles the show first, then the window sets itself up. The separate return
    // prevents the base class from getting the same event twice.
    if (type == QEvent::Show) {
        const bool result = QMainWindow::event(event);
        FormShow();
        FormActivate();
        return result;
    }
    if (type == QEvent::WindowActivate) FormActivate();
    if (type == QEvent::WindowDeactivate) FormDeactivate();
    return QMainWindow::event(event);
}

void TFPSweep::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Sweep1 being enabled serves as the sign that no sequence is running. Escape then closes
        // the window; during a sequence it only stops that, and the window stays open.
        if (Sweep1->isEnabled())
            close();
        else
            StopSequence(0);
        return;
    }
    // Enter starts a sweep only on the results page. Elsewhere it confirms an input such as the
    // expression, and that key press can travel on from the edit to this handler.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && PageControl->currentWidget() == TabSweep &&
        Sweep1->isEnabled()) {
        SweepClick();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TFPSweep::closeEvent(QCloseEvent* event) {
    // Runs before the base class handles the close, while the window state and column widths can
    // still be read from the visible window.
    FormClose();
    QMainWindow::closeEvent(event);
}

// Handles the clicks on the level label and the memory shapes. Returning true consumes the event;
// everything else goes to the base class.
bool TFPSweep::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && watched == LLevel) {
        CalibrateLevelClick();
        return true;
    }
    // Qt reports the second press of a double click as a separate event type, so a double click on
    // a shape calls ShapeClick once. Memories are passed on as 1 to 4, and the flag is false for
    // RShape and true for IShape.
    if (event->type() == QEvent::MouseButtonPress) {
        for (int m = 0; m < 4; ++m) {
            if (watched == RShape[size_t(m)]) {
                ShapeClick(m + 1, false);
                return true;
            }
            if (watched == IShape[size_t(m)]) {
                ShapeClick(m + 1, true);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace quib
