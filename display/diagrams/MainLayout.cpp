// display/diagrams/MainLayout.cpp
#include "display/diagrams/MainLayout.h"

#include "core/Rounding.h"
#include "display/diagrams/DiagramRender.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace quib {

namespace {

int Widest(const std::array<int, 7>& widths) { return *std::max_element(widths.begin() + 1, widths.end()); }

// The row of a level Divisions above the diagram's bottom edge.
int RowAbove(const QRect& box, double divisions) {
    const int yDivs = Display.yDivs;
    if (yDivs == 0) return box.top() + box.height();
    return box.top() + box.height() - SafeRound(double(box.height()) / yDivs * divisions);
}

// Reference labels share the column right of the diagram: two traces with the same reference
// level would write one label over the other. Each label keeps its place unless the one above it
// reaches into it; then it stands directly below that one. Labels that would reach the sweep
// buttons under the column go up as far as needed, those above them too.
void StackReferenceLabels(const TMainLayoutInput& in, int bottom, std::array<QPoint, 7>& labels) {
    std::vector<size_t> shown;
    for (size_t n = 1; n <= 6; ++n)
        if (in.RefLabelHeights[n] > 0) shown.push_back(n);
    std::stable_sort(shown.begin(), shown.end(), [&](size_t a, size_t b) { return labels[a].y() < labels[b].y(); });
    int below = std::numeric_limits<int>::min();
    for (size_t n : shown) {
        if (labels[n].y() < below) labels[n].setY(below);
        below = labels[n].y() + in.RefLabelHeights[n];
    }
    for (auto n = shown.rbegin(); n != shown.rend(); ++n) {
        if (labels[*n].y() + in.RefLabelHeights[*n] > bottom) labels[*n].setY(bottom - in.RefLabelHeights[*n]);
        bottom = labels[*n].y();
    }
}

int LeftMarginFor(const TMainLayoutInput& in) { return std::max(Widest(in.DivLabelWidths) + 2, in.IndicatorRight + 2); }

}  // namespace

TMainLayout LayoutMainWindow(const TMainLayoutInput& in) {
    TMainLayout out;
    out.RightMargin = Widest(in.RefLabelWidths);
    out.LeftMargin = LeftMarginFor(in);

    out.SpeedButtonSweep = QPoint(in.ClientWidth - in.SweepButtonWidth - 2, in.ClientHeight - in.SweepButtonHeight);
    out.SpeedButtonCont = QPoint(out.SpeedButtonSweep.x(), in.ClientHeight - 2 * in.ContButtonHeight - 2);

    const int top = Display.DiagramTop;
    // A window too small for a diagram still gets one a pixel high (and wide), never a negative one.
    const int height = std::max(out.SpeedButtonCont.y() - top - 2 * in.FrequencyLabelHeight - 2, 1);
    const int width = std::max(in.ClientWidth - out.RightMargin - out.LeftMargin - 2, 1);
    out.PaintBox1 = QRect(out.LeftMargin, top, width, height);
    out.PaintBox2 = ChartBoxFor(out.PaintBox1);
    out.XPixelsPerPoint = double(width) / std::max(Sweep.NumPoints - 1, 1);
    out.PlotHeight = height;
    out.PolarPixelSpan = out.PaintBox2.width() - 1;
    out.FrequencyLabelsTop = top + height + 2;

    const int bottom = in.ClientHeight - in.SweepButtonHeight;
    for (int k = 0; k < 6; ++k) out.IndicatorTops[size_t(k)] = bottom - (7 - k) * in.IndicatorHeight;

    for (int n = 1; n <= 6; ++n) {
        const int left = std::min(out.PaintBox1.left() + width, in.ClientWidth - in.RefLabelWidths[size_t(n)] - 8);
        // The first line of the label (its "<Ref" line) centred on the reference level.
        const int refTop = RowAbove(out.PaintBox1, Traces.YRefPos[size_t(n)]) - in.LabelFontHeight / 2 - 2;
        out.RefLabels[size_t(n)] = QPoint(left, refTop);
        out.DivLabelTops[size_t(n)] = top + 30 * (n - 1);
    }
    StackReferenceLabels(in, out.SpeedButtonCont.y(), out.RefLabels);
    for (size_t k = 0; k < 2; ++k) out.RefLineTops[k] = RowAbove(out.PaintBox1, Display.YRefLine[k]);
    return out;
}

int32_t PixelMaxForWindow(int width, int height) { return std::max(width, height) + 100; }

bool GateMarkerColumn(double time, int width, int& column) {
    const double span = Display.TStop - Display.TStart;
    if (span == 0) return false;
    const double x = std::min(double(width), std::max(0.0, (time - Display.TStart) / span * width));
    if (!std::isfinite(x)) return false;
    column = SafeRound(x);
    return true;
}

bool GateMarkerShown(double time) {
    return Display.GatedShown && Display.TimeShown && time >= Display.TStart && time <= Display.TStop;
}

int FormWidthForDiagram(int w, const TMainLayoutInput& in) { return Widest(in.RefLabelWidths) + w + LeftMarginFor(in) + 2; }

int FormHeightForDiagram(int h, const TMainLayoutInput& in, int statusBarHeight) {
    return h + 2 * in.ContButtonHeight + statusBarHeight + Display.DiagramTop + 4 + 2 * in.FrequencyLabelHeight;
}

}  // namespace quib
