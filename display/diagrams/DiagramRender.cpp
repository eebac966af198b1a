// display/diagrams/DiagramRender.cpp
#include "display/diagrams/DiagramRender.h"

#include "core/gui/Bitmaps.h"
#include "display/diagrams/ChartGrid.h"
#include "display/diagrams/ChartTraces.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/diagrams/RectGrid.h"
#include "display/diagrams/RectTraces.h"
#include "measure/FrequencyMapping.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <vector>

namespace quib {

QRect ChartBoxFor(const QRect& rect) {
    const int side = std::max(std::min(rect.height(), rect.width()), 1);
    return QRect(rect.left() + (rect.width() - side) / 2, rect.top(), side, side);
}

void PaintDiagramBackground(QPainter& painter, const TDiagramBoxes& boxes) {
    if (IsNoColor(Display.DiagramBackColor)) return;
    const QColor back = QColorOf(Display.DiagramBackColor);
    painter.fillRect(boxes.Rect, back);
    painter.fillRect(boxes.Chart, back);
}

void PaintFrequencyBands(QPainter& painter, const QRect& rect) {
    // A listed sweep has no continuous frequency axis to lay the bands on.
    if (Core.BandList.empty() || Sweep.SweepType == 3 || !Display.showbands || !Display.RectShown || rect.isEmpty())
        return;
    QImage bands(rect.size(), QImage::Format_ARGB32_Premultiplied);
    bands.fill(Qt::transparent);
    const int width = rect.width();
    for (const TFreqBand& band : Core.BandList)
        DrawBand(bands, band, [width](double f) { return FrequencyToPixel(f, width); });
    painter.drawImage(rect.topLeft(), bands);
}

void RenderDiagramBackground(QPainter& painter, const TDiagramBoxes& boxes, TDiagramData& data, TDiagramLayers* layers) {
    PaintDiagramBackground(painter, boxes);
    PaintFrequencyBands(painter, boxes.Rect);
    const bool behind = !layers || layers->PictureBehindGrids();
    if (layers && behind) layers->PaintBackgroundPicture(painter, boxes);
    if (Display.RectShown) PaintRectGrid(painter, boxes.Rect, data);
    if (Display.SmithShown || Display.PolarShown) PaintChartGrid(painter, boxes.Chart);
    if (layers && !behind) layers->PaintBackgroundPicture(painter, boxes);
}

void RenderDiagramForeground(QPainter& painter, const TDiagramBoxes& boxes, TDiagramData& data,
                             TDiagramMarkerHooks* markers, TDiagramLayers* layers, const TPlotOptions& options) {
    if (Display.RectShown) PlotXYTraces(painter, boxes.Rect, data, markers, options);
    if (Display.SmithShown || Display.PolarShown) PlotPolarTraces(painter, boxes.Chart, data, markers, options);
    if (layers) {
        layers->PaintOverTraces(painter, boxes);
        layers->PaintMarkers(painter, boxes);
        layers->PaintLabels(painter, boxes);
    }
}

void RenderDiagrams(QPainter& painter, const TDiagramBoxes& boxes, TDiagramData& data, TDiagramMarkerHooks* markers,
                    TDiagramLayers* layers, const TPlotOptions& options) {
    RenderDiagramBackground(painter, boxes, data, layers);
    RenderDiagramForeground(painter, boxes, data, markers, layers, options);
}

namespace {

// The key's bytes: plain values as they lie in memory, texts and arrays with their length first.
class TKeyWriter {
public:
    template <class T>
    void Put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    void Put(const std::string& text) {
        Put(text.size());
        Bytes += text;
    }
    void Put(const QString& text) { Put(text.toStdString()); }
    template <class T>
    void Put(const std::vector<T>& list) {
        Put(list.size());
        for (const T& item : list) Put(item);
    }
    template <class T, size_t N>
    void Put(const std::array<T, N>& list) {
        for (const T& item : list) Put(item);
    }
    std::string Bytes;
};

}  // namespace

std::string DiagramBackgroundKey(const TDiagramBoxes& boxes, TDiagramData& data) {
    TKeyWriter k;
    const TDisplayState& d = Display;
    k.Put(boxes.Rect.x()), k.Put(boxes.Rect.y()), k.Put(boxes.Rect.width()), k.Put(boxes.Rect.height());
    k.Put(boxes.Chart.x()), k.Put(boxes.Chart.y()), k.Put(boxes.Chart.width()), k.Put(boxes.Chart.height());
    // The grids.
    k.Put(d.yDivs), k.Put(d.xDivs), k.Put(d.LOGxDivs), k.Put(d.VGrid), k.Put(d.HGrid), k.Put(d.FGridMarkings);
    k.Put(d.FREQADAPTEDGRID), k.Put(d.GridColor), k.Put(d.GridLineWidth), k.Put(d.DiagramBackColor);
    k.Put(d.LeftScaleTrace), k.Put(d.RightScaleTrace), k.Put(d.LeftScaleTexts), k.Put(d.RightScaleTexts);
    k.Put(d.ScaleHeaderMode), k.Put(d.ScaleTextColorMode);
    k.Put(d.SmithGridColor), k.Put(d.SmithYGridColor), k.Put(d.SmithRGridColor), k.Put(d.SmithcQColor);
    k.Put(d.ZGridOn), k.Put(d.YGridOn), k.Put(d.VSWRCirclesOn), k.Put(d.QCirclesOn);
    k.Put(d.ReSmithLines), k.Put(d.ImSmithLines), k.Put(d.VSWRCircles), k.Put(d.QCircles);
    for (const auto& labels : d.ReSmithLabels) k.Put(labels);
    for (const auto& labels : d.ImSmithLabels) k.Put(labels);
    k.Put(d.SmithMarkings), k.Put(d.SmithMarkingType), k.Put(d.RefCircleThere), k.Put(d.RefCircR);
    k.Put(d.RefCircColor), k.Put(d.PolarGridColor), k.Put(d.PolarRGrid), k.Put(d.PolarPhiGrid), k.Put(d.rDivs);
    k.Put(d.phiDivs), k.Put(d.PolarPhiMarkings);
    // What is shown, and on which axis.
    k.Put(d.RectShown), k.Put(d.SmithShown), k.Put(d.SmithRenShown), k.Put(d.PolarShown), k.Put(d.RadarShown);
    k.Put(Traces.TraceEnabled), k.Put(Traces.DisplayType), k.Put(Traces.TraceColor);
    k.Put(Traces.YPerDiv), k.Put(Traces.YRefLevel), k.Put(Traces.YRefPos), k.Put(Traces.YMult);
    k.Put(d.DispFStart), k.Put(d.DispFStop), k.Put(d.DispPoints), k.Put(d.ZoomStartIndex);
    k.Put(Sweep.SweepType), k.Put(Sweep.NumPoints), k.Put(Sweep.FStart), k.Put(Sweep.FStop);
    k.Put(Sweep.fScale), k.Put(Sweep.fOffset), k.Put(App.InstrumentType), k.Put(Core.cUnit);
    k.Put(Core.PixelMin), k.Put(Core.PixelMax);
    if (Sweep.SweepType == 3) {
        const TIntegerArray ends = data.ListSegmentEnds();
        k.Put(ends);
        // The labels at a boundary name the frequencies on both sides of it.
        for (int32_t p : ends)
            for (int32_t q : {p, p + 1})
                if (q >= 0 && size_t(q) < Sweep.Frequencies.size()) k.Put(Sweep.Frequencies[size_t(q)]);
    }
    // The frequency bands.
    k.Put(d.showbands), k.Put(d.HiColor), k.Put(d.HiColorS), k.Put(Core.BandList.size());
    for (const TFreqBand& band : Core.BandList) k.Put(band.StartHz), k.Put(band.StopHz), k.Put(band.Flag);
    // The picture.
    const TBackgroundPicture& b = d.BackgroundPicture;
    k.Put(b.FileName), k.Put(b.X), k.Put(b.Y), k.Put(b.Zoom), k.Put(b.XZoom), k.Put(b.Box), k.Put(b.Opacity);
    k.Put(b.Angle), k.Put(b.Pos), k.Put(b.Crop), k.Put(b.Transparent);
    return k.Bytes;
}

}  // namespace quib
