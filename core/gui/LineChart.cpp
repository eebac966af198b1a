// core/gui/LineChart.cpp
#include "core/gui/LineChart.h"

#include "platform/AnsiText.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quib {

TLineChart::TLineChart(QWidget* parent) : QWidget(parent) {}

void TLineChart::Clear() {
    Curves.clear();
    Segments.clear();
    Captions.clear();
}

QPointF TLineChart::Map(QPointF p, QSize size) const {
    const double w = XMax != XMin ? size.width() / (XMax - XMin) : 0;
    const double h = YMax != YMin ? size.height() / (YMax - YMin) : 0;
    return {(p.x() - XMin) * w, (p.y() - YMin) * h};
}

void TLineChart::Render(QPainter& painter, QSize size) const {
    painter.save();
    if (Background) painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (CentreLine) {
        painter.setPen(Qt::black);
        painter.drawLine(0, size.height() / 2, size.width(), size.height() / 2);
    }
    for (const TCurve& curve : Curves) {
        painter.setPen(curve.Color);
        QPainterPath path;
        bool open = false;
        for (const QPointF& p : curve.Points) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
                open = false;
                continue;
            }
            const QPointF at = Map(p, size);
            if (open) path.lineTo(at);
            else path.moveTo(at);
            open = true;
        }
        painter.drawPath(path);
    }
    for (const TSegment& s : Segments) {
        painter.setPen(s.Color);
        painter.drawLine(Map(s.From, size), Map(s.To, size));
    }
    const QFontMetrics metrics = painter.fontMetrics();
    for (const TCaption& c : Captions) {
        const QString text = AnsiToQString(c.Text);
        const double width = metrics.horizontalAdvance(text), height = metrics.height();
        double x = c.X * size.width(), y = c.Y * size.height();
        if (c.Align & Qt::AlignHCenter) x -= width / 2;
        else if (c.Align & Qt::AlignRight) x -= width;
        if (c.Align & Qt::AlignVCenter) y -= height / 2;
        else if (c.Align & Qt::AlignBottom) y -= height;
        painter.setPen(c.Color);
        painter.drawText(QRectF(x, y, width + 1, height), Qt::AlignLeft | Qt::AlignTop, text);
    }
    if (Frame) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    }
    painter.restore();
}

QImage TLineChart::RenderImage(QSize size) const {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    Render(painter, size);
    return image;
}

void TLineChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Render(painter, size());
}

}  // namespace quib
