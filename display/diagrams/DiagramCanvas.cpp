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

TDiagramCanvas::TDiagramCanvas(QPainter& painter, const QRect& box)
    : P(painter), BoxWidth(box.width()), BoxHeight(box.height()) {
    P.save();
    P.translate(box.topLeft());
    P.setClipRect(QRect(0, 0, BoxWidth, BoxHeight));
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setBrush(Qt::NoBrush);
    QPaintDevice* device = P.device();
    const QTransform t = P.deviceTransform();
    if (device && device->devType() == QInternal::Image && t.type() <= QTransform::TxTranslate &&
        P.opacity() == 1 && P.compositionMode() == QPainter::CompositionMode_SourceOver) {
        QImage* image = static_cast<QImage*>(device);
        const QImage::Format f = image->format();
        if ((f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied) &&
            image->devicePixelRatio() == 1) {
            Image = image;
            Origin = QPoint(int(std::lround(t.dx())), int(std::lround(t.dy())));
            DirectClip = QRect(Origin, QSize(BoxWidth, BoxHeight)).intersected(image->rect());
        }
    }
    SetPen(clBlack, 1);
    SetFontHeight(12);
}

TDiagramCanvas::~TDiagramCanvas() { P.restore(); }

void TDiagramCanvas::SetPen(TColor color, int32_t width) {
    PenWidth = std::clamp(width, 1, 99);
    if (PenWidth == 1) {
        Pen = QPen(QColorOf(color), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        Pen.setCosmetic(true);
        DirectColor = 0xFF000000u | (Pen.color().rgb() & 0xFFFFFFu);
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
    if (Image && PenWidth == 1) {
        DirectPolyline(points, count);
    } else if (count == 1) {
        P.drawPoint(points[0]);
    } else {
        P.drawPolyline(points, count);
    }
    Current = points[count - 1];
}

void TDiagramCanvas::DirectLine(QPoint a, QPoint b) {
    int x0 = a.x() + Origin.x(), y0 = a.y() + Origin.y();
    const int x1 = b.x() + Origin.x(), y1 = b.y() + Origin.y();
    const int left = DirectClip.left(), right = DirectClip.right();
    const int top = DirectClip.top(), bottom = DirectClip.bottom();
    auto inside = [&](int x, int y) { return x >= left && x <= right && y >= top && y <= bottom; };
    if (!inside(x0, y0) || !inside(x1, y1)) {
        // Both ends beyond the same edge: nothing of it shows.
        if ((x0 < left && x1 < left) || (x0 > right && x1 > right) || (y0 < top && y1 < top) ||
            (y0 > bottom && y1 > bottom))
            return;
        // A line that crosses the box edge is rare (a trace leaving the scale): the painter clips it.
        P.drawLine(a, b);
        return;
    }
    uchar* const bits = Bits;
    const qsizetype stride = Stride;
    const uint32_t color = DirectColor;
    auto plot = [=](int x, int y) { reinterpret_cast<uint32_t*>(bits + y * stride)[x] = color; };
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        plot(x0, y0);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void TDiagramCanvas::DirectPolyline(const QPoint* points, int count) {
    Bits = Image->bits();
    Stride = Image->bytesPerLine();
    if (count == 1) {
        const QPoint p = points[0] + Origin;
        if (DirectClip.contains(p)) reinterpret_cast<uint32_t*>(Bits + p.y() * Stride)[p.x()] = DirectColor;
        return;
    }
    for (int i = 0; i + 1 < count; ++i) DirectLine(points[i], points[i + 1]);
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
