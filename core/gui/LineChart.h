// core/gui/LineChart.h
#pragma once
#include <QColor>
#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

class QPainter;

namespace quib {

// A small chart: curves, line segments and captions in data coordinates over a fixed range,
// drawn with QPainter into any surface (the widget itself, or an image for tests and export).
// X grows to the right from XMin to XMax over the width; Y grows downwards from YMin at the top
// to YMax at the bottom, the way the instrument's plots scale their values. The owner fills the
// items and calls update(); nothing is computed here.
class TLineChart : public QWidget {
public:
    // A polyline; a point with a non-finite Y ends a segment, the next finite one starts anew.
    struct TCurve {
        std::vector<QPointF> Points;
        QColor Color = Qt::blue;
    };
    struct TSegment {
        QPointF From, To;
        QColor Color = Qt::black;
    };
    // A caption placed by its anchor in fractions of the width and height (0,0 top left),
    // aligned by Align to that anchor (Qt::AlignLeft/HCenter/Right with AlignTop/VCenter/Bottom).
    struct TCaption {
        std::string Text;  // Windows-1252
        double X = 0, Y = 0;
        int Align = Qt::AlignLeft | Qt::AlignBottom;
        QColor Color = Qt::black;
    };

    explicit TLineChart(QWidget* parent = nullptr);

    double XMin = 0, XMax = 1, YMin = 0, YMax = 1;
    bool Frame = true;         // a black frame around the chart
    bool Background = true;    // a white background first; off, a chart draws over another
    bool CentreLine = false;   // a black horizontal line halfway down
    std::vector<TCurve> Curves;
    std::vector<TSegment> Segments;
    std::vector<TCaption> Captions;

    void Clear();
    // Pixel position of a data point in a surface of size.
    QPointF Map(QPointF p, QSize size) const;
    // Draws the chart into painter's surface of size: white background, frame, centre line,
    // curves, segments, captions.
    void Render(QPainter& painter, QSize size) const;
    QImage RenderImage(QSize size) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quib
