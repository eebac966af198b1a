// display/diagrams/RectGrid.cpp
#include "display/diagrams/RectGrid.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "display/diagrams/DiagramGeometry.h"
#include "display/diagrams/DisplayFlags.h"
#include "measure/FrequencyMapping.h"
#include "platform/AnsiText.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <cmath>

namespace quib {

namespace {

// Font cell height of the grid's texts, in pixels.
constexpr int32_t GridFontHeight = 12;

// A trace whose scale texts may stand at one side: shown and drawn on this diagram.
bool ScaleShown(int32_t trace) {
    return trace >= 1 && trace <= 6 && Traces.TraceEnabled[trace] && IsRectFormat(Traces.DisplayType[trace]);
}

QString Text(const std::string& ansi) { return AnsiToQString(ansi); }

// The texts of one side at one height: left at x 2, right ending 3 pixels from the right edge.
void ScaleTextAt(TDiagramCanvas& canvas, bool right, const std::string& text, int32_t y) {
    const QString t = Text(text);
    const int32_t x = right ? canvas.Width() - canvas.TextWidth(t) - 3 : 2;
    canvas.TextOut(x, y, t);
}

}  // namespace

void DrawRectGridFrame(int32_t /*xDivs*/, int32_t yDivs, TDiagramCanvas& canvas) {
    const int32_t w = canvas.Width();
    const int32_t h = canvas.Height();
    canvas.SetPen(Display.GridColor, Display.GridLineWidth);
    canvas.SetFontColor(Display.GridColor);
    canvas.SetFontHeight(GridFontHeight);
    const QPoint frame[] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}};
    canvas.Polyline(frame, 5);
    canvas.ClearBrush();
    if (!Display.HGrid) return;

    const bool leftShown = ScaleShown(Display.LeftScaleTrace);
    const bool rightShown = ScaleShown(Display.RightScaleTrace);
    const auto& left = Display.LeftScaleTexts;
    const auto& right = Display.RightScaleTexts;
    const TColor leftColor = Display.ScaleTextColorMode == 1 && leftShown ? Traces.TraceColor[Display.LeftScaleTrace]
                                                                          : Display.GridColor;
    const TColor rightColor = Display.ScaleTextColorMode == 1 && rightShown
                                  ? Traces.TraceColor[Display.RightScaleTrace]
                                  : Display.GridColor;
    // Texts only where a side is shown and has a text for that line.
    auto texts = [&](size_t i, int32_t y) {
        if (leftShown && i < left.size()) {
            canvas.SetFontColor(leftColor);
            ScaleTextAt(canvas, false, left[i], y);
        }
        if (rightShown && i < right.size()) {
            canvas.SetFontColor(rightColor);
            ScaleTextAt(canvas, true, right[i], y);
        }
    };
    const int32_t th = canvas.TextHeight(QStringLiteral("T"));
    for (int32_t i = 1; i <= yDivs - 1; ++i) {
        const int32_t y = HorizontalGridLineY(i, h, yDivs);
        canvas.MoveTo(0, y);
        canvas.LineTo(w - 1, y);
        texts(size_t(i), y - th);
    }
    if (yDivs >= 0) texts(size_t(yDivs), h - th - 1);

    if (Display.ScaleHeaderMode == 1 || Display.ScaleHeaderMode == 2) {
        auto heading = [&](bool rightSide, int32_t trace, const std::vector<std::string>& list, TColor color) {
            std::string text;
            if (Display.ScaleHeaderMode == 1) text = "Trace" + IntToStr(trace);
            else if (!list.empty()) text = list[0];
            else return;
            canvas.SetFontColor(color);
            ScaleTextAt(canvas, rightSide, text, 1);
        };
        if (leftShown) heading(false, Display.LeftScaleTrace, left, leftColor);
        if (rightShown) heading(true, Display.RightScaleTrace, right, rightColor);
    }
    canvas.SetFontColor(Display.GridColor);
}

void DrawLinearFreqGrid(int32_t xDivs, TDiagramCanvas& canvas) {
    const int32_t w = canvas.Width();
    const int32_t h = canvas.Height();
    canvas.SetFontColor(Display.GridColor);
    canvas.ClearBrush();
    canvas.SetFontHeight(GridFontHeight);
    const int32_t th = canvas.TextHeight(QStringLiteral("T"));
    if (!Display.FREQADAPTEDGRID) {
        for (int32_t c = 1; c <= xDivs - 1; ++c) {
            const int32_t x = FixedGridLineX(c, w, xDivs);
            canvas.MoveTo(x, 0);
            canvas.LineTo(x, h - 1);
            if (Display.FGridMarkings) {
                const double f = Display.DispFStart + (Display.DispFStop - Display.DispFStart) / xDivs * c;
                canvas.TextOut(x, h - th - 2, Text(FreqToStr(f)));
            }
        }
        return;
    }
    const double f0 = FractionToFrequency(0);
    const double f1 = FractionToFrequency(1);
    const double step = AdaptedGridStep(f0, f1);
    if (step == 0) return;
    Display.AdaptedGridStep = step;
    for (double v : AdaptedGridFrequencies(f0, f1, step)) {
        const int32_t x = FrequencyToPixel(v, w);
        if (x <= 0) continue;
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, h - 1);
        if (Display.FGridMarkings) canvas.TextOut(x, h - th - 2, Text(FreqToStrShort(v)));
    }
}

void DrawLinearGrid(int32_t xDivs, int32_t yDivs, TDiagramCanvas& canvas) {
    canvas.SetPen(Display.GridColor, Display.GridLineWidth);
    canvas.SetBrush(Display.DiagramBackColor);
    if (Display.VGrid) DrawLinearFreqGrid(xDivs, canvas);
    DrawRectGridFrame(xDivs, yDivs, canvas);
}

void DrawLogGrid(int32_t logXDivs, int32_t yDivs, TDiagramCanvas& canvas) {
    if (logXDivs == 1) return;
    const int32_t h = canvas.Height();
    canvas.SetPen(Display.GridColor, Display.GridLineWidth);
    canvas.SetFontColor(Display.GridColor);
    canvas.ClearBrush();
    canvas.SetFontHeight(GridFontHeight);
    const int32_t th = canvas.TextHeight(QStringLiteral("T"));
    if (Display.VGrid) {
        for (const TLogGridLine& line :
             LogGridLines(Display.DispFStart, Display.DispFStop, canvas.Width(), logXDivs)) {
            canvas.MoveTo(line.X, 0);
            canvas.LineTo(line.X, h - 1);
            if (line.Decade && Display.FGridMarkings)
                canvas.TextOut(line.X + 1, h - th - 2, Text(FreqToStr(std::pow(10.0, line.Exponent))));
        }
    }
    DrawRectGridFrame(0, yDivs, canvas);
}

void DrawListGrid(int32_t xDivs, int32_t yDivs, TDiagramCanvas& canvas, const TIntegerArray& segmentEnds) {
    const int32_t h = canvas.Height();
    canvas.SetPen(Display.GridColor, Display.GridLineWidth);
    canvas.SetBrush(Display.DiagramBackColor);
    DrawRectGridFrame(xDivs, yDivs, canvas);
    canvas.ClearBrush();
    canvas.SetFontColor(Display.GridColor);
    canvas.SetFontHeight(GridFontHeight);
    if (!Display.VGrid) return;
    const int32_t th = canvas.TextHeight(QStringLiteral("T"));
    const TFloatArray& f = Sweep.Frequencies;
    for (int32_t p : segmentEnds) {
        const int32_t x = ListGridLineX(p, canvas.Width(), Sweep.NumPoints);
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, h - 1);
        if (!Display.FGridMarkings) continue;
        // A boundary without its two frequencies (a list being rebuilt) keeps its line only.
        if (p >= 0 && size_t(p) < f.size()) {
            const QString before = Text(FreqToStr(f[p]));
            canvas.TextOut(x - 1 - canvas.TextWidth(before), h - 2 * th - 2, before);
        }
        if (p >= -1 && size_t(p) + 1 < f.size()) canvas.TextOut(x + 1, h - th - 2, Text(FreqToStr(f[p + 1])));
    }
}

void PaintRectGrid(QPainter& painter, const QRect& box, TDiagramData& data) {
    if (!Display.RectShown || IsNoColor(Display.GridColor) || box.isEmpty()) return;
    TDiagramCanvas canvas(painter, box);
    switch (Sweep.SweepType) {
    case 1:
        DrawLinearGrid(Display.xDivs, Display.yDivs, canvas);
        break;
    case 2:
        DrawLogGrid(Display.LOGxDivs, Display.yDivs, canvas);
        break;
    case 3:
        DrawListGrid(Display.xDivs, Display.yDivs, canvas, data.ListSegmentEnds());
        break;
    default:
        break;
    }
}

}  // namespace quib
