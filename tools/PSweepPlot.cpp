// tools/PSweepPlot.cpp
#include "tools/PSweepPlot.h"

#include "core/NumberFormat.h"
#include "platform/AnsiText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quib {

namespace {

constexpr int LeftMargin = 64, RightMarginComplex = 64, RightMargin = 16, TopMargin = 22, BottomMargin = 40;
const QColor ButtonFace(240, 240, 240);

// About six ticks at 1, 2 or 5 times a power of ten.
double TickStep(double span) {
    if (!(span > 0) || !std::isfinite(span)) return 1;
    const double raw = span / 6;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    const double m = raw / decade;
    return decade * (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10);
}

std::vector<double> Ticks(double lo, double hi) {
    std::vector<double> ticks;
    const double step = TickStep(hi - lo);
    for (double t = std::ceil(lo / step) * step; t <= hi + step * 1e-9 && ticks.size() < 100; t += step)
        ticks.push_back(std::fabs(t) < step * 1e-9 ? 0 : t);
    return ticks;
}

struct TMapper {
    QRectF Area;
    TPlotRanges R;
    double X(double x) const { return Area.left() + (x - R.XMin) / (R.XMax - R.XMin) * Area.width(); }
    double Re(double y) const { return Area.bottom() - (y - R.ReMin) / (R.ReMax - R.ReMin) * Area.height(); }
    double Im(double y) const { return Area.bottom() - (y - R.ImMin) / (R.ImMax - R.ImMin) * Area.height(); }
};

void DrawSymbol(QPainter& p, QPointF at, int kind) {
    const double h = 4;  // size 8
    if (kind == 2) {
        p.drawRect(QRectF(at.x() - h, at.y() - h, 2 * h, 2 * h));
    } else {
        p.drawLine(QPointF(at.x() - h, at.y() - h), QPointF(at.x() + h, at.y() + h));
        p.drawLine(QPointF(at.x() - h, at.y() + h), QPointF(at.x() + h, at.y() - h));
    }
}

// One curve of a series: lines between the points, symbols at them.
void DrawCurve(QPainter& p, const std::vector<QPointF>& points, bool lines, bool symbols, int kind) {
    QPointF previous;
    bool open = false;
    for (const QPointF& at : points) {
        if (!std::isfinite(at.x()) || !std::isfinite(at.y())) {
            open = false;
            continue;
        }
        if (lines && open) p.drawLine(previous, at);
        if (symbols) DrawSymbol(p, at, kind);
        previous = at;
        open = true;
    }
}

}  // namespace

QRectF PlotArea(QSize size, bool complex) {
    const double right = complex ? RightMarginComplex : RightMargin;
    return QRectF(LeftMargin, TopMargin, std::max(1.0, size.width() - LeftMargin - right),
                  std::max(1.0, double(size.height() - TopMargin - BottomMargin)));
}

namespace {

// The x axis with its caption and the Re axis on the left, the Im axis on the right for a
// complex result, the grid and the numbers.
void DrawAxes(QPainter& painter, QSize size, const TPSweepPlotScene& scene, const TMapper& m) {
    const QRectF& area = m.Area;
    const QFontMetrics metrics = painter.fontMetrics();
    const std::vector<double> xTicks = Ticks(scene.Ranges.XMin, scene.Ranges.XMax);
    const std::vector<double> reTicks = Ticks(scene.Ranges.ReMin, scene.Ranges.ReMax);
    if (scene.Grid) {
        painter.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
        for (double t : xTicks) painter.drawLine(QPointF(m.X(t), area.top()), QPointF(m.X(t), area.bottom()));
        for (double t : reTicks) painter.drawLine(QPointF(area.left(), m.Re(t)), QPointF(area.right(), m.Re(t)));
    }
    painter.setPen(QPen(scene.XColor, 1));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    for (double t : xTicks) {
        const QString text = AnsiToQString(FloatToStr(t));
        painter.drawText(QPointF(m.X(t) - metrics.horizontalAdvance(text) / 2.0, area.bottom() + metrics.ascent() + 3),
                         text);
    }
    const QString xCaption = scene.Relative ? "TX Attenuation / dB" : "TX Level / dBm";
    painter.drawText(QPointF(area.center().x() - metrics.horizontalAdvance(xCaption) / 2.0, size.height() - 4), xCaption);
    painter.setPen(QPen(scene.ReColor, 1));
    painter.drawLine(area.topLeft(), area.bottomLeft());
    for (double t : reTicks) {
        const QString text = AnsiToQString(FloatToStr(t));
        painter.drawText(QPointF(area.left() - metrics.horizontalAdvance(text) - 4, m.Re(t) + metrics.ascent() / 2.0),
                         text);
    }
    painter.drawText(QPointF(4, metrics.ascent() + 2), AnsiToQString(scene.CaptionRe));
    if (!scene.Complex) return;
    painter.setPen(QPen(scene.ImColor, 1));
    painter.drawLine(area.topRight(), area.bottomRight());
    for (double t : Ticks(scene.Ranges.ImMin, scene.Ranges.ImMax))
        painter.drawText(QPointF(area.right() + 4, m.Im(t) + metrics.ascent() / 2.0), AnsiToQString(FloatToStr(t)));
    const QString caption = AnsiToQString(scene.CaptionIm);
    painter.drawText(QPointF(size.width() - metrics.horizontalAdvance(caption) - 4, metrics.ascent() + 2), caption);
}

// One series: for a complex result its imaginary parts against the right axis (crosses), then
// its real parts against the left one (squares).
void DrawSeries(QPainter& painter, const TPSweepPlotScene& scene, const TPSweepPlotScene::TSeries& s, const TMapper& m) {
    const int width = std::max(1, scene.LineWidth);
    std::vector<QPointF> points;
    if (scene.Complex && !s.Im.empty()) {
        painter.setPen(QPen(s.ImColor, width));
        for (const QPointF& p : s.Im) points.emplace_back(m.X(p.x()), m.Im(p.y()));
        DrawCurve(painter, points, scene.Lines, scene.Points, 3);
    }
    points.clear();
    painter.setPen(QPen(s.ReColor, width));
    for (const QPointF& p : s.Re) points.emplace_back(m.X(p.x()), m.Re(p.y()));
    DrawCurve(painter, points, scene.Lines, scene.Points, 2);
}

void DrawGuideLine(QPainter& painter, const TPSweepPlotScene& scene, const TMapper& m) {
    if (!scene.Guide || scene.GuideLine.empty()) return;
    painter.setPen(QPen(scene.GuideColor, std::max(1, scene.LineWidth)));
    std::vector<QPointF> points;
    for (const QPointF& p : scene.GuideLine) points.emplace_back(m.X(p.x()), m.Re(p.y()));
    DrawCurve(painter, points, true, false, 0);
}

}  // namespace

void RenderPSweepPlot(QPainter& painter, QSize size, const TPSweepPlotScene& scene) {
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), size), ButtonFace);
    const TMapper m{PlotArea(size, scene.Complex), scene.Ranges};
    DrawAxes(painter, size, scene, m);
    // The curves, inside the plot: the memories, the measurement, the guide line.
    painter.setClipRect(m.Area.adjusted(-1, -1, 1, 1));
    for (const TPSweepPlotScene::TSeries& s : scene.Series) DrawSeries(painter, scene, s, m);
    DrawGuideLine(painter, scene, m);
    painter.restore();
}

// ---- The paint box ---------------------------------------------------------------------------

TPSweepPlotView::TPSweepPlotView(QWidget* parent) : QWidget(parent) {
    setToolTip("Press ctrl + left mouse button to zoom!");
    setMouseTracking(false);
}

void TPSweepPlotView::Unzoom() {
    Zoom.reset();
    update();
}

TPlotRanges TPSweepPlotView::VisibleRanges(const TPlotRanges& scene) const { return Zoom ? *Zoom : scene; }

TPSweepPlotScene TPSweepPlotView::CurrentScene() const {
    TPSweepPlotScene scene = SceneSource ? SceneSource() : TPSweepPlotScene{};
    scene.Ranges = VisibleRanges(scene.Ranges);
    return scene;
}

QImage TPSweepPlotView::RenderImage(QSize size) const {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    RenderPSweepPlot(painter, size, CurrentScene());
    return image;
}

void TPSweepPlotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    RenderPSweepPlot(painter, size(), CurrentScene());
    if (DragStart) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(QRect(*DragStart, DragNow).normalized());
    }
}

void TPSweepPlotView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        DragStart = DragNow = event->position().toPoint();
        return;
    }
    if (event->button() == Qt::RightButton && !(event->buttons() & Qt::LeftButton) && OnPopup) {
        OnPopup(event->globalPosition().toPoint());
        return;
    }
    QWidget::mousePressEvent(event);
}

void TPSweepPlotView::mouseMoveEvent(QMouseEvent* event) {
    if (!DragStart) return;
    DragNow = event->position().toPoint();
    update();
}

void TPSweepPlotView::mouseReleaseEvent(QMouseEvent* event) {
    if (!DragStart || event->button() != Qt::LeftButton) return;
    const QRect rect = QRect(*DragStart, event->position().toPoint()).normalized();
    DragStart.reset();
    if (rect.width() < 3 || rect.height() < 3) {
        update();
        return;
    }
    const TPSweepPlotScene scene = CurrentScene();
    const TMapper m{PlotArea(size(), scene.Complex), scene.Ranges};
    const auto back = [&](double px, double lo, double hi, bool vertical) {
        const double f = vertical ? (m.Area.bottom() - px) / m.Area.height() : (px - m.Area.left()) / m.Area.width();
        return lo + f * (hi - lo);
    };
    const TPlotRanges& r = scene.Ranges;
    TPlotRanges z;
    z.XMin = back(rect.left(), r.XMin, r.XMax, false);
    z.XMax = back(rect.right(), r.XMin, r.XMax, false);
    z.ReMin = back(rect.bottom(), r.ReMin, r.ReMax, true);
    z.ReMax = back(rect.top(), r.ReMin, r.ReMax, true);
    z.ImMin = back(rect.bottom(), r.ImMin, r.ImMax, true);
    z.ImMax = back(rect.top(), r.ImMin, r.ImMax, true);
    Zoom = z;
    update();
}

}  // namespace quib
