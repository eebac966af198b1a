// app/FormMainDisplay.cpp
// The main window's diagrams: the controls around them, the layout, the redraw cycle and the
// offscreen picture that PaintBox1 and the client area blit. The drawing itself is display/'s
// (RenderDiagramBackground / RenderDiagramForeground); the geometry is LayoutMainWindow's.
#include "app/FormMain.h"

#include "app/PaintBox.h"
#include "calibration/CalibrationView.h"
#include "core/DebugLog.h"
#include "core/InstrumentLevels.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/diagrams/DisplayFlags.h"
#include "display/diagrams/MarkerSymbols.h"
#include "display/diagrams/TransparentScreen.h"
#include "display/traces/LabelRefresh.h"
#include "display/traces/MarkerModel.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>
#include <tuple>
#include <stdexcept>

namespace quib {

namespace {

// The left edge of the indicator column under the division labels.
constexpr int IndicatorLeft = 2;
constexpr int CaptionColumnGap = 4;

// The window's layers of the diagrams: the background picture (behind or in front of the grids,
// as "svg_pos=" says), the storage screen over the traces and the marker symbols; the labels are
// widgets of their own.
class TWindowLayers : public TMarkerLayers {
public:
    TWindowLayers(const TBackgroundPictureLayer& picture, const TStorageScreen& storage)
        : Picture(picture), Storage(storage) {}
    bool PictureBehindGrids() const override { return Display.BackgroundPicture.Pos == 0; }
    void PaintBackgroundPicture(QPainter& painter, const TDiagramBoxes&) override { Picture.Paint(painter); }
    void PaintOverTraces(QPainter& painter, const TDiagramBoxes& boxes) override {
        PaintStorageScreen(painter, Storage, boxes);
    }

private:
    const TBackgroundPictureLayer& Picture;
    const TStorageScreen& Storage;
};

void SetFontColor(QWidget* widget, TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColorOf(color));
    widget->setPalette(palette);
}

QLabel* NewLabel(QWidget* parent, const char* text = "") {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->adjustSize();
    label->hide();
    return label;
}

QFrame* NewLine(QWidget* parent, bool vertical) {
    auto* line = new QFrame(parent);
    line->setAutoFillBackground(true);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->resize(vertical ? 1 : 10, vertical ? 10 : 1);
    line->hide();
    return line;
}

void SetLineColor(QFrame* line, TColor color) {
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColorOf(color));
    line->setPalette(palette);
}

}  // namespace

void TFormMain::CreateDiagramControls() {
    auto* box = static_cast<TPaintBox*>(PaintBox1);
    box->setAttribute(Qt::WA_OpaquePaintEvent);
    box->OnPaint = [this](QPaintEvent*) { PaintBox1Paint(); };
    box->OnMouseDown = [this](QMouseEvent* e) { PaintBoxMouseDown(e); };
    box->OnMouseMove = [this](QMouseEvent* e) { PaintBox1MouseMove(e); };
    box->OnMouseUp = [this](QMouseEvent* e) { PaintBox1MouseUp(e); };
    box->OnDoubleClick = [this](QMouseEvent* e) {
        if (e->button() == Qt::LeftButton) DiagramDoubleClick(PaintBox1->mapTo(Client, e->position().toPoint()));
    };
    // The client area paints the picture around the diagram (marker symbols reach beyond it)
    // and takes the presses on the window beside the diagram.
    Client->installEventFilter(this);

    LabelZoom = NewLabel(Client, "Zoom");
    LabelZoom->setToolTip(QStringLiteral("right-click to unzoom"));
    LabelTr = NewLabel(Client, "Tr");
    LabelDel = NewLabel(Client);
    LabelT0 = NewLabel(Client);
    LabelT1 = NewLabel(Client);
    LabelS11 = NewLabel(Client, "S11");
    LabelReZ0 = NewLabel(Client);
    LabelImZ0 = NewLabel(Client);
    L_LCR = NewLabel(Client);
    LGL = NewLabel(Client, "Gate L");
    LGR = NewLabel(Client, "Gate R");
    SpecLabel = NewLabel(Client);
    for (QLabel* label : {LabelZoom, LabelT0, LabelT1, LabelReZ0, LabelImZ0}) label->installEventFilter(this);
    GateL = NewLine(Client, true);
    GateR = NewLine(Client, true);
    RefLine = NewLine(Client, false);
    RefLine_ = NewLine(Client, false);
    for (size_t t = 0; t < CaptionLabels.size(); ++t) {
        CaptionLabels[t] = NewLabel(Client);
        CaptionLabels[t]->setCursor(Qt::PointingHandCursor);
        CaptionLabels[t]->installEventFilter(this);
    }
    ZoomBox = new QRubberBand(QRubberBand::Rectangle, PaintBox1);
    ZoomBox->hide();
    Layers = std::make_unique<TWindowLayers>(PictureLayer, Storage);
    CreateDiagramMenus();
    CreateTraceMenus();
    ResetMarkerSymbols();
}

// ---- Layout ---------------------------------------------------------------------------------

TMainLayoutInput TFormMain::LayoutInput() const {
    TMainLayoutInput in;
    in.ClientWidth = Client->width();
    in.ClientHeight = Client->height();
    in.SweepButtonWidth = SpeedButtonSweep->width();
    in.SweepButtonHeight = SpeedButtonSweep->height();
    in.ContButtonHeight = SpeedButtonCont->height();
    in.FrequencyLabelHeight = Labelfr->sizeHint().height();
    in.IndicatorHeight = LabelAv->sizeHint().height();
    in.IndicatorRight = IndicatorLeft + LabelZoom->sizeHint().width();
    in.LabelFontHeight = fontMetrics().height();
    if (TraceCheckBoxes[1])
        for (size_t n = 1; n <= 6; ++n)
            if (Traces.TraceEnabled[n]) {
                in.RefLabelWidths[n] = RefLabels[n]->sizeHint().width();
                if (!RefLabels[n]->isHidden()) in.RefLabelHeights[n] = RefLabels[n]->sizeHint().height();
                in.DivLabelWidths[n] = DivLabels[n]->sizeHint().width();
            }
    return in;
}

void TFormMain::ApplyMainLayout() {
    if (Destroying || !SpeedButtonSweep || !LabelZoom) return;
    Layout = LayoutMainWindow(LayoutInput());
    Core.PixelMax = PixelMaxForWindow(width(), height());
    const QRect pb = Layout.PaintBox1;
    const int bottom = pb.top() + pb.height();

    SpeedButtonSweep->move(Layout.SpeedButtonSweep);
    SpeedButtonCont->move(Layout.SpeedButtonCont);
    LabelOff->move(Layout.SpeedButtonSweep.x() + SpeedButtonSweep->width() - LabelOff->width(),
                   Layout.SpeedButtonSweep.y());
    PaintBox1->setGeometry(pb);
    PaintBox2 = Layout.PaintBox2;
    Display.DiagramWidth = pb.width();
    LayoutStorageScreen();

    // The range labels under the diagram, the time axis below them.
    for (QLabel* label : {Labelfl, Labelfc, Labelfr, Labelfs, LabelT0, LabelT1, LabelS11, LabelReZ0, LabelImZ0})
        label->adjustSize();
    const int row1 = Layout.FrequencyLabelsTop;
    const int row2 = row1 + Labelfl->height();
    Labelfl->move(pb.left(), row1);
    Labelfc->move(pb.left() + pb.width() / 2 - Labelfc->width() / 2, row1);
    Labelfr->move(pb.left() + pb.width() - Labelfr->width(), row1);
    LabelT0->move(pb.left(), row2);
    LabelT1->move(pb.left() + pb.width() - LabelT1->width(), row2);
    Labelfs->move(pb.left() + pb.width() / 2 - Labelfs->width() / 2, row2);
    LabelS11->move(pb.left() + pb.width() * 36 / 60, row1);
    LabelReZ0->move(LabelS11->x(), row2);
    LabelImZ0->move(LabelReZ0->x() + LabelReZ0->width(), row2);

    // The time gate's edges.
    for (auto [line, caption, time] : {std::tuple{GateL, LGL, Display.GateStart}, std::tuple{GateR, LGR, Display.GateStop}}) {
        line->setGeometry(line->x(), pb.top(), 1, pb.height());
        int column = 0;
        if (GateMarkerColumn(time, pb.width(), column)) line->move(pb.left() + column, pb.top());
        caption->adjustSize();
        const int left = caption == LGR ? std::min(line->x(), pb.left() + pb.width() - caption->width()) : line->x();
        caption->move(left, pb.top() - caption->height());
    }

    if (TraceCheckBoxes[1])
        for (size_t n = 1; n <= 6; ++n) {
            RefLabels[n]->adjustSize();
            DivLabels[n]->adjustSize();
            RefLabels[n]->move(Layout.RefLabels[n]);
            DivLabels[n]->move(IndicatorLeft, Layout.DivLabelTops[n]);
        }

    const std::array<QLabel*, 6> indicators{LabelTr, LabelAv, LabelCal, LabelDel, LabelZoom, LabelDir};
    for (size_t k = 0; k < indicators.size(); ++k)
        if (indicators[k]) indicators[k]->move(IndicatorLeft, Layout.IndicatorTops[k]);
    // The diagram's bottom-right corner, 2 pixels in.
    if (L12term)
        L12term->move(pb.left() + pb.width() - L12term->width() - 2, pb.top() + pb.height() - L12term->height() - 2);
    // The port extension's delays in the bottom-left corner, one pixel up.
    if (LPExts) {
        LPExts->move(pb.left(), bottom - LPExts->height() - 1);
        LPExts->raise();
    }

    RefLine->setGeometry(pb.left(), Layout.RefLineTops[0], pb.width(), 1);
    RefLine_->setGeometry(pb.left(), Layout.RefLineTops[1], pb.width(), 1);

    QFont big = font();
    big.setPointSize(std::max(pb.width() / 16, 1));
    for (QLabel* label : {LOverload, LNoSync}) {
        label->setFont(big);
        label->adjustSize();
    }
    LOverload->move(pb.width() / 2 - LOverload->width() / 2, 0);
    LNoSync->move(pb.width() / 2 - LNoSync->width() / 2, pb.height() - LNoSync->height() - 20);
    ShapeProgress->move(pb.left(), bottom);

    QFont lcr = font();
    lcr.setPointSize(std::max(std::min(pb.width(), pb.height()) / ((Core.ScreenDpi - 96) / 10 + 12), 1));
    L_LCR->setFont(lcr);
    L_LCR->adjustSize();
    L_LCR->move(pb.center() - QPoint(L_LCR->width() / 2, L_LCR->height() / 2));

    // Status texts directly above the diagram; the temperature in the middle of the window.
    for (QLabel* label : {LLogging, LPost, LDebug, LOffset, LTemp}) label->adjustSize();
    auto above = [&](QLabel* label) { return std::max(pb.top() - label->height(), 0); };
    LOffset->move(pb.left(), above(LOffset));
    const int right = pb.left() + pb.width();
    LLogging->move(right - LLogging->width(), above(LLogging));
    const bool logging = App.DataLogging >= 1;
    LPost->move(logging ? LLogging->x() - 1 - LPost->width() : right - LPost->width(), above(LPost));
    LDebug->move(right - (LPost->isHidden() ? 0 : LPost->width() + 1) - (logging ? LLogging->width() + 1 : 0) -
                     LDebug->width(),
                 above(LDebug));
    LTemp->move(Client->width() / 2 - LTemp->width() / 2, above(LTemp));
    LayoutCopyTool();
    // The marker caption never starts left of the diagram.
    if (Traces.MarCapLeft < pb.left() + 1) Traces.MarCapLeft = pb.left() + 1;
    UpdateMarkerReadouts();
}

void TFormMain::FormResize() {
    if (Destroying) return;
    // The level labels and the trace controls stand on the bottom edge of the client area.
    UpdateTXLevelLabels();
    LayoutTraceControls();
    ApplyMainLayout();
    if (GroupFMeter) LayoutModulationGroup();  // the generator and the counter are made together
    LayoutSigGenPanels();
    LayoutBackgroundPicture();
    KeepFloatingLabelsInView();
    // The window cannot be made so small that the controls around the diagrams run into each
    // other; a larger minimum grows the window on its next layout, which lays it out again.
    if (SpeedButtonSweep && LabelZoom) Client->setMinimumSize(ClientMinimumSize());
    Display.RedrawRequested = true;
}

QSize TFormMain::ClientMinimumSize() const {
    constexpr int LabelGap = 8;            // between two range labels in one row
    constexpr int MinimumDiagramSide = 120;
    constexpr int ButtonGap = 12;          // between the trace controls and the sweep buttons
    auto widthOf = [](const QLabel* label) { return label->isHidden() ? 0 : label->sizeHint().width(); };
    // A row of range labels: the middle one centred on the diagram, the others at its ends.
    auto rowWidth = [&](const QLabel* left, const QLabel* middle, const QLabel* right) {
        return 2 * (std::max(widthOf(left), widthOf(right)) + LabelGap) + widthOf(middle);
    };
    const int diagramWidth = std::max({rowWidth(Labelfl, Labelfc, Labelfr), rowWidth(LabelT0, Labelfs, LabelT1),
                                       MinimumDiagramSide});
    const int across = std::max(Layout.LeftMargin + diagramWidth + Layout.RightMargin + 2,
                                TraceControlsRight + ButtonGap + SpeedButtonSweep->width() + 2);

    // The reference labels, one below the other at worst, beside the diagram.
    int references = 0;
    for (size_t n = 1; n <= 6; ++n)
        if (RefLabels[n] && !RefLabels[n]->isHidden()) references += RefLabels[n]->sizeHint().height();
    const int diagramHeight = std::max(MinimumDiagramSide, references);
    int down = Display.DiagramTop + diagramHeight + 2 * Labelfr->sizeHint().height() + 2 +
               2 * SpeedButtonCont->height() + 2;
    // The left column: the division labels from the top, the six indicators up from the sweep
    // button's row.
    int divisions = Display.DiagramTop;
    for (size_t n = 1; n <= 6; ++n)
        if (DivLabels[n] && !DivLabels[n]->isHidden())
            divisions = Layout.DivLabelTops[n] + DivLabels[n]->sizeHint().height();
    down = std::max(down, divisions + LabelGap + 7 * LabelAv->sizeHint().height() + SpeedButtonSweep->height());
    return {across, down};
}

TPictureFrame TFormMain::PictureFrame() const {
    TPictureFrame frame;
    frame.ClientWidth = Client->width();
    frame.ClientHeight = Client->height() + StatusBar1->height();
    frame.StatusBarHeight = StatusBar1->height();
    frame.RectBox = PaintBox1->geometry();
    frame.ChartBox = PaintBox2;
    frame.ContButtonHeight = SpeedButtonCont->height();
    return frame;
}

void TFormMain::LayoutBackgroundPicture() {
    if (SVGLoaded() && PictureLayer.Visible && BackgroundGraphLoaded()) PictureLayer.Layout(PictureFrame());
}

// ---- Redraw -----------------------------------------------------------------------------------

void TFormMain::ApplyRedrawLook() {
    const TDisplayState& d = Display;
    for (int32_t n = 1; n <= 6; ++n) {
        if (!Traces.TraceEnabled[size_t(n)]) continue;
        const TColor color = Traces.TraceColor[size_t(n)];
        if (Traces.DisplayType[size_t(n)] == 23)
            for (QLabel* label : {LabelS11, LabelReZ0, LabelImZ0}) SetFontColor(label, color);
        if (Traces.DisplayType[size_t(n)] == 27) {
            SetFontColor(L_LCR, color);
            L_LCR->setStyleSheet(QStringLiteral("background-color: %1").arg(QColorOf(color).name()));
        }
    }
    LabelT0->setVisible(d.TimeShown);
    LabelT1->setVisible(d.TimeShown);
    for (QLabel* label : {Labelfl, Labelfc, Labelfs, Labelfr}) label->setVisible(d.FreqShown);
    AddFrequencyMarker->menuAction()->setVisible(d.FreqShown);
    if (AddRADARMarker) AddRADARMarker->menuAction()->setVisible(d.RadarShown);
    if (AddTimeMarker2) AddTimeMarker2->menuAction()->setVisible(d.TimeShown);
    GateL->setVisible(GateMarkerShown(d.GateStart));
    GateR->setVisible(GateMarkerShown(d.GateStop));
    SetLineColor(GateL, d.GateColor);
    SetLineColor(GateR, d.GateColor);
    LGL->setVisible(d.GatedShown && d.TimeShown);
    LGR->setVisible(d.GatedShown && d.TimeShown);
    PaintBox1->setVisible(d.RectShown);
    RefLine->setVisible(d.RectShown && d.RefLineThere);
    RefLine_->setVisible(d.RectShown && d.RefLineThere);
    SetLineColor(RefLine, d.RefColor);
    SetLineColor(RefLine_, d.RefColor);
    if (d.RectShown && d.TimeShown) {
        SetFontColor(LabelT0, Traces.TraceColor[size_t(d.TimeTrace)]);
        SetFontColor(LabelT1, Traces.TraceColor[size_t(d.TimeTrace)]);
    }
    L_LCR->setVisible(d.LCRShown);
    for (QLabel* label : {LabelS11, LabelReZ0, LabelImZ0}) label->setVisible(d.SmithRenShown);
    LOverload->setVisible(Sweep.OverloadFlag);
    LNoSync->setVisible(Sweep.NoSyncFlag);
    if (LabelDir && Direction1) UpdateDirectionControls();
}

void TFormMain::RedrawDiagrams() {
    if (Core.DebugLevel >= 21) WriteDebugLog("-----------------RedrawingDiagrams");
    // Shown time-domain views follow the data they are computed from.
    UpdateTimeDomainTraces();
    Display.RedrawRequested = false;
    DeriveShownFlags();
    UpdateCalLabel();
    if (Display.LayoutDirty) {
        FormResize();
        Display.LayoutDirty = false;
        Display.RedrawRequested = false;
    }
    ApplyRedrawLook();
    const bool allocated = !Sweep.DataSpaces.empty();
    if (allocated) RenderDiagramFrame();
    // The picture is complete now: the blits only copy it.
    PaintBox1->update();
    Client->update();
    DiagramsRedrawn();
    if (allocated) UpdateMarkerReadouts();
    if (allocated && Display.LCRShown && !SpeedButtonSweep->isChecked()) UpdateLCRReadouts();
}

void TFormMain::RenderDiagramFrame() {
    // A paint the cursor readout asked to skip (its label moved over the diagram) is skipped once.
    if (Display.SkipNextPaint || Display.SkipNextPolarPaint) {
        Display.SkipNextPaint = false;
        Display.SkipNextPolarPaint = false;
        return;
    }
    const QSize size = Client->size();
    if (size.isEmpty()) return;
    const TDiagramBoxes boxes{PaintBox1->geometry(), PaintBox2};
    // The background layers are painted again only when something they show changed.
    std::string key = DiagramBackgroundKey(boxes, DiagramData);
    const QRgb window = palette().color(QPalette::Window).rgb();
    const uint32_t generation = PictureLayer.Visible ? PictureLayer.Generation() : 0;
    key.append(reinterpret_cast<const char*>(&window), sizeof window);
    key.append(reinterpret_cast<const char*>(&generation), sizeof generation);
    if (key != BackgroundKey || BackgroundImage.size() != size) {
        BackgroundImage = QImage(size, QImage::Format_RGB32);
        BackgroundImage.fill(window);
        QPainter painter(&BackgroundImage);
        RenderDiagramBackground(painter, boxes, DiagramData, Layers.get());
        BackgroundKey = key;
    }
    DiagramImage = BackgroundImage.copy();
    QPainter painter(&DiagramImage);
    TPlotOptions options;
    options.OverlayUnzoomed = OverlayUnzoomed->isChecked();
    RenderDiagramForeground(painter, boxes, DiagramData, &Placement, Layers.get(), options);
    painter.end();
    KeyOutTransparentColor(DiagramImage);
}

void TFormMain::PaintBox1Paint() {
    QPainter painter(PaintBox1);
    const QRect box = PaintBox1->geometry();
    if (DiagramImage.size() != Client->size()) {
        painter.fillRect(QRect(QPoint(0, 0), box.size()), QColorOf(Display.DiagramBackColor));
        return;
    }
    // Copied, not blended: see-through pixels of a transparent screen stay see-through.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), DiagramImage, box);
}

void TFormMain::PaintClientFrame(QPaintEvent* event) {
    if (DiagramImage.size() != Client->size()) return;
    QPainter painter(Client);
    QRegion region = event->region();
    if (PaintBox1->isVisible()) region -= PaintBox1->geometry();
    painter.setClipRegion(region);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), DiagramImage);
}

void TFormMain::DrawTraceMarkersXY(int32_t trace) {
    try {
        Placement.DrawTraceMarkersXY(trace);
    } catch (const std::range_error&) {
        // The markers of that trace stay where the fault left them; the others are untouched.
    }
}

void TFormMain::CreateMarkerSymbols() { SetupMarkerSymbol(); }

void TFormMain::RepaintMarkerSymbols() {
    // The symbols take their trace's colour when they are painted: a redraw repaints them.
    Display.RedrawRequested = true;
}

void TFormMain::ShowMarkerStatus(const std::string& text) {
    if (text.empty())
        StatusBar1->clearMessage();
    else
        StatusBar1->showMessage(AnsiSignsToQString(text));
}

// ---- Marker readouts ----------------------------------------------------------------------------

void TFormMain::UpdateMarkerReadouts() {
    if (!CaptionLabels[0]) return;
    const std::array<std::string, 7> columns = MarkerReadoutColumns();
    if (S_menu) {
        for (QAction* item : {S_menu, S_men}) item->setChecked(Traces.MarkerSmith == 0);
        for (QAction* item : {Z_menu, Z_men}) item->setChecked(Traces.MarkerSmith == 1);
        for (QAction* item : {Y_menu, Y_men}) item->setChecked(Traces.MarkerSmith == 2);
    }
    // The caption stands where it was dragged last; the columns follow column 0, 4 pixels apart.
    int left = Traces.MarCapLeft;
    for (size_t t = 0; t < columns.size(); ++t) {
        QLabel* label = CaptionLabels[t];
        label->setText(AnsiSignsToQString(columns[t]).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        SetFontColor(label, t == 0 ? Display.TextColor : Traces.TraceColor[t]);
        QPalette back = label->palette();
        back.setColor(QPalette::Window, QColorOf(Display.DiagramBackColor));
        label->setPalette(back);
        label->setAutoFillBackground(!Traces.MarCapTransparent);
        label->adjustSize();
        // The gap to the next column is the column's own background: the diagram's lines do not
        // show between the columns as strokes under their first line.
        label->resize(label->width() + CaptionColumnGap, label->height());
        label->move(left, Traces.MarCapTop);
        const bool shown = t == 0 || Traces.TraceEnabled[t];
        if (shown) left += label->width();
    }
    RefreshRealtimeLabel();
}

}  // namespace quib
