// display/diagrams/DiagramCanvas.h
#pragma once
#include "state/Colors.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>

namespace quib {

// A stored colour as Qt's; the system colour clBtnFace as the usual face grey.
QColor QColorOf(TColor color);
// The colour setting means "none": the element is not drawn.
inline bool IsNoColor(TColor color) { return color == clBtnFace; }

// A drawing surface shaped like the classic canvas the diagrams were designed on: a current pen
// (colour and width), a font with its own colour, a brush that is either solid (text gets an
// opaque background box) or clear, a current position for MoveTo / LineTo, and texts placed by
// their top-left corner. Coordinates are pixels of one diagram box; everything outside the box
// is clipped. The painter's state is restored when the canvas ends.
class TDiagramCanvas {
public:
    TDiagramCanvas(QPainter& painter, const QRect& box);
    ~TDiagramCanvas();
    TDiagramCanvas(const TDiagramCanvas&) = delete;
    TDiagramCanvas& operator=(const TDiagramCanvas&) = delete;

    int Width() const { return BoxWidth; }
    int Height() const { return BoxHeight; }
    QPainter& Painter() { return P; }

    // Width 1 is the thin line of one pixel; wider pens have round ends and joins.
    void SetPen(TColor color, int32_t width);
    void SetPenColor(TColor color) { SetPen(color, PenWidth); }
    void SetBrush(TColor color);
    void ClearBrush();
    // A font of the given cell height in pixels (ascent plus descent), or of a point size.
    void SetFontHeight(int32_t pixels, const QString& family = QString());
    void SetFontPoints(int32_t points, const QString& family);
    void SetFontColor(TColor color) { FontColor = QColorOf(color); }

    void MoveTo(int x, int y) { Current = QPoint(x, y); }
    // A line from the current position; the end point becomes the current position.
    void LineTo(int x, int y);
    void Polyline(const QPoint* points, int count);
    // The part of the ellipse in the box (x1, y1)-(x2, y2) from the ray through (x3, y3) to the
    // ray through (x4, y4), counter-clockwise on the screen; the whole ellipse when both points
    // coincide. The box excludes its right and bottom edge.
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Circle(int x1, int y1, int x2, int y2) { Arc(x1, y1, x2, y2, 0, 0, 0, 0); }

    void TextOut(int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;

private:
    // Thin polylines are rasterised straight into an image's pixels when nothing of the
    // painter's state (a scaling transform, opacity, composition) would change them: the
    // painter's line drawing costs some 100 ns a segment, which noisy curves of 10,000 points
    // multiply. The lines are the classic ones: Bresenham, end point excluded.
    void DirectPolyline(const QPoint* points, int count);
    void DirectLine(QPoint a, QPoint b);
    QPainter& P;
    int BoxWidth;
    int BoxHeight;
    QImage* Image = nullptr;      // the painter's image when direct drawing is possible
    QPoint Origin;                // the box's top-left corner in the image
    QRect DirectClip;             // the box in the image, within the image
    uint32_t DirectColor = 0;
    uchar* Bits = nullptr;        // the image's pixels while a polyline is drawn
    qsizetype Stride = 0;
    int32_t PenWidth = 1;
    QPen Pen;
    QColor FontColor{Qt::black};
    bool SolidBrush = false;
    QColor BrushColor{Qt::white};
    QPoint Current;
};

}  // namespace quib
