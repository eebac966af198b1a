// calibration/gui/XYGraphics.cpp
#include "calibration/gui/XYGraphics.h"

#include "core/NumberFormat.h"
#include "core/gui/LineChart.h"
#include "platform/AnsiText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace quib {

namespace {

// Draws traces of XY points against one x axis and a left and a right y axis. Callers add traces,
// style them by the returned index and may set the public axis fields directly, after which they
// must call update() themselves. Each repaint goes through Render, which gets the axis ranges from
// Ranges and the plot rectangle from PlotArea, then draws axes, lines, symbols, frame and ruler in
// that order. Lines are left to TLineChart while symbols are drawn here, so both must use the same
// ranges and scale factors to coincide.
constexpr double Margin = 0.05;
// Counts intervals, not marks: the loops run from 0 to Ticks inclusive and draw six.
constexpr int Ticks = 5;

// A top byte of 0xFF marks a system colour, looked up in the palette. Other values hold red in the
// lowest byte, then green, then blue, so 0x0000FF is pure red.
QColor ColorOf(TColor color, const QPalette& palette) {
    if ((color >> 24) == 0xFF) {
        // System colours: the button face is the window's own background.
        return (color & 0xFF) == 0x0F ? palette.color(QPalette::Window) : palette.color(QPalette::WindowText);
    }
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// Fixed means three decimals, otherwise three significant digits: 0.01234 becomes "0.012" or
// "0.0123".
std::string NumberText(double v, bool fixed) { return fixed ? Format("%.3f", {v}) : Format("%.3g", {v}); }

// Draws one symbol centred on the point, with size as its full width in pixels. Kinds 7 and 8 are
// filled; kind 1 and any unlisted number give an open circle. Kind 0 ignores the size.
void DrawSymbol(QPainter& p, QPointF at, int32_t kind, double size, const QColor& color) {
    const double r = size / 2;
    const QRectF box(at.x() - r, at.y() - r, size, size);
    p.setPen(color);
    // The brush is reset each time, because a filled symbol drawn before would leave its own brush
    // in the painter.
    p.setBrush(Qt::NoBrush);
    switch (kind) {
        case 0: p.drawPoint(at); break;
        case 2: p.drawRect(box); break;
        case 3: p.drawPolygon(QPolygonF({{at.x(), at.y() - r}, {at.x() + r, at.y() + r}, {at.x() - r, at.y() + r}})); break;
        case 4: p.drawPolygon(QPolygonF({{at.x(), at.y() - r}, {at.x() + r, at.y()}, {at.x(), at.y() + r}, {at.x() - r, at.y()}})); break;
        case 5:
            p.drawLine(QPointF(at.x() - r, at.y()), QPointF(at.x() + r, at.y()));
            p.drawLine(QPointF(at.x(), at.y() - r), QPointF(at.x(), at.y() + r));
            break;
        case 6:
            p.drawLine(box.topLeft(), box.bottomRight());
            p.drawLine(box.topRight(), box.bottomLeft());
            break;
        case 7:
            p.setBrush(color);
            p.drawEllipse(box);
            break;
        case 8:
            p.setBrush(color);
            p.drawRect(box);
            break;
        default: p.drawEllipse(box); break;
    }
}

}  // namespace

// Widens the data range by 5 percent on each side: 0 to 10 becomes -0.5 to 10.5. A single nonzero
// value gets 5 percent of its size, so 2 becomes 1.9 to 2.1. A lone 0 or a minimum above the
// maximum gives -1 to 1, which keeps the later division by Max - Min away from zero.
TXYRange XYAutoRange(double min, double max) {
    TXYRange range;
    const double d = max - min;
    if (d > 0) {
        range.Min = min - Margin * d;
        range.Max = max + Margin * d;
    } else if (d < 0 || min == 0 || !std::isfinite(d)) {
        range = {-1, 1};
    } else {
        // The absolute value keeps Min below Max for negative data: -2 becomes -2.1 to -1.9.
        const double spread = Margin * std::fabs(min);
        range = {min - spread, min + spread};
    }
    return range;
}

TXYGraphics::TXYGraphics(QWidget* parent) : QWidget(parent) {}

TXYGraphics::~TXYGraphics() = default;

void TXYGraphics::SetGrids(bool x, bool yLeft, bool yRight) {
    X_GridOn = x;
    Y_Left_GridOn = yLeft;
    Y_Right_GridOn = yRight;
    update();
}

// Mouse tracking makes Qt report moves without a pressed button. The position -1, -1 normally lies
// outside the plot area, so no ruler is drawn until the mouse moves.
void TXYGraphics::SetRulerOn(bool on) {
    RulerOn = on;
    setMouseTracking(on);
    RulerAt = {-1, -1};
    update();
}

// The returned index is what SetTraceStyle and ClearTrace take. It stays valid until ClearTraces.
int32_t TXYGraphics::AddTrace(bool rightAxis, TColor color, const TPointArray& points) {
    TTrace trace;
    trace.Points = points;
    trace.Color = color;
    trace.RightAxis = rightAxis;
    Traces.push_back(std::move(trace));
    update();
    return static_cast<int32_t>(Traces.size()) - 1;
}

// Replaces the whole style at once, colour and axis included. An index outside the list changes
// nothing and returns -1.
int32_t TXYGraphics::SetTraceStyle(int32_t index, TColor color, bool rightAxis, int32_t symbolKind, bool lines,
                                   bool symbols, bool visible) {
    if (index < 0 || static_cast<size_t>(index) >= Traces.size()) return -1;
    TTrace& t = Traces[static_cast<size_t>(index)];
    t.Color = color;
    t.RightAxis = rightAxis;
    t.SymbolKind = symbolKind;
    t.Lines = lines;
    t.Symbols = symbols;
    t.Visible = visible;
    update();
    return index;
}

// Empties the trace but keeps its place, so the indices of the others do not move.
void TXYGraphics::ClearTrace(int32_t index) {
    if (index >= 0 && static_cast<size_t>(index) < Traces.size()) Traces[static_cast<size_t>(index)].Points.clear();
    update();
}

// Removes the traces themselves, so the next AddTrace returns 0 again.
void TXYGraphics::ClearTraces() {
    for (TTrace& t : Traces) t.Points.clear();
    Traces.clear();
    update();
}

// Finds the range of each axis over the traces that would be drawn, after applying the scale
// factors. The start values are inverted so that the first finite point replaces them. An axis
// without points keeps 1e30 and -1e30, which XYAutoRange turns into -1 to 1. Axes that are not
// automatic return their fixed limits unchanged.
void TXYGraphics::Ranges(TXYRange& x, TXYRange& left, TXYRange& right) const {
    double xMin = 1e30, xMax = -1e30, lMin = 1e30, lMax = -1e30, rMin = 1e30, rMax = -1e30;
    for (const TTrace& t : Traces) {
        if (!t.Visible || !(t.Lines || t.Symbols) || t.Points.empty()) continue;
        const double factor = t.RightAxis ? Y_Right_ScaleFactor : Y_Left_ScaleFactor;
        // The references select which pair of limits the loop below widens, so left and right
        // traces share one loop.
        double& yMin = t.RightAxis ? rMin : lMin;
        double& yMax = t.RightAxis ? rMax : lMax;
        for (const TXYPoint& p : t.Points) {
            const double px = p.X * X_ScaleFactor, py = p.Y * factor;
            // A point with one unusable coordinate is dropped whole, so its other coordinate does
            // not widen an axis either.
            if (!std::isfinite(px) || !std::isfinite(py)) continue;
            xMin = std::min(xMin, px);
            xMax = std::max(xMax, px);
            yMin = std::min(yMin, py);
            yMax = std::max(yMax, py);
        }
    }
    x = X_Auto ? XYAutoRange(xMin, xMax) : TXYRange{X_0, X_1};
    left = Y_Left_Auto ? XYAutoRange(lMin, lMax) : TXYRange{Y_Left_0, Y_Left_1};
    right = Y_Right_Auto ? XYAutoRange(rMin, rMax) : TXYRange{Y_Right_0, Y_Right_1};
}

// Each edge is a percentage of the widget in whole pixels, moved inwards by a pixel margin. A
// width of 400 with 10 percent and 16 pixels puts the left edge at 56.
QRect TXYGraphics::PlotArea(QSize size) const {
    const int left = size.width() * XY_LeftPerCent / 100 + XY_LeftPixels;
    const int right = size.width() * XY_RightPerCent / 100 - XY_RightPixels;
    const int top = size.height() * XY_TopPerCent / 100 + XY_TopPixels;
    const int bottom = size.height() * XY_BottomPerCent / 100 - XY_BottomPixels;
    // The far corner is at least one pixel beyond the near one, so a tiny widget still gives a
    // rectangle of nonzero size to divide by.
    return QRect(QPoint(left, top), QPoint(std::max(right, left + 1), std::max(bottom, top + 1)));
}

// Draws the complete chart on any painter, for the screen as well as for an image. The outer save
// and restore give the caller its font, pen and brush back.
void TXYGraphics::Render(QPainter& painter, QSize size) const {
    painter.save();
    const QPalette& pal = palette();
    painter.fillRect(QRect(QPoint(0, 0), size), ColorOf(XY_BackColor, pal));
    QFont font = painter.font();
    // A Scale of 1.5 keeps the font size and 3 doubles it, with 4 points as the lower limit. Fonts
    // set in pixels report no positive point size and are left alone.
    if (Scale > 0 && font.pointSizeF() > 0) font.setPointSizeF(std::max(4.0, font.pointSizeF() * Scale / 1.5));
    painter.setFont(font);
    const QRect area = PlotArea(size);
    TXYRange x, left, right;
    Ranges(x, left, right);
    bool hasLeft = false, hasRight = false;
    // Uses the same test as Ranges. A y axis without a drawable trace is left out, numbers and
    // caption included.
    for (const TTrace& t : Traces)
        if (t.Visible && (t.Lines || t.Symbols) && !t.Points.empty()) (t.RightAxis ? hasRight : hasLeft) = true;

    painter.fillRect(area, Qt::white);
    const QFontMetrics metrics = painter.fontMetrics();
    // Linear mapping from data to pixels: with a range of 0 to 10, a left edge of 56 and a width
    // of 300, the value 5 lands at 206. mapY counts up from the bottom, as screen y grows
    // downwards.
    const auto mapX = [&](double v) { return area.left() + (v - x.Min) / (x.Max - x.Min) * area.width(); };
    const auto mapY = [&](double v, const TXYRange& r) { return area.bottom() - (v - r.Min) / (r.Max - r.Min) * area.height(); };

    // The x axis: ticks, numbers, caption, and the grid when asked.
    const QColor xColor = ColorOf(X_Color, pal);
    for (int i = 0; i <= Ticks; ++i) {
        const double v = x.Min + (x.Max - x.Min) * i / Ticks;
        const double px = mapX(v);
        painter.setPen(X_GridOn ? QPen(Qt::lightGray, 1, Qt::DotLine) : QPen(xColor));
        if (X_GridOn) painter.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
        painter.setPen(xColor);
        painter.drawLine(QPointF(px, area.bottom()), QPointF(px, area.bottom() + 4));
        const QString text = AnsiToQString(NumberText(v, XY_FixedNumberFormat));
        painter.drawText(QPointF(px - metrics.horizontalAdvance(text) / 2.0, area.bottom() + 4 + metrics.ascent()), text);
    }
    const QString xCaption = AnsiToQString(X_Caption);
    painter.drawText(QPointF(area.center().x() - metrics.horizontalAdvance(xCaption) / 2.0,
                             area.bottom() + 6 + metrics.height() + metrics.ascent()),
                     xCaption);

    // Draws either y axis. Tick marks and numbers point away from the plot area, and left numbers
    // are moved by their own width so that they end beside the marks.
    const auto yAxis = [&](const TXYRange& r, TColor colorValue, bool grid, const std::string& caption, bool onRight) {
        const QColor color = ColorOf(colorValue, pal);
        for (int i = 0; i <= Ticks; ++i) {
            const double v = r.Min + (r.Max - r.Min) * i / Ticks;
            const double py = mapY(v, r);
            if (grid) {
                painter.setPen(QPen(Qt::lightGray, 1, Qt::DotLine));
                painter.drawLine(QPointF(area.left(), py), QPointF(area.right(), py));
            }
            painter.setPen(color);
            const double edge = onRight ? area.right() : area.left();
            painter.drawLine(QPointF(edge, py), QPointF(edge + (onRight ? 4 : -4), py));
            const QString text = AnsiToQString(NumberText(v, XY_FixedNumberFormat));
            const double tx = onRight ? edge + 6 : edge - 6 - metrics.horizontalAdvance(text);
            // Text is placed by its baseline, so half the ascent is added to centre the number on
            // its tick.
            painter.drawText(QPointF(tx, py + metrics.ascent() / 2.0), text);
        }
        painter.setPen(color);
        const QString text = AnsiToQString(caption);
        const double tx = onRight ? area.right() - metrics.horizontalAdvance(text) : area.left();
        painter.drawText(QPointF(tx, area.top() - 4), text);
    };
    // Lines through the program's line chart, one per axis, over the plot area.
    const auto lines = [&](bool onRight, const TXYRange& r) {
        TLineChart chart;
        chart.Frame = false;
        chart.Background = false;
        chart.XMin = x.Min;
        chart.XMax = x.Max;
        chart.YMin = r.Max;  // the chart's y grows downwards
        chart.YMax = r.Min;
        const double factor = onRight ? Y_Right_ScaleFactor : Y_Left_ScaleFactor;
        for (const TTrace& t : Traces) {
            if (!t.Visible || !t.Lines || t.RightAxis != onRight || t.Points.empty()) continue;
            TLineChart::TCurve curve;
            curve.Color = ColorOf(t.Color, pal);
            // The scale factors must be applied here as in Ranges, otherwise the curve would not
            // fit the axis numbers.
            for (const TXYPoint& p : t.Points) curve.Points.emplace_back(p.X * X_ScaleFactor, p.Y * factor);
            chart.Curves.push_back(std::move(curve));
        }
        painter.save();
        if (XY_ClipOn) painter.setClipRect(area);
        // The chart gets only a size and draws from its own origin, so the painter is moved to the
        // corner of the plot area. The restore afterwards matters because the symbols use mapX and
        // mapY, which already include that corner.
        painter.translate(area.topLeft());
        painter.setRenderHint(QPainter::Antialiasing, true);
        chart.Render(painter, area.size());
        painter.restore();
        painter.save();
        // Clipping is set again because the restore above removed it. With XY_ClipOn off, symbols
        // outside fixed limits are drawn beyond the frame.
        if (XY_ClipOn) painter.setClipRect(area);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const TTrace& t : Traces) {
            if (!t.Visible || !t.Symbols || t.RightAxis != onRight) continue;
            for (const TXYPoint& p : t.Points) {
                const double px = p.X * X_ScaleFactor, py = p.Y * factor;
                if (!std::isfinite(px) || !std::isfinite(py)) continue;
                DrawSymbol(painter, QPointF(mapX(px), mapY(py, r)), t.SymbolKind, XY_SymbolSize, ColorOf(t.Color, pal));
            }
        }
        painter.restore();
    };
    if (hasLeft) {
        yAxis(left, Y_Left_Color, Y_Left_GridOn, Y_Left_Caption, false);
        lines(false, left);
    }
    // The right axis comes second, so its traces lie over those of the left one.
    if (hasRight) {
        yAxis(right, Y_Right_Color, Y_Right_GridOn, Y_Right_Caption, true);
        lines(true, right);
    }
    // The frame is drawn after the traces so that they do not cover it.
    painter.setPen(ColorOf(XY_FrameColor, pal));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);

    if (RulerOn && area.contains(RulerAt)) {
        painter.setPen(QPen(Qt::blue, 1, Qt::DashLine));
        painter.drawLine(RulerAt.x(), area.top(), RulerAt.x(), area.bottom());
        painter.drawLine(area.left(), RulerAt.y(), area.right(), RulerAt.y());
        // The reverse of mapX and mapY. With a range of -1 to 1 and a width of 300, the mouse 75
        // pixels from the left edge reads -0.5. The y value is read on the left axis, even if only
        // right traces are shown.
        const double vx = x.Min + (RulerAt.x() - area.left()) * (x.Max - x.Min) / area.width();
        const double vy = left.Min + (area.bottom() - RulerAt.y()) * (left.Max - left.Min) / area.height();
        painter.drawText(QPointF(area.left() + XY_Ruler_X, area.top() + XY_Ruler_Y + metrics.ascent()),
                         AnsiToQString(NumberText(vx, false) + "; " + NumberText(vy, false)));
    }
    painter.restore();
}

// Gives the same picture as the screen at any size. A new QImage has undefined contents, and the
// background fill at the start of Render covers them.
QImage TXYGraphics::RenderImage(QSize size) const {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    Render(painter, size);
    return image;
}

void TXYGraphics::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Render(painter, size());
}

// Stores the position for the next repaint, where Render decides whether it lies inside the plot
// area.
void TXYGraphics::mouseMoveEvent(QMouseEvent* event) {
    if (RulerOn) {
        RulerAt = event->position().toPoint();
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TXYGraphics::mouseReleaseEvent(QMouseEvent* event) {
    if (RulerOn) update();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace quib
