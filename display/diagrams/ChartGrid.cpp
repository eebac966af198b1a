// display/diagrams/ChartGrid.cpp
#include "display/diagrams/ChartGrid.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "display/diagrams/DiagramGeometry.h"
#include "platform/AnsiText.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

namespace quib {

namespace {

const QString LabelFontFamily = QStringLiteral("Arial Narrow");
constexpr int32_t LabelFontPoints = 8;

void DrawArc(TDiagramCanvas& canvas, const TArcBox& a) { canvas.Arc(a.X1, a.Y1, a.X2, a.Y2, a.X3, a.Y3, a.X4, a.Y4); }

// Label I of one of the three label lists, empty when the list is shorter than the lines.
QString LabelOf(const std::array<std::vector<QString>, 3>& labels, int32_t kind, size_t i) {
    const auto& list = labels[size_t(kind)];
    return i < list.size() ? list[i] : QString();
}

void LabelFont(TDiagramCanvas& canvas, TColor color) {
    canvas.SetFontPoints(LabelFontPoints, LabelFontFamily);
    canvas.SetFontColor(color);
}

// The reference circle and the "0 " label at the left end of the real axis, common to both grids.
void DrawReferenceAndZero(TDiagramCanvas& canvas) {
    const int32_t w = canvas.Width();
    const int32_t c = w / 2;
    if (Display.RefCircleThere) {
        canvas.SetPenColor(Display.RefCircColor);
        const int32_t l = SafeRound(w * Display.RefCircR / 2);
        DrawArc(canvas, CenteredCircle(c, l));
    }
    if (Display.SmithMarkings) canvas.TextOut(0, c - 11, QStringLiteral("0 "));
}

// Both grids of the Smith chart: the impedance grid, or mirrored at the vertical diameter the
// admittance grid.
void DrawSmithGrid(TDiagramCanvas& canvas, bool admittance) {
    const int32_t w = canvas.Width();
    const int32_t c = w / 2;
    const TColor color = admittance ? Display.SmithYGridColor : Display.SmithGridColor;
    LabelFont(canvas, color);
    canvas.SetPen(color, Display.GridLineWidth);
    canvas.SetBrush(Display.DiagramBackColor);
    // A renormalised chart has no ohm or siemens scale: its labels stay normalised.
    const int32_t kind = Display.SmithMarkingType == 0 || Display.SmithRenShown ? 0 : (admittance ? 2 : 1);
    if (admittance) canvas.Circle(0, 0, w, w);

    for (size_t i = 0; i < Display.ReSmithLines.size(); ++i) {
        TArcBox circle;
        if (!ResistanceCircle(Display.ReSmithLines[i], w, admittance, circle)) continue;
        DrawArc(canvas, circle);
        if (Display.SmithMarkings)
            canvas.TextOut((admittance ? circle.X2 : circle.X1) - 4, c - 11, LabelOf(Display.ReSmithLabels, kind, i));
    }
    for (size_t i = 0; i < Display.ImSmithLines.size(); ++i) {
        TReactanceArcs arcs;
        if (!ReactanceArcs(Display.ImSmithLines[i], w, admittance, arcs)) continue;
        DrawArc(canvas, arcs.Upper);
        DrawArc(canvas, arcs.Lower);
        if (!Display.SmithMarkings) continue;
        const QString label = LabelOf(Display.ImSmithLabels, kind, i);
        const QString lower = admittance ? label : QStringLiteral("-") + label;
        const QString upper = admittance ? QStringLiteral("-") + label : label;
        canvas.TextOut(arcs.Px - 6, arcs.YDown - 18, lower);
        canvas.TextOut(arcs.Px - 6, w - arcs.YDown - 3, upper);
    }
    DrawReferenceAndZero(canvas);
}

}  // namespace

void DrawSmithBase(TDiagramCanvas& canvas) {
    const int32_t w = canvas.Width();
    const int32_t c = w / 2;
    canvas.SetPen(Display.SmithGridColor, Display.GridLineWidth);
    canvas.SetBrush(Display.DiagramBackColor);
    canvas.MoveTo(0, c);
    canvas.LineTo(w, c);
    canvas.Circle(0, 0, w, w);
    if (Display.VSWRCirclesOn) {
        canvas.SetPenColor(Display.SmithRGridColor);
        for (double s : Display.VSWRCircles) {
            TArcBox circle;
            if (VSWRCircle(s, w, circle)) DrawArc(canvas, circle);
        }
    }
    if (Display.QCirclesOn) {
        canvas.SetPenColor(Display.SmithcQColor);
        for (double q : Display.QCircles) {
            TArcBox arc;
            if (QArc(q, w, arc)) DrawArc(canvas, arc);
        }
    }
}

void DrawSmithZGrid(TDiagramCanvas& canvas) { DrawSmithGrid(canvas, false); }

void DrawSmithYGrid(TDiagramCanvas& canvas) { DrawSmithGrid(canvas, true); }

void DrawPolarGrid(TDiagramCanvas& canvas) {
    const int32_t w = canvas.Width();
    const int32_t d = w / 2;
    canvas.SetPen(Display.PolarGridColor, Display.GridLineWidth);
    canvas.SetFontColor(Display.PolarGridColor);
    canvas.SetBrush(Display.DiagramBackColor);
    if (Display.PolarRGrid)
        for (int32_t p = 0; p < Display.rDivs; ++p) DrawArc(canvas, PolarRadiusCircle(p, Display.rDivs, w));
    if (Display.RefCircleThere) {
        // The spokes that follow keep this pen, as they always have.
        canvas.SetPenColor(Display.RefCircColor);
        DrawArc(canvas, CenteredCircle(w / 2, SafeRound(w * Display.RefCircR / 2)));
    }
    if (!Display.PolarPhiGrid) return;

    // Labels by the diagram kind follow the last trace with a polar or radar format.
    int32_t mode = Display.PolarPhiMarkings;
    if (mode == 3) {
        mode = 0;
        for (int32_t n = 1; n <= 6; ++n) {
            const int32_t f = Traces.DisplayType[n];
            if (f == 24) mode = 1;
            else if (f == 25 || f == 26) mode = 2;
        }
    }
    for (int32_t p = 0; p < Display.phiDivs; ++p) {
        const QPoint end = PolarSpokeEnd(p, Display.phiDivs, w);
        canvas.MoveTo(d, d);
        canvas.LineTo(end.x(), end.y());
        if (mode != 1 && mode != 2) continue;
        const QString text =
            AnsiToQString(FloatToStr(RoundToSignificant(3, PolarSpokeAngle(p, Display.phiDivs, mode)))) + QChar(0xB0);
        const int32_t tw = canvas.TextWidth(text);
        const int32_t th = canvas.TextHeight(text);
        int32_t x = end.x() - tw / 2;
        int32_t t = end.y() - (th - 5) / 2;
        if (x < 0) x = 0;
        if (t < 0) t = 0;
        if (x + tw >= w) x = w - tw;
        if (t + (th - 5) >= canvas.Height()) t = canvas.Height() - (th - 5);
        canvas.TextOut(x, t - 4, text);
    }
}

void PaintChartGrid(QPainter& painter, const QRect& box) {
    if (box.isEmpty()) return;
    TDiagramCanvas canvas(painter, box);
    if (Display.SmithShown && !IsNoColor(Display.SmithGridColor)) {
        DrawSmithBase(canvas);
        if (Display.ZGridOn) DrawSmithZGrid(canvas);
        if (Display.YGridOn) DrawSmithYGrid(canvas);
    }
    if (Display.PolarShown && !IsNoColor(Display.PolarGridColor)) DrawPolarGrid(canvas);
}

}  // namespace quib
