// display/diagrams/MarkerSymbols.cpp
#include "display/diagrams/MarkerSymbols.h"

#include "core/NumberFormat.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/traces/MarkerModel.h"
#include "platform/AnsiText.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <array>
#include <cstdlib>

namespace quib {

namespace {

// The symbol on a canvas whose coordinates are the picture's.
void DrawSymbol(TDiagramCanvas& canvas, QPoint topLeft, const QString& text, TColor color, QSize size) {
    const TDisplayState& d = Display;
    const int w = size.width(), h = size.height();
    canvas.SetPen(color, d.MarkerPenWidth);
    canvas.SetFontColor(color);
    canvas.ClearBrush();
    canvas.SetFontHeight(MarkerFontPixels());
    // Integer division toward zero, so a number wider than the symbol overhangs both sides alike.
    const int x = (d.MarkerSymbolWidth - canvas.TextWidth(text)) / 2;
    canvas.TextOut(topLeft.x() + x, topLeft.y() + d.MarkerTextTop, text);
    const int tipX = topLeft.x() + w / 2;
    const int base = topLeft.y() + h - w;
    const QPoint triangle[] = {{tipX, topLeft.y() + h - 1}, {topLeft.x(), base}, {topLeft.x() + w - 1, base},
                               {tipX, topLeft.y() + h - 1}};
    canvas.Polyline(triangle, 4);
}

// The marker numbers as texts, made once.
const QString& NumberText(int32_t m) {
    static const std::array<QString, 13> texts = [] {
        std::array<QString, 13> t;
        for (int32_t k = 0; k <= 12; ++k) t[size_t(k)] = AnsiToQString(IntToStr(k));
        return t;
    }();
    return texts[size_t(m)];
}

bool Painted(int32_t t, int32_t m) {
    return Traces.MarkerSymbols[t][m].Visible && MarkerSymbolAllowed(t, m);
}

}  // namespace

int32_t MarkerFontPixels() {
    // Points to pixels at the screen's resolution, rounded as the classic MulDiv rounds.
    const int64_t num = int64_t(Display.MarkerFontSize) * Core.ScreenDpi;
    return int32_t((std::llabs(num) + 36) / 72);
}

QSize MarkerSymbolSizeForMetrics() {
    return {Display.MarkerSymbolW, MarkerFontPixels() + Display.MarkerSymbolWidth};
}

void SetupMarkerSymbol() {
    Display.MarkerSymbolH = MarkerSymbolSizeForMetrics().height();
    ResetMarkerSymbols();
}

QSize MarkerSymbolSize() {
    if (Display.MarkerSymbolH <= 0) return MarkerSymbolSizeForMetrics();
    return {Display.MarkerSymbolW, Display.MarkerSymbolH};
}

void DrawMarkerSymbol(QPainter& painter, QPoint topLeft, const QString& text, TColor color, QSize size) {
    TDiagramCanvas canvas(painter, painter.window());
    DrawSymbol(canvas, topLeft, text, color, size);
}

TColor MarkerSymbolColor(int32_t trace) {
    if (Display.MarkerUniColor) return Display.MarkerColor;
    return trace >= 1 && trace <= 6 ? Traces.TraceColor[trace] : clBlack;
}

void PaintMarkerSymbols(QPainter& painter) {
    TDiagramCanvas canvas(painter, painter.window());
    const QSize size = MarkerSymbolSize();
    for (int32_t t = 1; t <= 6; ++t)
        for (int32_t m = 1; m <= MaxMarkers; ++m) {
            const TMarkerSymbol& s = Traces.MarkerSymbols[t][m];
            if (Painted(t, m)) DrawSymbol(canvas, {s.Left, s.Top}, NumberText(m), MarkerSymbolColor(t), size);
        }
    for (int32_t t = 1; t <= 6; ++t)
        for (int32_t m = 1; m <= MaxMarkers; ++m) {
            const TMarkerSymbol& s = Traces.RadarDragSymbols[t][m];
            if (s.Visible) DrawSymbol(canvas, {s.Left, s.Top}, NumberText(m), MarkerSymbolColor(t), size);
        }
}

TMarkerHit MarkerSymbolAt(QPoint p) {
    const QSize size = MarkerSymbolSize();
    for (int32_t t = 6; t >= 1; --t)
        for (int32_t m = MaxMarkers; m >= 1; --m) {
            const TMarkerSymbol& s = Traces.MarkerSymbols[t][m];
            if (Painted(t, m) && QRect(QPoint(s.Left, s.Top), size).contains(p)) return {t, m};
        }
    return {};
}

void TMarkerLayers::PaintMarkers(QPainter& painter, const TDiagramBoxes&) { PaintMarkerSymbols(painter); }

}  // namespace quib
