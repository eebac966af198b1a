// tools/FCustomPlot.cpp
#include "tools/FCustomPlot.h"

#include "core/NumberFormat.h"
#include "core/gui/EditEvents.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "display/diagrams/DiagramCanvas.h"
#include "files/SettingsFile.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "state/FilesState.h"
#include "state/ToolsState.h"
#include "tools/CustomPlotFile.h"
#include "tools/ToolPicture.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quib {

namespace {

// Plots user-written formulas against each other, with a left and a right y axis, on a full graph
// page and in a preview beside the settings. Controls write their values into the global Tools,
// formulas go through Compile into Engine, and both plot boxes draw through DrawPlot, which reads
// Tools and Engine afresh at each paint; a change therefore needs only a stored value and a
// repaint. FillControls copies the other way, from Tools to the controls, with Filling set so that
// the change handlers stay quiet. Activating the window refills and recompiles everything;
// deactivating or closing it stores the bounds.
std::string Text(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }

// The preview's settings column stays usable and leaves the preview some room.
constexpr int MinPreviewWidth = 250;
// Despite their names, both limits apply to CP_PW, the width of the settings column; the preview
// gets what is left of the window.
constexpr int MaxPreviewWidth = 3000;
// The colour the x axis draws its numbers and caption in, whatever the frame's colour.
const QColor XAxisColor = QColor(0, 0, 255);

QComboBox* Combo(QWidget* parent, std::initializer_list<const char*> items) {
    auto* combo = new QComboBox(parent);
    for (const char* item : items) combo->addItem(QString::fromLatin1(item));
    return combo;
}

QLabel* Label(const char* text, QWidget* parent) { return new QLabel(QString::fromLatin1(text), parent); }

}  // namespace

// ---- Small controls --------------------------------------------------------------------------

TColorShape::TColorShape(QWidget* parent) : QWidget(parent) {
    setFixedSize(40, 18);
    setCursor(Qt::PointingHandCursor);
}

void TColorShape::SetColor(TColor color) {
    Shown = color;
    update();
}

void TColorShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColorOf(Shown));
    p.setPen(Qt::black);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so the 40 by
    // 18 shape is outlined with a 39 by 17 rectangle to keep the right and bottom edges inside.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TColorShape::mousePressEvent(QMouseEvent*) {
    if (OnMouseDown) OnMouseDown();
}

TDragBar::TDragBar(QWidget* parent) : QWidget(parent) {
    setFixedWidth(6);
    setCursor(Qt::SizeHorCursor);
    setToolTip(QStringLiteral("Drag to change preview size"));
    setAutoFillBackground(true);
}

void TDragBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    Dragging = true;
    // Global coordinates are needed because the bar itself moves while it is dragged: the layout
    // shifts it, and a position relative to the bar would shift along with it.
    LastX = int(event->globalPosition().x());
}

void TDragBar::mouseMoveEvent(QMouseEvent* event) {
    if (!Dragging) return;
    const int x = int(event->globalPosition().x());
    const int dx = x - LastX;
    // OnDrag receives steps, not the distance from the press: a press at 500 followed by moves to
    // 510 and 507 reports 10 and then -3.
    LastX = x;
    if (dx != 0 && OnDrag) OnDrag(dx);
}

void TDragBar::mouseReleaseEvent(QMouseEvent*) { Dragging = false; }

// ---- The window ------------------------------------------------------------------------------

TFCustomPlot::TFCustomPlot(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Custom Plotting Tool"));
    setMinimumSize(715, 540);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MainMenu1 = new QMenuBar(this);
    layout->setMenuBar(MainMenu1);
    QMenu* file = MainMenu1->addMenu(QStringLiteral("File"));
    SaveSettings1 = file->addAction(QStringLiteral("Save Settings"));
    RetrieveSettings1 = file->addAction(QStringLiteral("Retrieve Settings"));
    QMenu* graph = MainMenu1->addMenu(QStringLiteral("Graph"));
    Preview1 = graph->addAction(QStringLiteral("Preview"));
    Preview1->setCheckable(true);
    Preview1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_P));
    Print1 = graph->addAction(QStringLiteral("Print"));
    Print1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ToClipboard1 = graph->addAction(QStringLiteral("to Clipboard"));
    ToClipboard1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    ToFile1 = graph->addAction(QStringLiteral("to File"));
    ToFile1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    Unzoom1 = graph->addAction(QStringLiteral("Unzoom"));
    for (QAction* item : {Preview1, Print1, ToClipboard1, ToFile1}) item->setShortcutContext(Qt::WindowShortcut);

    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);
    // The two pages are made without a parent; addTab gives them one, and with it their deletion.
    TabSettings = new QWidget;
    TabGraph = new QWidget;
    PageControl1->addTab(TabSettings, QStringLiteral("Settings"));
    PageControl1->addTab(TabGraph, QStringLiteral("Graph"));
    auto* graphLayout = new QVBoxLayout(TabGraph);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    PB = new TXYGraphBox(TabGraph);
    PB->ZoomEnabled = true;
    graphLayout->addWidget(PB);

    auto* settingsLayout = new QHBoxLayout(TabSettings);
    settingsLayout->setContentsMargins(4, 4, 4, 2);
    SettingsColumn = new QWidget(TabSettings);
    auto* column = new QVBoxLayout(SettingsColumn);
    column->setContentsMargins(0, 0, 0, 0);
    // The column and the preview have equal stretch, but LayoutSettings fixes the column's width
    // while the preview is on, so a wider window then benefits the preview alone.
    settingsLayout->addWidget(SettingsColumn, 1);
    BPW = new TDragBar(TabSettings);
    settingsLayout->addWidget(BPW);
    PP = new TXYGraphBox(TabSettings);
    settingsLayout->addWidget(PP, 1);

    GB1 = new QGroupBox(QStringLiteral("X-Axis"), SettingsColumn);
    auto* g1 = new QGridLayout(GB1);
    EX = new QLineEdit(GB1);
    ECX = new QLineEdit(GB1);
    CSX = Combo(GB1, {"linear", "logarithmic"});
    CNX = Combo(GB1, {"scientific", "fixed point"});
    CFix = new QCheckBox(QStringLiteral("Fixed x-grid from"), GB1);
    EX0 = new QLineEdit(GB1);
    EX1 = new QLineEdit(GB1);
    CX = new TColorShape(GB1);
    CBack = new TColorShape(GB1);
    g1->addWidget(Label("x =", GB1), 0, 0);
    g1->addWidget(EX, 0, 1, 1, 3);
    g1->addWidget(CSX, 0, 4);
    g1->addWidget(Label("caption:", GB1), 1, 0);
    g1->addWidget(ECX, 1, 1, 1, 3);
    g1->addWidget(CNX, 1, 4);
    g1->addWidget(CFix, 2, 0);
    g1->addWidget(EX0, 2, 1);
    g1->addWidget(Label("to", GB1), 2, 2);
    g1->addWidget(EX1, 2, 3);
    g1->addWidget(Label("x-axis color =", GB1), 3, 0);
    g1->addWidget(CX, 3, 1);
    g1->addWidget(Label("back color =", GB1), 3, 2);
    g1->addWidget(CBack, 3, 3);
    column->addWidget(GB1);

    GB2 = new QGroupBox(QStringLiteral("Y-Axes"), SettingsColumn);
    auto* g2 = new QGridLayout(GB2);
    EY = new QLineEdit(GB2);
    // The order of the entries is the stored code: 0 off, 1 linear, 2 logarithmic. DrawPlot tests
    // for these numbers, so entries may not be reordered or inserted in between.
    CYL = Combo(GB2, {"Off", "Lin", "Log"});
    CYR = Combo(GB2, {"Off", "Lin", "Log"});
    ECYL = new QLineEdit(GB2);
    ECYR = new QLineEdit(GB2);
    CNy = Combo(GB2, {"scientific", "fixed point"});
    CNz = Combo(GB2, {"scientific", "fixed point"});
    CYFix = new QCheckBox(QStringLiteral("Fixed left grid from"), GB2);
    CZFix = new QCheckBox(QStringLiteral("Fixed right grid from"), GB2);
    EY0 = new QLineEdit(GB2);
    EY1 = new QLineEdit(GB2);
    EZ0 = new QLineEdit(GB2);
    EZ1 = new QLineEdit(GB2);
    CY = new TColorShape(GB2);
    CZ = new TColorShape(GB2);
    g2->addWidget(Label("z = a+j b =", GB2), 0, 0);
    g2->addWidget(EY, 0, 1, 1, 4);
    g2->addWidget(Label("left (a):", GB2), 1, 0);
    g2->addWidget(ECYL, 1, 1, 1, 2);
    g2->addWidget(CYL, 1, 3);
    g2->addWidget(CNy, 1, 4);
    g2->addWidget(Label("right (b):", GB2), 2, 0);
    g2->addWidget(ECYR, 2, 1, 1, 2);
    g2->addWidget(CYR, 2, 3);
    g2->addWidget(CNz, 2, 4);
    g2->addWidget(CYFix, 3, 0);
    g2->addWidget(EY0, 3, 1);
    g2->addWidget(Label("to", GB2), 3, 2);
    g2->addWidget(EY1, 3, 3);
    g2->addWidget(CZFix, 4, 0);
    g2->addWidget(EZ0, 4, 1);
    g2->addWidget(Label("to", GB2), 4, 2);
    g2->addWidget(EZ1, 4, 3);
    g2->addWidget(Label("left axis color   =", GB2), 5, 0);
    g2->addWidget(CY, 5, 1);
    g2->addWidget(Label("right axis color =", GB2), 5, 2);
    g2->addWidget(CZ, 5, 3);
    column->addWidget(GB2);

    GBS = new QGroupBox(QStringLiteral("General"), SettingsColumn);
    auto* gs = new QGridLayout(GBS);
    CBGrid = new QCheckBox(QStringLiteral("draw grid"), GBS);
    CBPoints = new QCheckBox(QStringLiteral("draw data points"), GBS);
    CBLines = new QCheckBox(QStringLiteral("draw data lines"), GBS);
    CBGuide = new QCheckBox(QStringLiteral("draw guide line to left axis:"), GBS);
    EGuide = new QLineEdit(GBS);
    CGuide = new TColorShape(GBS);
    ETitle = new QLineEdit(GBS);
    CTit = new TColorShape(GBS);
    CLW = Combo(GBS, {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    gs->addWidget(CBGrid, 0, 0);
    gs->addWidget(CBPoints, 0, 1);
    gs->addWidget(CBLines, 0, 2);
    gs->addWidget(CBGuide, 1, 0);
    gs->addWidget(EGuide, 1, 1, 1, 2);
    gs->addWidget(CGuide, 1, 3);
    gs->addWidget(Label("title =", GBS), 2, 0);
    gs->addWidget(ETitle, 2, 1, 1, 2);
    gs->addWidget(CTit, 2, 3);
    gs->addWidget(Label("line width =", GBS), 3, 0);
    gs->addWidget(CLW, 3, 1);
    column->addWidget(GBS);
    column->addStretch(1);

    GB3 = new QGroupBox(QStringLiteral("Compiler messages"), SettingsColumn);
    auto* g3 = new QVBoxLayout(GB3);
    LErr1 = new QLabel(GB3);
    LErr2 = new QLabel(GB3);
    g3->addWidget(LErr1);
    g3->addWidget(LErr2);
    column->addWidget(GB3);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(QStringLiteral("Unzoom"), this, [this] { Unzoom1Click(); });
    // The percentage is the left margin and also tells DrawPlot which chart to use: 10 draws into
    // GraphChart, 20 into PreviewChart. A margin changed here has to stay on its side of that
    // test.
    PB->OnDraw = [this](QPainter& painter, QSize size) { DrawPlot(painter, size, 10); };
    PP->OnDraw = [this](QPainter& painter, QSize size) { DrawPlot(painter, size, 20); };
    PB->OnZoom = [this](QPoint from, QPoint to) {
        // Only a zoom that ZoomTo accepts costs a repaint.
        if (GraphChart.ZoomTo(from, to)) PB->update();
    };
    PB->OnContextMenu = [this](QPoint at) { PopupMenu1->popup(at); };
    BPW->OnDrag = [this](int dx) { BPWDrag(dx); };

    // Formulas: Enter and leaving the edit compile.
    auto compileOn = [this](QLineEdit* edit, std::function<void()> compile) {
        // The handler holds its own copy of compile, since the local helper and its arguments are
        // gone once the constructor returns. Enter compiles without leaving the edit; leaving it
        // compiles again.
        SetOnKeyPress(edit, [compile](char& key) {
            if (key == '\r') compile();
        });
        SetOnExit(edit, compile);
    };
    compileOn(EX, [this] {
        CompileX();
        RepaintPlots();
    });
    compileOn(EY, [this] {
        CompileY();
        RepaintPlots();
    });
    compileOn(EGuide, [this] { CompileGuide(); });

    // Wraps a setter for use as a signal handler. While FillControls runs, the handler does
    // nothing; otherwise it stores the value and, if asked, repaints. With repaint false the value
    // is stored at once but shows only at the next paint.
    auto stored = [this](auto apply, bool repaint) {
        return [this, apply, repaint] {
            if (Filling) return;
            apply();
            if (repaint) RepaintPlots();
        };
    };
    // The handlers below capture t by reference and run long after the constructor; that works
    // because t names the global Tools and not a local object.
    TToolsState& t = Tools;
    connect(CSX, &QComboBox::currentIndexChanged, this, stored([this, &t] { t.CPLogX = CSX->currentIndex() == 1; }, true));
    connect(CNX, &QComboBox::currentIndexChanged, this, stored([this, &t] { t.CPXNum = CNX->currentIndex() == 1; }, true));
    connect(CNy, &QComboBox::currentIndexChanged, this, stored([this, &t] { t.CPYNum = CNy->currentIndex() == 1; }, false));
    connect(CNz, &QComboBox::currentIndexChanged, this, stored([this, &t] { t.CPZNum = CNz->currentIndex() == 1; }, false));
    connect(CYL, &QComboBox::currentIndexChanged, this, stored([this, &t] { t.CPLogY = CYL->currentIndex(); }, true));
    connect(CYR, &QComboBox::currentIndexChanged, this, stored([this, &t] { t.CPLogZ = CYR->currentIndex(); }, true));
    // The list starts at width 1, so index 0 stands for 1 and index 8 for 9; FillControls
    // subtracts the 1 again.
    connect(CLW, &QComboBox::currentIndexChanged, this, stored([this, &t] { t.CP_LineWidth = CLW->currentIndex() + 1; }, true));
    connect(CFix, &QCheckBox::toggled, this, stored([this, &t] { t.CPXFix = CFix->isChecked(); }, false));
    connect(CYFix, &QCheckBox::toggled, this, stored([this, &t] { t.CPYFix = CYFix->isChecked(); }, false));
    connect(CZFix, &QCheckBox::toggled, this, stored([this, &t] { t.CPZFix = CZFix->isChecked(); }, false));
    connect(CBGrid, &QCheckBox::toggled, this, stored([this, &t] { t.CPDrawGrid = CBGrid->isChecked(); }, true));
    connect(CBPoints, &QCheckBox::toggled, this, stored([this, &t] { t.CPDrawPoints = CBPoints->isChecked(); }, true));
    connect(CBLines, &QCheckBox::toggled, this, stored([this, &t] { t.CPDrawLines = CBLines->isChecked(); }, true));
    connect(CBGuide, &QCheckBox::toggled, this, stored([this, &t] { t.CPGuide = CBGuide->isChecked(); }, false));
    // A change in one caption stores all three, so the other two edits must already hold their
    // current texts; during filling they may not, which is why both handlers check Filling.
    for (QLineEdit* caption : {ECX, ECYL, ECYR}) {
        connect(caption, &QLineEdit::textChanged, this, stored([this] { StoreCaptions(); }, true));
        SetOnExit(caption, [this] {
            if (Filling) return;
            StoreCaptions();
            RepaintPlots();
        });
    }
    connect(ETitle, &QLineEdit::textChanged, this, [this, &t] {
        if (Filling) return;
        t.CP_Title = Text(ETitle);
        // Only the preview is repainted while the title is typed: the title edit is on the
        // settings page, so the graph page is hidden then and paints with the new title when it is
        // shown.
        if (PP->isVisible()) PP->update();
    });
    const std::array<std::pair<QLineEdit*, double*>, 6> ranges{
        {{EX0, &t.CPX0}, {EX1, &t.CPX1}, {EY0, &t.CPY0}, {EY1, &t.CPY1}, {EZ0, &t.CPZ0}, {EZ1, &t.CPZ1}}};
    for (const auto& [edit, value] : ranges) {
        // Plain pointers are copied out of the pair because the handler outlives this local table.
        // The edits belong to the window and the values to Tools, so both pointers stay valid
        // while the handler can run.
        QLineEdit* e = edit;
        double* v = value;
        connect(e, &QLineEdit::textChanged, this, [this, e, v] {
            if (!Filling) ReadRange(e, *v);
        });
    }
    CX->OnMouseDown = [this, &t] { ChooseColor(CX, t.CPColX, true); };
    CBack->OnMouseDown = [this, &t] { ChooseColor(CBack, t.CPColBack, true); };
    CY->OnMouseDown = [this, &t] { ChooseColor(CY, t.CPColY, true); };
    CZ->OnMouseDown = [this, &t] { ChooseColor(CZ, t.CPColz, true); };
    CGuide->OnMouseDown = [this, &t] { ChooseColor(CGuide, t.CPColGuide, false); };
    CTit->OnMouseDown = [this, &t] { ChooseColor(CTit, t.CP_TColor, true); };

    connect(SaveSettings1, &QAction::triggered, this, [this] { SaveSettings1Click(); });
    connect(RetrieveSettings1, &QAction::triggered, this, [this] { RetrieveSettings1Click(); });
    connect(Preview1, &QAction::triggered, this, [this] { Preview1Click(); });
    connect(Unzoom1, &QAction::triggered, this, [this] { Unzoom1Click(); });
    connect(Print1, &QAction::triggered, this, [this] {
        // The graph page is brought to the front before PB's picture is taken, as a page that has
        // not been shown yet may not have been laid out at its final size. The clipboard and file
        // commands do the same.
        PageControl1->setCurrentWidget(TabGraph);
        PrintChart(PB->Picture(), "Custom Plot");
    });
    connect(ToClipboard1, &QAction::triggered, this, [this] {
        PageControl1->setCurrentWidget(TabGraph);
        CopyChartToClipboard(PB->Picture());
    });
    connect(ToFile1, &QAction::triggered, this, [this] {
        PageControl1->setCurrentWidget(TabGraph);
        SaveToolWindowPicture(this);
    });

    const TWindowBounds& b = Files.WindowBounds[wtFCP];
    // Stored sizes are raised to the window's minimum: a stored 600 by 700 opens as 715 by 700.
    // Without stored bounds only a size is set and the position is left to the window system.
    if (WindowBoundsStored(b))
        setGeometry(b.Left, b.Top, std::max(b.Width, 715), std::max(b.Height, 540));
    else
        resize(800, 600);
    // The order matters: CreateParser compiles the texts it finds in the edits, so these have to
    // be filled from the settings first.
    FillControls();
    CreateParser();
    LayoutSettings();
    FCustomPlot = this;
}

TFCustomPlot::~TFCustomPlot() {
    DetachControls(this);
    if (FCustomPlot == this) FCustomPlot = nullptr;
}

// ---- Formulas --------------------------------------------------------------------------------

void TFCustomPlot::CreateParser() {
    // Puts the three formulas into their slots before the first paint needs them. The results are
    // not looked at here; errors are reported by Compile, which FormActivate runs for the same
    // edits.
    Engine.Compile(CustomPlotSlotX, Text(EX));
    Engine.Compile(CustomPlotSlotY, Text(EY));
    Engine.Compile(CustomPlotSlotGuide, Text(EGuide));
}

bool TFCustomPlot::Compile(int slot, QLineEdit* edit, std::string& setting) {
    // The message labels are shared by the three formulas, so they are emptied first and then
    // describe only the latest compile.
    LErr1->clear();
    LErr2->clear();
    const std::string text = Text(edit);
    const TPlotCompileResult r = Engine.Compile(slot, text);
    if (r.Ok) {
        LErr2->setText(QStringLiteral("no Errors"));
        SetEditHighlight(edit, false);
        // The setting takes the text only after a successful compile. A faulty formula stays
        // highlighted in its edit while the setting keeps the last one that compiled.
        setting = text;
        return true;
    }
    LErr1->setText(AnsiToQString(r.ErrorPrefix));
    LErr2->setText(AnsiToQString(r.Message));
    SetEditHighlight(edit, true);
    return false;
}

bool TFCustomPlot::CompileX() { return Compile(CustomPlotSlotX, EX, Tools.CPExprX); }
bool TFCustomPlot::CompileY() { return Compile(CustomPlotSlotY, EY, Tools.CPExprY); }
bool TFCustomPlot::CompileGuide() { return Compile(CustomPlotSlotGuide, EGuide, Tools.CPGuideExpr); }

// ---- Drawing ---------------------------------------------------------------------------------

void TFCustomPlot::DrawPlot(QPainter& painter, QSize size, double leftPercent) {
    // The points are evaluated at each paint and before the ranges, which are worked out from
    // them; new data or a new formula therefore needs no more than an update of the box.
    Engine.EvaluatePoints();
    const TCustomPlotRanges ranges = Engine.ComputeRanges();
    const TToolsState& t = Tools;
    // Each box has its own chart object, so zooming the graph page leaves the preview at its full
    // range.
    TXYGraph& chart = leftPercent <= 10 ? GraphChart : PreviewChart;
    TXYFrame frame;
    frame.LeftPercent = leftPercent;
    // Begin has to come before any other drawing call and End after the last. The axes go in
    // between, each before the curves that are scaled by it.
    chart.Begin(painter, size, QColorOf(t.CPColBack), QColorOf(t.CPColX), frame);
    chart.SetPenWidth(t.CP_LineWidth);
    TXYAxis x;
    x.Caption = t.CPLabX;
    x.Color = XAxisColor;
    x.Log = t.CPLogX;
    x.FixedNumbers = t.CPXNum;
    x.Grid = t.CPDrawGrid;
    x.Min = ranges.X.Min;
    x.Max = ranges.X.Max;
    chart.DrawXAxis(x);
    const std::vector<float>& xs = Engine.XValues();
    // The three arrays are read with one index, so the shortest sets the count: 201 x values with
    // 201 and 150 results draw 150 points. If one of them is empty, n is 0 and the axes appear
    // without data.
    const size_t n = std::min({xs.size(), Engine.AValues().size(), Engine.BValues().size()});
    auto curve = [&](const std::vector<float>& values, TColor color, bool symbols) {
        chart.DrawCurve(xs.data(), values.data(), n, QColorOf(color), t.CPDrawLines, symbols);
    };
    // The right axis and its curve are drawn first, so the left curve and the guide line lie on
    // top where they cross. A setting of 0 leaves out both the axis and its curve.
    if (t.CPLogZ != 0) {
        TXYAxis right;
        right.Caption = t.CPLabZ;
        right.Color = QColorOf(t.CPColz);
        right.Log = t.CPLogZ == 2;
        right.FixedNumbers = t.CPZNum;
        right.Grid = t.CPDrawGrid;
        right.Min = ranges.Right.Min;
        right.Max = ranges.Right.Max;
        chart.DrawYAxis(right, TXYSide::Right);
        curve(Engine.BValues(), t.CPColz, t.CPDrawPoints);
    }
    if (t.CPLogY != 0) {
        TXYAxis left;
        left.Caption = t.CPLabY;
        left.Color = QColorOf(t.CPColY);
        left.Log = t.CPLogY == 2;
        left.FixedNumbers = t.CPYNum;
        left.Grid = t.CPDrawGrid;
        left.Min = ranges.Left.Min;
        left.Max = ranges.Left.Max;
        chart.DrawYAxis(left, TXYSide::Left);
        curve(Engine.AValues(), t.CPColY, t.CPDrawPoints);
        // The guide is scaled by the left axis, so it is drawn only inside this branch and
        // disappears when that axis is off. A guide with fewer than n values is left out whole,
        // which keeps DrawCurve from reading past its end.
        if (t.CPGuide && Engine.GuideValues().size() >= n) {
            chart.SelectYAxis(TXYSide::Left);
            // The guide is a line without symbols, whatever the settings for data lines and data
            // points say.
            chart.DrawCurve(xs.data(), Engine.GuideValues().data(), n, QColorOf(t.CPColGuide), true, false);
        }
    }
    chart.DrawTitle(t.CP_Title, QColorOf(t.CP_TColor));
    chart.End();
}

void TFCustomPlot::RepaintPlots() {
    PB->update();
    // The preview box is hidden while the preview is off, so it needs no repaint then.
    if (Tools.CPPreview) PP->update();
}

void TFCustomPlot::InvalidatePlots() {
    // A hidden window can skip this, since showing it paints the boxes from the current data
    // anyway.
    if (!isVisible()) return;
    PB->update();
    PP->update();
}

// ---- Settings --------------------------------------------------------------------------------

void TFCustomPlot::FillControls() {
    const TToolsState& t = Tools;
    // Setting a text or an index fires the same signals as the user does. Without this flag,
    // filling ECX would run StoreCaptions, which would write the old texts of ECYL and ECYR over
    // the new captions in Tools before they had been shown.
    Filling = true;
    EX->setText(AnsiToQString(t.CPExprX));
    EY->setText(AnsiToQString(t.CPExprY));
    EGuide->setText(AnsiToQString(t.CPGuideExpr));
    ECX->setText(AnsiToQString(t.CPLabX));
    ECYL->setText(AnsiToQString(t.CPLabY));
    ECYR->setText(AnsiToQString(t.CPLabZ));
    ETitle->setText(AnsiToQString(t.CP_Title));
    CSX->setCurrentIndex(t.CPLogX ? 1 : 0);
    CNX->setCurrentIndex(t.CPXNum ? 1 : 0);
    CNy->setCurrentIndex(t.CPYNum ? 1 : 0);
    CNz->setCurrentIndex(t.CPZNum ? 1 : 0);
    // An index outside the list would leave the combo without a selection, so a stored 5 selects
    // the last entry, Log. The line width is limited before the 1 is taken off: 12 becomes 9 and
    // selects index 8.
    CYL->setCurrentIndex(std::clamp(t.CPLogY, 0, 2));
    CYR->setCurrentIndex(std::clamp(t.CPLogZ, 0, 2));
    CLW->setCurrentIndex(std::clamp(t.CP_LineWidth, 1, 9) - 1);
    CFix->setChecked(t.CPXFix);
    CYFix->setChecked(t.CPYFix);
    CZFix->setChecked(t.CPZFix);
    CBGrid->setChecked(t.CPDrawGrid);
    CBPoints->setChecked(t.CPDrawPoints);
    CBLines->setChecked(t.CPDrawLines);
    CBGuide->setChecked(t.CPGuide);
    EX0->setText(AnsiToQString(FloatToStr(t.CPX0)));
    EX1->setText(AnsiToQString(FloatToStr(t.CPX1)));
    EY0->setText(AnsiToQString(FloatToStr(t.CPY0)));
    EY1->setText(AnsiToQString(FloatToStr(t.CPY1)));
    EZ0->setText(AnsiToQString(FloatToStr(t.CPZ0)));
    EZ1->setText(AnsiToQString(FloatToStr(t.CPZ1)));
    CX->SetColor(t.CPColX);
    CBack->SetColor(t.CPColBack);
    CY->SetColor(t.CPColY);
    CZ->SetColor(t.CPColz);
    CGuide->SetColor(t.CPColGuide);
    CTit->SetColor(t.CP_TColor);
    // setChecked does not emit triggered, so Preview1Click is not run and the preview setting is
    // not flipped here.
    Preview1->setChecked(t.CPPreview);
    Filling = false;
}

void TFCustomPlot::StoreCaptions() {
    Tools.CPLabX = Text(ECX);
    Tools.CPLabY = Text(ECYL);
    Tools.CPLabZ = Text(ECYR);
}

void TFCustomPlot::ReadRange(QLineEdit* edit, double& value) {
    double v = 0;
    // This runs at each keystroke: typing 250 stores 2, then 25, then 250. Text that is not a
    // number leaves the last value in place, so a half-typed entry does no harm to the range.
    if (TryStrToFloat(Text(edit), v)) value = v;
}

void TFCustomPlot::ChooseColor(TColorShape* shape, TColor& setting, bool repaint) {
    TColorDialog dialog;
    dialog.Color = setting;
    // Setting is a reference to the field in Tools, so it is written only after the dialog is
    // confirmed; a cancelled dialog leaves both the field and the shape as they were.
    if (!dialog.Execute()) return;
    setting = dialog.Color;
    shape->SetColor(setting);
    if (repaint) RepaintPlots();
}

void TFCustomPlot::SaveSettings1Click() {
    TSaveDialog dialog;
    dialog.Filter = "custom plot setup  (*.cps)|*.cps";
    dialog.DefaultExt = ".cps";
    if (!dialog.Execute()) return;
    if (!ConfirmOverwrite(dialog.FileName)) return;
    std::string error;
    // WriteCustomPlotSettings is given no settings and no formulas: what it saves does not come
    // from the edits, so a formula that has not compiled is not passed to it.
    if (!WriteCustomPlotSettings(dialog.FileName, &error))
        MessageBox("The file " + dialog.FileName + " could not be written: " + error, "Error", MB_OK | MB_ICONERROR);
}

void TFCustomPlot::RetrieveSettings1Click() {
    TOpenDialog dialog;
    dialog.Filter = "custom plot setup  (*.cps)|*.cps";
    dialog.DefaultExt = ".cps";
    if (!dialog.Execute()) return;
    if (!ReadCustomPlotSettings(dialog.FileName)) {
        MessageBox("The file " + dialog.FileName + " could not be read.", "Error", MB_OK | MB_ICONERROR);
        return;
    }
    // The controls still show the previous setup at this point. FormActivate refills them and
    // compiles the retrieved formulas, which has to happen before the repaint, as the plots use
    // what Engine last compiled.
    FormActivate();
    LayoutSettings();
    RepaintPlots();
}

// ---- Preview and layout ----------------------------------------------------------------------

void TFCustomPlot::Preview1Click() {
    Tools.CPPreview = !Tools.CPPreview;
    // The click has already toggled the menu item by itself; setting the check from Tools keeps
    // the two from drifting apart.
    Preview1->setChecked(Tools.CPPreview);
    // The window grows when the column would leave the preview less than about 400 pixels: with
    // CP_PW at 350, anything narrower than 750 becomes 750. Turning the preview off does not
    // shrink it again.
    if (Tools.CPPreview && width() < Tools.CP_PW + 400) resize(Tools.CP_PW + 400, height());
    LayoutSettings();
    RepaintPlots();
}

void TFCustomPlot::BPWDrag(int dx) {
    // Dragging to the right widens the settings column and narrows the preview. At 260 a step of
    // -30 would give 230 and is held at 250.
    Tools.CP_PW = std::clamp(Tools.CP_PW + dx, MinPreviewWidth, MaxPreviewWidth);
    LayoutSettings();
    PP->update();
}

void TFCustomPlot::LayoutSettings() {
    const bool preview = Tools.CPPreview;
    BPW->setVisible(preview);
    PP->setVisible(preview);
    if (preview) {
        // The width is limited here as well, so the column stays within bounds when CP_PW did not
        // come from a drag. CP_PW itself is left unchanged.
        SettingsColumn->setFixedWidth(std::clamp(Tools.CP_PW, MinPreviewWidth, MaxPreviewWidth));
    } else {
        // A fixed width sets both the minimum and the maximum, so both have to be released before
        // the column can fill the window again.
        SettingsColumn->setMinimumWidth(0);
        SettingsColumn->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void TFCustomPlot::Unzoom1Click() {
    GraphChart.Unzoom();
    PB->update();
}

// ---- Life cycle ------------------------------------------------------------------------------

void TFCustomPlot::FormActivate() {
    // The edits are rewritten from the settings before compiling, so a formula that failed earlier
    // gives way to the last one that compiled when the window becomes active again.
    FillControls();
    CompileX();
    CompileY();
    CompileGuide();
    if (Tools.CPWasMaximized && !isMaximized()) showMaximized();
}

void TFCustomPlot::StoreBounds() {
    Tools.CPWasMaximized = isMaximized();
    // While the window is maximized, only the flag is stored and the earlier normal bounds are
    // kept, so that the window has a normal size to return to.
    if (!isMaximized()) Files.WindowBounds[wtFCP] = WindowBoundsOf(this);
}

void TFCustomPlot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOnScreen(this);
    // The preview setting or the column width may have changed while the window was hidden, so the
    // layout is brought in line at each showing.
    LayoutSettings();
}

void TFCustomPlot::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    // Gaining activation reloads the controls from Tools, and losing it stores the bounds. Closing
    // and the visibility check keep the activation changes that come with closing from storing
    // them a second time.
    if (isActiveWindow())
        FormActivate();
    else if (!Closing && isVisible())
        StoreBounds();
}

void TFCustomPlot::closeEvent(QCloseEvent* event) {
    Closing = true;
    // The bounds have to be stored before showNormal, while isMaximized still tells how the user
    // left the window; afterwards CPWasMaximized would be stored as false.
    StoreBounds();
    // The size kept is the normal one.
    if (isMaximized()) showNormal();
    Closing = false;
    event->accept();
}

void TFCustomPlot::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through close, so closeEvent stores the bounds just as it does for the close
        // button.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quib
