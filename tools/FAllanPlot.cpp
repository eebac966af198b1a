// tools/FAllanPlot.cpp
#include "tools/FAllanPlot.h"

#include "core/FileUtils.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "core/NumberFormat.h"
#include "display/diagrams/DiagramCanvas.h"
#include "files/SettingsFile.h"
#include "measure/SweepView.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tools/ToolPicture.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quib {

// Shows Allan deviation curves in a dialog with menus for colours, line width, grid, zoom and
// export. UpdatePlot computes a curve into the shared AllanTraces, and PBPaint draws from those
// traces and the settings in Tools, so a menu handler changes the state and asks for a repaint.
// Curve 0 leads: it supplies the time axis, the saved file and the test for an empty plot.
// UpdatePlot has to run before each showing, because done clears the curves on closing. The
// constructor registers the window globally and the destructor withdraws it.
TFAllanPlot::TFAllanPlot(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Allan Deviation"));
    // The flags given here replace the dialog's defaults, so title, system menu and close button
    // have to be named again beside the minimise and maximise buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MainMenu1 = new QMenuBar(this);
    layout->setMenuBar(MainMenu1);
    Save1 = MainMenu1->addAction(QStringLiteral("Save"));
    QMenu* graph = MainMenu1->addMenu(QStringLiteral("Graph"));
    QMenu* colors = graph->addMenu(QStringLiteral("Colors"));
    MainGraph1 = colors->addAction(QStringLiteral("main graph, axes"));
    Background1 = colors->addAction(QStringLiteral("background"));
    QMenu* widths = graph->addMenu(QStringLiteral("Line Width"));
    // An action group is exclusive by default, so ticking one width clears the others.
    auto* widthGroup = new QActionGroup(this);
    for (int w = 1; w <= 5; ++w) {
        // The array is indexed by the width itself, 1 to 5, which lets ShowMenuState compare index
        // and setting directly.
        LineWidthItems[size_t(w)] = widths->addAction(QString::number(w));
        LineWidthItems[size_t(w)]->setCheckable(true);
        widthGroup->addAction(LineWidthItems[size_t(w)]);
        // The width is captured by value; a reference to the loop variable would dangle once the
        // loop ends.
        connect(LineWidthItems[size_t(w)], &QAction::triggered, this, [this, w] { LineWidthClick(w); });
    }
    Grid1 = graph->addAction(QStringLiteral("Grid"));
    Grid1->setCheckable(true);
    ResetToDefault1 = graph->addAction(QStringLiteral("Reset to default"));
    Print1 = graph->addAction(QStringLiteral("Print"));
    ToClipboard1 = graph->addAction(QStringLiteral("to Clipboard"));
    ToFile1 = graph->addAction(QStringLiteral("to File"));
    Unzoom1 = graph->addAction(QStringLiteral("Unzoom"));

    PB = new TXYGraphBox(this);
    PB->setMinimumSize(400, 300);
    PB->ZoomEnabled = true;
    layout->addWidget(PB);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(QStringLiteral("Unzoom"), this, [this] { Unzoom1Click(); });
    // The callbacks hold a plain pointer to the dialog. The graph box is its child and is
    // destroyed with it.
    PB->OnDraw = [this](QPainter& painter, QSize size) { PBPaint(painter, size); };
    PB->OnZoom = [this](QPoint from, QPoint to) {
        // A repaint is requested only when ZoomTo reports success.
        if (Graph.ZoomTo(from, to)) PB->update();
    };
    PB->OnContextMenu = [this](QPoint at) { PopupMenu1->popup(at); };

    connect(Save1, &QAction::triggered, this, [this] { Save1Click(); });
    connect(MainGraph1, &QAction::triggered, this, [this] { MainGraph1Click(); });
    connect(Background1, &QAction::triggered, this, [this] { Background1Click(); });
    connect(Grid1, &QAction::triggered, this, [this] { Grid1Click(); });
    connect(ResetToDefault1, &QAction::triggered, this, [this] { ResetToDefault1Click(); });
    connect(Print1, &QAction::triggered, this, [this] { PrintChart(PB->Picture(), "Allan Deviation"); });
    connect(ToClipboard1, &QAction::triggered, this, [this] { CopyChartToClipboard(PB->Picture()); });
    connect(ToFile1, &QAction::triggered, this, [this] { SaveToolWindowPicture(this); });
    connect(Unzoom1, &QAction::triggered, this, [this] { Unzoom1Click(); });

    const TWindowBounds& b = Files.WindowBounds[wtFAD];
    if (WindowBoundsStored(b)) setGeometry(b.Left, b.Top, b.Width, b.Height);
    else resize(640, 480);
    // The stored width is raised to at least 1 before the first paint uses it.
    Tools.allan_linewidth = std::max(Tools.allan_linewidth, 1);
    // The main colour lives twice: Tools.allan_col colours the axes and the trace's own colour
    // draws curve 0. Whoever changes one has to change the other.
    AllanTraces[0].Color = Tools.allan_col;
    FAllanPlot = this;
    SetAllanPlotView(this);
}

TFAllanPlot::~TFAllanPlot() {
    DetachControls(this);
    // The global pointers are cleared only if they still name this window, so destroying an old
    // one does not unregister a newer one.
    if (AllanPlotView() == this) SetAllanPlotView(nullptr);
    if (FAllanPlot == this) FAllanPlot = nullptr;
}

// Curve numbers outside 0 to 4 are ignored. For curve 0 the colour lasts until the next UpdatePlot
// of trace 0, which sets it back to Tools.allan_col.
void TFAllanPlot::SetCurveColor(int32_t curve, TColor color) {
    if (curve >= 0 && curve <= 4) AllanTraces[size_t(curve)].Color = color;
}

void TFAllanPlot::UpdatePlot(int32_t channel, int32_t trace) {
    // An Allan deviation rests on second differences of the phase, x(k+2) - 2 x(k+1) + x(k), and
    // so needs at least three points.
    if (trace < 0 || trace > 4 || Sweep.NumPoints < 3) return;
    TAllan& curve = AllanTraces[size_t(trace)];
    if (trace == 0) curve.Color = Tools.allan_col;
    // If no phase can be computed, the method leaves before the deviation step, and the trace
    // keeps its earlier points.
    if (!ComputeAllanPhase(channel, AllanPhase, AllanTau0)) return;
    TSweepView* view = SweepView();
    QElapsedTimer shown;
    shown.start();
    // A long record takes a while: the status bar counts the averaging times, and the windows
    // are painted meanwhile (nothing the user types reaches them before the curve is done).
    ComputeAllanDeviation(AllanPhase, AllanTau0, (Sweep.FStart + Sweep.FStop) / 2, AllanFactors(AllanPhase.size()), curve,
                          [view, &shown](size_t k, size_t count) {
                              // The first averaging time is reported at once, later ones at least
                              // 100 ms apart, so the display does not slow the calculation. The
                              // index counts from 0 and is shown from 1: k = 0 of 40 reads
                              // "calculating point 1 of 40".
                              if (k != 0 && shown.elapsed() < 100) return;
                              shown.restart();
                              if (view) view->ShowStatus("calculating point " + IntToStr(int64_t(k + 1)) + " of " +
                                                         IntToStr(int64_t(count)));
                              // Paint and timer events are delivered inside this call, so other
                              // code can run before the curve is finished.
                              QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                          });
}

// The call blocks until the dialog closes. The curves must be computed beforehand, and they are
// gone when it returns.
void TFAllanPlot::ShowPlotModal() { exec(); }

void TFAllanPlot::PBPaint(QPainter& painter, QSize size) {
    const TAllan& first = AllanTraces[0];
    // The background is filled before the test for data, so an empty plot still shows a clean area
    // in the chosen colour.
    painter.fillRect(QRect(QPoint(0, 0), size), QColorOf(Tools.allan_back_col));
    if (first.Values.empty()) return;
    std::vector<const TAllan*> curves;
    for (const TAllan& c : AllanTraces) curves.push_back(&c);
    double lo = 0, hi = 0;
    // One value range is taken over all traces, so that they share the left axis.
    AllanValueRange(curves, lo, hi);
    const QColor main = QColorOf(Tools.allan_col);
    TXYFrame frame;
    frame.RightPercent = 100;
    Graph.Begin(painter, size, QColorOf(Tools.allan_back_col), main, frame);
    Graph.SetPenWidth(Tools.allan_linewidth);
    TXYAxis x;
    x.Caption = "Time / s";
    x.Color = main;
    x.Log = true;
    x.FixedNumbers = false;
    x.Grid = Tools.allan_grid;
    // The limits are simply the first and last averaging time of curve 0, which counts on Taus
    // being in rising order. The other curves are drawn on this axis and do not widen it.
    x.Min = first.Taus.front();
    x.Max = first.Taus.back();
    Graph.DrawXAxis(x);
    // The left axis starts as a copy of the time axis, so it is logarithmic too and follows the
    // same colour and grid setting.
    TXYAxis y = x;
    y.Caption = "Allan Deviation";
    y.Min = lo;
    y.Max = hi;
    Graph.DrawYAxis(y, TXYSide::Left);
    for (const TAllan& c : AllanTraces) {
        // The shorter of the two lengths bounds the curve, so no value is read without its time;
        // an empty trace is skipped.
        const size_t n = std::min(c.Taus.size(), c.Values.size());
        if (n) Graph.DrawCurve(c.Taus.data(), c.Values.data(), n, QColorOf(c.Color), true, true);
    }
    Graph.End();
}

void TFAllanPlot::Save1Click() {
    TSaveDialog dialog;
    dialog.Filter = "data file (*.dat)|*.dat|any file (*.*)|*.*";
    dialog.DefaultExt = "dat";
    dialog.InitialDir = ExtractFilePath(Files.DatDir);
    if (!dialog.Execute()) return;
    // The folder is remembered before the overwrite question, so it is kept even when the user
    // then declines.
    Files.DatDir = MakeFileMask(dialog.FileName);
    if (!ConfirmOverwrite(dialog.FileName)) return;
    std::string error;
    // Only curve 0 goes into the file, whatever else is shown.
    if (!WriteFileAtomically(dialog.FileName, AllanCurveText(AllanTraces[0]), &error))
        MessageBox("The file " + dialog.FileName + " could not be written: " + error, "Error", MB_OK | MB_ICONERROR);
}

void TFAllanPlot::MainGraph1Click() {
    TColorDialog dialog;
    dialog.Color = Tools.allan_col;
    if (!dialog.Execute()) return;
    Tools.allan_col = dialog.Color;
    // Curve 0 is painted in its own colour, so without this line only the axes would change at
    // once.
    AllanTraces[0].Color = dialog.Color;
    PB->update();
}

void TFAllanPlot::Background1Click() {
    TColorDialog dialog;
    dialog.Color = Tools.allan_back_col;
    if (!dialog.Execute()) return;
    // PBPaint reads the background from Tools at every paint, so nothing else needs updating.
    Tools.allan_back_col = dialog.Color;
    PB->update();
}

void TFAllanPlot::LineWidthClick(int width) {
    Tools.allan_linewidth = std::clamp(width, 1, 5);
    ShowMenuState();
    PB->update();
}

void TFAllanPlot::Grid1Click() {
    // The setting is the master and the menu tick follows it through ShowMenuState.
    Tools.allan_grid = !Tools.allan_grid;
    ShowMenuState();
    PB->update();
}

void TFAllanPlot::ResetToDefault1Click() {
    // A freshly constructed TToolsState supplies the defaults, so they are not repeated here. Both
    // colours and the grid are reset; the line width stays.
    const TToolsState defaults;
    Tools.allan_col = defaults.allan_col;
    Tools.allan_back_col = defaults.allan_back_col;
    Tools.allan_grid = defaults.allan_grid;
    AllanTraces[0].Color = Tools.allan_col;
    ShowMenuState();
    PB->update();
}

void TFAllanPlot::Unzoom1Click() {
    Graph.Unzoom();
    PB->update();
}

// Brings the ticks in line with Tools. setChecked does not emit triggered, so the click handlers
// are not called from here.
void TFAllanPlot::ShowMenuState() {
    Grid1->setChecked(Tools.allan_grid);
    // A stored width beyond the menu's range ticks the nearest entry: 9 ticks 5.
    const int width = std::clamp(Tools.allan_linewidth, 1, 5);
    for (int w = 1; w <= 5; ++w) LineWidthItems[size_t(w)]->setChecked(w == width);
}

void TFAllanPlot::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog is maximised only now, after the constructor has set its normal bounds, so
    // restoring it returns to that size.
    if (Tools.APWasMaximized && !isMaximized()) showMaximized();
    KeepOnScreen(this);
    ShowMenuState();
}

void TFAllanPlot::done(int result) {
    // The order matters: the maximised state is noted first, then the window goes back to normal,
    // and only then are its bounds stored. Otherwise the flag would be lost or the full-screen
    // size saved as the normal one.
    Tools.APWasMaximized = isMaximized();
    if (isMaximized()) showNormal();
    Files.WindowBounds[wtFAD] = WindowBoundsOf(this);
    // Points are dropped but each trace keeps its colour for the next showing.
    for (TAllan& c : AllanTraces) {
        c.Taus.clear();
        c.Values.clear();
    }
    // The zoom belongs to the curves just cleared, so the next showing starts with the full range.
    Graph.Unzoom();
    // The base call comes last because it hides the dialog and ends exec.
    QDialog::done(result);
}

}  // namespace quib
