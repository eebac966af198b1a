// tools/XYGraph.cpp
#include "tools/XYGraph.h"

#include "core/NumberFormat.h"
#include "display/diagrams/PolylineReduction.h"
#include "platform/AnsiText.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

// Pixel coordinates beyond this are held there: the raster engine's fixed-point coordinates end
// not far above it, and a zoomed chart maps its outer points far outside the frame.
constexpr double PixelLimit = 1e7;

// Draws an x/y chart with a QPainter and shows it in a widget that also handles the zoom drag. A
// chart runs from Begin through the axes and then the curves to End, because each axis call builds
// the map that turns values into pixels, and curves without valid maps are skipped. The maps and
// the plot rectangle outlive End, so a later mouse drag can be turned back into axis ranges. Those
// ranges are kept as the zoom and replace the axes' own when the next chart is drawn. The widget
// renders through a callback into an image, which it paints and keeps.
double Clamp(double p) { return std::clamp(p, -PixelLimit, PixelLimit); }

// Grid lines: thin and faint, the axis's colour a quarter over the background. Solid and opaque:
// a dash pattern or a blend costs more to draw than all the curves of a long sweep.
QColor GridColor(const QColor& c, const QColor& back) {
    // Each channel is one part axis colour to three parts background: 0 over 255 gives (0 + 765) /
    // 4 = 191.
    auto mix = [](int a, int b) { return (a + 3 * b) / 4; };
    return QColor(mix(c.red(), back.red()), mix(c.green(), back.green()), mix(c.blue(), back.blue()));
}

}  // namespace

// ---- Ticks -------------------------------------------------------------------------------------

std::vector<double> AxisTicks(double lo, double hi, bool log) {
    std::vector<double> ticks;
    // Written as a negated comparison so that NaN limits, for which every comparison is false, are
    // turned away too.
    if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi)) return ticks;
    if (log) {
        if (!(lo > 0)) return ticks;
        const int first = int(std::floor(std::log10(lo)));
        const int last = int(std::ceil(std::log10(hi)));
        // Bounds the loop below; a wider range gets no ticks at all.
        if (last - first > 400) return ticks;
        // From 1 to 100, first is 0 and last is 2, so the ticks are 1, 2, 5, 10, 20, 50 and 100.
        // From 1 to 1000 only the powers of ten remain.
        const bool fine = last - first <= 2;
        for (int e = first; e <= last; ++e) {
            const double decade = std::pow(10.0, e);
            for (double m : {1.0, 2.0, 5.0}) {
                if (m != 1 && !fine) continue;
                const double v = m * decade;
                // The slack keeps a tick that lies on a limit but misses it by a rounding error.
                if (v >= lo * (1 - 1e-12) && v <= hi * (1 + 1e-12)) ticks.push_back(v);
            }
        }
        return ticks;
    }
    const double raw = (hi - lo) / 6;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    // Example: 0 to 10 gives raw 1.67, magnitude 1 and norm 1.67, so the step is 2 and the ticks
    // are 0, 2, 4, 6, 8 and 10.
    const double step = (norm < 1.5 ? 1 : norm < 3.5 ? 2 : norm < 7.5 ? 5 : 10) * magnitude;
    if (!(step > 0) || !std::isfinite(step)) return ticks;
    // Starts at the first multiple of the step not below lo, with slack for rounding at both ends.
    // Repeated adding can miss zero by a tiny amount, so such a value becomes exactly 0. The size
    // limit also ends the loop where v is so large that adding step no longer changes it.
    for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + step * 1e-9 && ticks.size() < 100; v += step)
        ticks.push_back(std::abs(v) < step * 1e-9 ? 0 : v);
    return ticks;
}

std::string TickText(double value, double step, bool fixed) {
    if (!fixed) return Format("%.3e", {value});
    int decimals = 0;
    // A step of 0.5 has the logarithm -0.3, whose floor is -1, so one decimal; 0.02 gives two, and
    // 20 is held at none. The small addend keeps an exact power such as 0.001 from gaining a
    // decimal when its logarithm comes out slightly low.
    if (step > 0 && std::isfinite(step)) decimals = std::clamp(int(-std::floor(std::log10(step) + 1e-9)), 0, 12);
    return FloatToStrFixed(value, decimals);
}

// ---- The chart ---------------------------------------------------------------------------------

void TXYGraph::Begin(QPainter& painter, QSize size, const QColor& back, const QColor& frameColor,
                     const TXYFrame& frame) {
    P = &painter;
    Size = size;
    FrameColor = frameColor;
    Back = back;
    P->fillRect(QRect(QPoint(0, 0), size), back);
    const int w = size.width(), h = size.height();
    // With the default frame and a box 1000 pixels wide, left is 100 + 20 = 120 and right is 950 -
    // 90 = 860.
    int left = int(w * frame.LeftPercent / 100) + frame.MarginLeft;
    int right = int(w * frame.RightPercent / 100) - frame.MarginRight;
    int top = int(h * frame.TopPercent / 100) + frame.MarginTop;
    int bottom = int(h * frame.BottomPercent / 100) - frame.MarginBottom;
    // A box too small for the margins still gets a frame to draw into.
    if (right - left < 10) right = std::min(w - 1, left + 10);
    if (bottom - top < 10) bottom = std::min(h - 1, top + 10);
    Plot = QRect(QPoint(left, top), QPoint(right, bottom));
    Font = QFont();
    Font.setPixelSize(11);
    P->setFont(Font);
    // Both kinds of map become invalid, so no curve is drawn against an axis of the previous
    // chart. The zoom and the pen width are left alone and carry over to this chart.
    XMap = TMap{};
    YMaps = {};
    Current = TXYSide::Left;
}

void TXYGraph::SetPenWidth(int width) { PenWidth = std::clamp(width, 1, 9); }

// Builds the linear relation that ToPixel and FromPixel share. Zoom ranges are held in axis
// values, like Min and Max, so both go through the same logarithm: 1 to 100 becomes 0 to 2. A
// range with Min above Max is kept as it is and runs the axis backwards.
TXYGraph::TMap TXYGraph::MakeMap(const TXYAxis& axis, const std::optional<std::array<double, 2>>& zoom) {
    TMap m;
    m.Log = axis.Log;
    double lo = zoom ? (*zoom)[0] : axis.Min;
    double hi = zoom ? (*zoom)[1] : axis.Max;
    if (axis.Log) {
        // A logarithmic axis shows positive values only.
        if (!(hi > 0)) hi = 1;
        // Five decades below the top: with hi at 100 the axis starts at 0.001.
        if (!(lo > 0)) lo = hi * 1e-5;
        lo = std::log10(lo);
        hi = std::log10(hi);
    }
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = axis.Log ? -5 : 0;
        hi = axis.Log ? 0 : 1;
    }
    // An empty range would make ToPixel divide by zero. A linear 4 to 4 widens to 2 to 6, 0 to 0
    // to -1 to 1, and a logarithmic axis gains a decade on either side.
    if (lo == hi) {
        const double d = axis.Log ? 1 : (lo != 0 ? std::abs(lo) * 0.5 : 1);
        lo -= d;
        hi += d;
    }
    m.Min = lo;
    m.Max = hi;
    m.Valid = true;
    return m;
}

// Callers pass the pixel of Min as from and that of Max as to; for y these are bottom and top, so
// larger values lie higher. With 0 to 10 mapped to pixels 100 to 300, 2.5 lands on 150. Values
// outside the range are not held back, so the result may lie outside the frame.
double TXYGraph::ToPixel(const TMap& map, double v, double from, double to) {
    if (!map.Valid) return NAN;
    if (map.Log) {
        if (!(v > 0)) return NAN;
        v = std::log10(v);
    }
    const double t = (v - map.Min) / (map.Max - map.Min);
    return from + t * (to - from);
}

// The inverse of ToPixel, returning axis values even on a logarithmic map. The two pixel ends must
// differ.
double TXYGraph::FromPixel(const TMap& map, double p, double from, double to) {
    const double v = map.Min + (p - from) / (to - from) * (map.Max - map.Min);
    return map.Log ? std::pow(10.0, v) : v;
}

double TXYGraph::XToPixel(double x) const { return ToPixel(XMap, x, Plot.left(), Plot.right()); }

double TXYGraph::YToPixel(double y, TXYSide side) const {
    return ToPixel(YMaps[size_t(side)], y, Plot.bottom(), Plot.top());
}

void TXYGraph::DrawNumbersAndGrid(const TMap& map, const TXYAxis& axis, bool horizontal, TXYSide side) {
    // AxisTicks needs ascending limits in axis values, so a reversed range is sorted and
    // logarithms are raised back first.
    const double lo = std::min(map.Min, map.Max), hi = std::max(map.Min, map.Max);
    const double loValue = map.Log ? std::pow(10.0, lo) : lo, hiValue = map.Log ? std::pow(10.0, hi) : hi;
    const std::vector<double> ticks = AxisTicks(loValue, hiValue, map.Log);
    const double step = ticks.size() >= 2 ? std::abs(ticks[1] - ticks[0]) : std::abs(hiValue - loValue);
    const QFontMetrics metrics(Font);
    P->setFont(Font);
    for (double v : ticks) {
        const double pixel = horizontal ? ToPixel(map, v, Plot.left(), Plot.right())
                                        : ToPixel(map, v, Plot.bottom(), Plot.top());
        if (!std::isfinite(pixel)) continue;
        const int p = int(std::lround(pixel));
        if (axis.Grid) {
            P->setPen(QPen(GridColor(axis.Color, Back), 1));
            if (horizontal)
                P->drawLine(p, Plot.top(), p, Plot.bottom());
            else
                P->drawLine(Plot.left(), p, Plot.right(), p);
        }
        P->setPen(QPen(axis.Color, 1));
        // Logarithmic ticks are unevenly spaced, so each value stands in for its own step: 0.05
        // gets two decimals and 20 none.
        const QString text = AnsiToQString(TickText(v, map.Log ? v : step, axis.FixedNumbers));
        const int tw = metrics.horizontalAdvance(text), th = metrics.height();
        if (horizontal) {
            P->drawLine(p, Plot.bottom(), p, Plot.bottom() + 4);
            P->drawText(p - tw / 2, Plot.bottom() + 6 + metrics.ascent(), text);
        } else if (side == TXYSide::Left) {
            P->drawLine(Plot.left() - 4, p, Plot.left(), p);
            P->drawText(Plot.left() - 6 - tw, p - th / 2 + metrics.ascent(), text);
        } else {
            P->drawLine(Plot.right(), p, Plot.right() + 4, p);
            P->drawText(Plot.right() + 6, p - th / 2 + metrics.ascent(), text);
        }
    }
}

void TXYGraph::DrawXAxis(const TXYAxis& axis) {
    if (!P) return;
    XMap = MakeMap(axis, ZoomX);
    DrawNumbersAndGrid(XMap, axis, true, TXYSide::Left);
    const QFontMetrics metrics(Font);
    P->setPen(axis.Color);
    const QString caption = AnsiToQString(axis.Caption);
    P->drawText(QRect(Plot.left(), Plot.bottom() + 8 + metrics.height(), Plot.width(), metrics.height() + 4),
                Qt::AlignHCenter | Qt::AlignTop, caption);
}

void TXYGraph::DrawYAxis(const TXYAxis& axis, TXYSide side) {
    if (!P) return;
    TMap& map = YMaps[size_t(side)];
    map = MakeMap(axis, ZoomY[size_t(side)]);
    // Curves that follow use this side until another y axis is drawn or selected.
    Current = side;
    DrawNumbersAndGrid(map, axis, false, side);
    // The caption runs upwards beside the numbers.
    const QFontMetrics metrics(Font);
    const QString caption = AnsiToQString(axis.Caption);
    // Room is reserved for a fixed sample text rather than the real numbers, so the caption does
    // not shift as the tick texts change.
    const int numbers = 6 + metrics.horizontalAdvance(QStringLiteral("-8.888E-888"));
    P->save();
    P->setPen(axis.Color);
    const int x = side == TXYSide::Left ? std::max(metrics.height(), Plot.left() - numbers - 4)
                                        : std::min(Size.width() - 4, Plot.right() + numbers + metrics.height());
    P->translate(x, Plot.center().y());
    // After the turn the local x direction runs up the screen, so the text rectangle takes the
    // plot's height as its width, centred on the translated origin.
    P->rotate(-90);
    P->drawText(QRect(-Plot.height() / 2, -metrics.height(), Plot.height(), metrics.height()),
                Qt::AlignHCenter | Qt::AlignBottom, caption);
    P->restore();
}

// Maps each point to pixels, collects unbroken stretches and draws each as one polyline, with
// circles placed as the points come by. The painter's pen, brush and clipping are restored at the
// end.
template <class T>
void TXYGraph::DrawCurveOf(const T* x, const T* y, size_t n, const QColor& color, bool lines, bool symbols) {
    if (!P || n == 0 || !XMap.Valid || !YMaps[size_t(Current)].Valid) return;
    const TMap& ym = YMaps[size_t(Current)];
    P->save();
    // One pixel is added at the right and bottom so that lines along those edges are not cut off.
    P->setClipRect(Plot.adjusted(0, 0, 1, 1));
    QPen pen(color, PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (PenWidth == 1) pen.setCosmetic(true);
    P->setPen(pen);
    P->setBrush(Qt::NoBrush);
    const double x0 = Plot.left(), x1 = Plot.right(), y0 = Plot.bottom(), y1 = Plot.top();
    // A long sweep puts thousands of points on one pixel column: a thin line is collected as
    // pixel points and each run within a column or row reduced to its ends and extremes, which
    // lights the very same pixels; a wider line is drawn through every point.
    static thread_local std::vector<QPointF> run;
    static thread_local std::vector<QPoint> pixels;
    run.clear();
    pixels.clear();
    const bool thin = PenWidth == 1;
    // A stretch of one point has no line to draw; it is visible only when symbols are on.
    auto flush = [&] {
        if (thin) {
            ReduceChartRuns(pixels);
            if (pixels.size() >= 2) P->drawPolyline(pixels.data(), int(pixels.size()));
            pixels.clear();
        } else {
            if (run.size() >= 2) P->drawPolyline(run.data(), int(run.size()));
            run.clear();
        }
    };
    for (size_t i = 0; i < n; ++i) {
        const double px = ToPixel(XMap, double(x[i]), x0, x1);
        const double py = ToPixel(ym, double(y[i]), y0, y1);
        // The line ends here and a new one starts at the next point that can be shown; this point
        // gets no circle either.
        if (!std::isfinite(px) || !std::isfinite(py)) {
            flush();
            continue;
        }
        // Holding the values first also keeps the rounded pixels within the range of int.
        const QPointF point(Clamp(px), Clamp(py));
        if (lines) {
            if (thin)
                pixels.emplace_back(int(std::lround(point.x())), int(std::lround(point.y())));
            else
                run.push_back(point);
        }
        if (symbols) P->drawEllipse(point, 3.5, 3.5);
    }
    flush();
    P->restore();
}

void TXYGraph::DrawCurve(const float* x, const float* y, size_t n, const QColor& color, bool lines, bool symbols) {
    DrawCurveOf(x, y, n, color, lines, symbols);
}

void TXYGraph::DrawCurve(const double* x, const double* y, size_t n, const QColor& color, bool lines, bool symbols) {
    DrawCurveOf(x, y, n, color, lines, symbols);
}

void TXYGraph::DrawTitle(const std::string& title, const QColor& color) {
    if (!P) return;
    QFont bold = Font;
    bold.setBold(true);
    bold.setPixelSize(13);
    P->setFont(bold);
    P->setPen(color);
    const QFontMetrics metrics(bold);
    const int top = std::max(0, Plot.top() - metrics.height() - 6);
    P->drawText(QRect(Plot.left(), top, Plot.width(), metrics.height() + 2), Qt::AlignHCenter | Qt::AlignTop,
                AnsiToQString(title));
    P->setFont(Font);
}

// Lets go of the painter, so drawing calls before the next Begin do nothing. Plot and the maps
// stay for XToPixel, YToPixel, VisibleX and ZoomTo.
void TXYGraph::End() {
    if (!P) return;
    P->setPen(QPen(FrameColor, 1));
    P->setBrush(Qt::NoBrush);
    P->drawRect(Plot);
    P = nullptr;
}

bool TXYGraph::ZoomTo(QPoint from, QPoint to) {
    // The corners may come in any order, and the part of a drag outside the frame is cut away
    // before the size is tested.
    const QRect r = QRect(from, to).normalized().intersected(Plot);
    if (r.width() < 3 || r.height() < 3 || !XMap.Valid) return false;
    const double x0 = Plot.left(), x1 = Plot.right(), y0 = Plot.bottom(), y1 = Plot.top();
    // The maps already include the current zoom, so zooming again narrows the visible range
    // further.
    ZoomX = std::array<double, 2>{FromPixel(XMap, r.left(), x0, x1), FromPixel(XMap, r.right(), x0, x1)};
    // The rectangle's bottom gives the lower end, as on the axis. A side without an axis in the
    // last chart keeps its zoom entry unchanged.
    for (size_t s = 0; s < 2; ++s)
        if (YMaps[s].Valid)
            ZoomY[s] = std::array<double, 2>{FromPixel(YMaps[s], r.bottom(), y0, y1), FromPixel(YMaps[s], r.top(), y0, y1)};
    return true;
}

// A zoom is already in axis values, while a logarithmic map holds exponents that must be raised
// back.
std::array<double, 2> TXYGraph::VisibleX() const {
    if (ZoomX) return *ZoomX;
    if (!XMap.Log) return {XMap.Min, XMap.Max};
    return {std::pow(10.0, XMap.Min), std::pow(10.0, XMap.Max)};
}

// The maps still hold the zoomed ranges until the axes are drawn again, so the caller has to cause
// a redraw.
void TXYGraph::Unzoom() {
    ZoomX.reset();
    ZoomY = {};
}

// ---- The surface -------------------------------------------------------------------------------

TXYGraphBox::TXYGraphBox(QWidget* parent) : QWidget(parent) {
    // Tells Qt not to clear the background first; paintEvent covers the whole widget with its
    // image.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage TXYGraphBox::Render(QSize size) const {
    // At least one pixel each way, since a painter cannot work on an empty image. OnDraw receives
    // this adjusted size.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (OnDraw) OnDraw(painter, image.size());
    return image;
}

QImage TXYGraphBox::Picture() {
    if (Last.isNull()) Last = Render(size());
    return Last;
}

// The chart is rendered anew on each paint, including those during a drag. The dotted rectangle
// goes onto the widget and not into Last, so Picture returns the chart without it.
void TXYGraphBox::paintEvent(QPaintEvent*) {
    Last = Render(size());
    QPainter painter(this);
    painter.drawImage(0, 0, Last);
    if (DragFrom) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(*DragFrom, DragTo).normalized());
    }
}

void TXYGraphBox::mousePressEvent(QMouseEvent* event) {
    // A right press while the left button is down does nothing, so a drag in progress goes on
    // undisturbed.
    if (event->button() == Qt::RightButton && !(event->buttons() & Qt::LeftButton)) {
        if (OnContextMenu) OnContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton && ZoomEnabled) {
        DragFrom = event->position().toPoint();
        DragTo = *DragFrom;
    }
}

void TXYGraphBox::mouseMoveEvent(QMouseEvent* event) {
    if (!DragFrom) return;
    DragTo = event->position().toPoint();
    update();
}

void TXYGraphBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !DragFrom) return;
    const QPoint from = *DragFrom;
    // Cleared before the callback, so a repaint started from within OnZoom no longer shows the
    // rectangle.
    DragFrom.reset();
    if (OnZoom) OnZoom(from, event->position().toPoint());
    // Needed even when the callback changes no range, to remove the rectangle from the screen.
    update();
}

}  // namespace quib
