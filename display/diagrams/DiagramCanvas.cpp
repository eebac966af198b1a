// display/diagrams/DiagramCanvas.cpp
#include "display/diagrams/DiagramCanvas.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace quib {

QColor QColorOf(TColor color) {
    // The only system colour the settings use is the face colour; any other resolves to black,
    // as an unknown system colour did.
    if (color >> 24 == 0xFF) return color == clBtnFace ? QColor(240, 240, 240) : QColor(Qt::black);
    if (color >> 24 != 0) return QColor(Qt::black);
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor FadeColor(TColor color, TColor back, int32_t percent) {
    const QColor c = QColorOf(color);
    const QColor b = QColorOf(back);
    const int32_t p = std::clamp(percent, 0, 100);
    auto mix = [p](int fore, int backChannel) { return TColor((backChannel * (100 - p) + fore * p) / 100); };
    return mix(c.red(), b.red()) | mix(c.green(), b.green()) << 8 | mix(c.blue(), b.blue()) << 16;
}

TDiagramCanvas::TDiagramCanvas(QPainter& painter, const QRect& box)
    : P(painter), BoxWidth(box.width()), BoxHeight(box.height()) {
    P.save();
    P.translate(box.topLeft());
    P.setClipRect(QRect(0, 0, BoxWidth, BoxHeight));
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setBrush(Qt::NoBrush);
    SetPen(clBlack, 1);
    SetFontHeight(12);
}

TDiagramCanvas::~TDiagramCanvas() { P.restore(); }

void TDiagramCanvas::SetPen(TColor color, int32_t width) {
    PenWidth = std::clamp(width, 1, 99);
    if (PenWidth == 1) {
        Pen = QPen(QColorOf(color), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        Pen.setCosmetic(true);
    } else {
        Pen = QPen(QColorOf(color), PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }
    P.setPen(Pen);
}

void TDiagramCanvas::SetBrush(TColor color) {
    SolidBrush = true;
    BrushColor = QColorOf(color);
}

void TDiagramCanvas::ClearBrush() { SolidBrush = false; }

// Looking a font up is slow; the diagrams use a handful, so each is made once.
static const QFont& CachedFont(int32_t size, bool pixels, const QString& family) {
    static std::map<std::tuple<int32_t, bool, QString>, QFont> cache;
    const auto key = std::make_tuple(size, pixels, family);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    QFont font;
    if (!family.isEmpty()) font.setFamily(family);
    if (pixels) {
        // The largest pixel size whose line height fits the cell height.
        int px = std::max(1, size);
        font.setPixelSize(px);
        while (px > 1 && QFontMetrics(font).height() > size) font.setPixelSize(--px);
    } else {
        font.setPointSize(std::max(1, size));
    }
    return cache.emplace(key, font).first->second;
}

void TDiagramCanvas::SetFontHeight(int32_t pixels, const QString& family) {
    P.setFont(CachedFont(pixels, true, family));
}

void TDiagramCanvas::SetFontPoints(int32_t points, const QString& family) {
    P.setFont(CachedFont(points, false, family));
}

void TDiagramCanvas::LineTo(int x, int y) {
    P.drawLine(Current, QPoint(x, y));
    Current = QPoint(x, y);
}

void TDiagramCanvas::Polyline(const QPoint* points, int count) {
    if (count <= 0) return;
    if (count == 1) {
        P.drawPoint(points[0]);
    } else {
        P.drawPolyline(points, count);
    }
    Current = points[count - 1];
}

// Angle of the ray from the centre through a point, in degrees counter-clockwise from the
// positive x axis, with the screen's y axis pointing down.
static double RayAngle(double cx, double cy, int x, int y) {
    return std::atan2(-(y - cy), x - cx) * 180 / M_PI;
}

void TDiagramCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // The box excludes its right and bottom edge: the outline runs through x1 .. x2 - 1.
    const QRectF r(x1, y1, std::max(0, x2 - x1 - 1), std::max(0, y2 - y1 - 1));
    if (x3 == x4 && y3 == y4) {
        P.drawEllipse(r);
        return;
    }
    const double cx = (x1 + x2 - 1) / 2.0;
    const double cy = (y1 + y2 - 1) / 2.0;
    const double start = RayAngle(cx, cy, x3, y3);
    double span = RayAngle(cx, cy, x4, y4) - start;
    while (span <= 0) span += 360;
    P.drawArc(r, int(std::lround(start * 16)), int(std::lround(span * 16)));
}

void TDiagramCanvas::TextOut(int x, int y, const QString& text) {
    const QFontMetrics fm = P.fontMetrics();
    if (SolidBrush) {
        P.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), BrushColor);
    }
    P.setPen(FontColor);
    P.drawText(QPoint(x, y + fm.ascent()), text);
    P.setPen(Pen);
}

int TDiagramCanvas::TextWidth(const QString& text) const { return P.fontMetrics().horizontalAdvance(text); }

int TDiagramCanvas::TextHeight(const QString&) const { return P.fontMetrics().height(); }

}  // namespace quib
