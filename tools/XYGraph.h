// tools/XYGraph.h
#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace quib {

// The x/y chart of the tool windows (custom plot, Allan deviation): a frame with an x axis below
// and one or two y axes, each linear or logarithmic with its numbers, caption and optional grid,
// curves of lines and symbols, a title; and the rectangle zoom, which replaces the ranges of all
// axes until it is undone. Drawn with QPainter into any surface.

struct TXYAxis {
    std::string Caption;        // Windows-1252
    QColor Color = Qt::blue;
    bool Log = false;
    bool FixedNumbers = false;  // numbers in fixed point instead of scientific form
    bool Grid = false;
    double Min = 0;
    double Max = 1;
};

// Where the plot frame lies in the box: horizontally from LeftPercent to RightPercent of the
// box's width, vertically from TopPercent to BottomPercent of its height, each edge moved inwards
// by its margin (pixels); the margins hold the numbers and captions.
struct TXYFrame {
    double LeftPercent = 10, RightPercent = 95, TopPercent = 10, BottomPercent = 80;
    int MarginLeft = 20, MarginRight = 90, MarginTop = 20, MarginBottom = 30;
};

enum class TXYSide { Left, Right };

class TXYGraph {
public:
    // Starts a chart on the painter's surface of Size: the background filled, the frame placed.
    void Begin(QPainter& painter, QSize size, const QColor& back, const QColor& frameColor, const TXYFrame& frame);
    void SetPenWidth(int width);
    // The x axis; it and each y axis take the zoom's range while zoomed.
    void DrawXAxis(const TXYAxis& axis);
    // A y axis on its side, which the curves after it are drawn against.
    void DrawYAxis(const TXYAxis& axis, TXYSide side);
    // Selects a side drawn before for the next curves.
    void SelectYAxis(TXYSide side) { Current = side; }
    // A curve through N points against the x axis and the current y axis: joined by lines,
    // with a small circle at each point, or both. A point that cannot be shown (not finite, not
    // above 0 on a logarithmic axis) breaks the line.
    void DrawCurve(const float* x, const float* y, size_t n, const QColor& color, bool lines, bool symbols);
    void DrawCurve(const double* x, const double* y, size_t n, const QColor& color, bool lines, bool symbols);
    void DrawTitle(const std::string& title, const QColor& color);
    // Ends the chart; the frame is drawn last, over the curves.
    void End();

    // Pixel of a value on the x axis, or on the y axis of Side, as the last chart mapped it
    // (NaN where the value cannot be shown).
    double XToPixel(double x) const;
    double YToPixel(double y, TXYSide side) const;
    QRect PlotRect() const { return Plot; }
    // The x range shown: the zoom's, else the last chart's; in the axis's values.
    std::array<double, 2> VisibleX() const;

    // The rectangle zoom: the pixel rectangle From-To of the last chart's plot frame becomes
    // the ranges of all its axes. A rectangle of less than 3 pixels either way is no zoom (a
    // click). True when zoomed.
    bool ZoomTo(QPoint from, QPoint to);
    void Unzoom();
    bool Zoomed() const { return ZoomX.has_value(); }

private:
    struct TMap {
        bool Log = false;
        double Min = 0, Max = 1;  // as drawn (logarithms on a logarithmic axis)
        bool Valid = false;
    };
    static TMap MakeMap(const TXYAxis& axis, const std::optional<std::array<double, 2>>& zoom);
    static double ToPixel(const TMap& map, double v, double from, double to);
    static double FromPixel(const TMap& map, double p, double from, double to);
    void DrawNumbersAndGrid(const TMap& map, const TXYAxis& axis, bool horizontal, TXYSide side);
    template <class T>
    void DrawCurveOf(const T* x, const T* y, size_t n, const QColor& color, bool lines, bool symbols);

    QPainter* P = nullptr;
    QSize Size;
    QRect Plot;
    QColor FrameColor;
    QColor Back;
    QFont Font;
    int PenWidth = 1;
    TMap XMap;
    std::array<TMap, 2> YMaps;
    TXYSide Current = TXYSide::Left;
    std::optional<std::array<double, 2>> ZoomX;
    std::array<std::optional<std::array<double, 2>>, 2> ZoomY;
};

// The tick values of an axis between Lo and Hi (Lo < Hi): steps of 1, 2 or 5 times a power of
// ten on a linear axis (about six of them), the decades on a logarithmic one (with 2 and 5
// times each where fewer than three decades show). Each tick's number text follows: fixed
// point with the step's decimals, or scientific with three digits.
std::vector<double> AxisTicks(double lo, double hi, bool log);
std::string TickText(double value, double step, bool fixed);

// A surface for a chart: it draws through OnDraw into an image of its size and shows that
// image, and keeps the image for the clipboard and the printer. With ZoomEnabled, a drag of the
// left button draws the zoom rectangle and, on release, OnZoom receives it; a press of the right
// button (the left one up) calls OnContextMenu.
class TXYGraphBox : public QWidget {
public:
    explicit TXYGraphBox(QWidget* parent = nullptr);

    std::function<void(QPainter&, QSize)> OnDraw;
    std::function<void(QPoint from, QPoint to)> OnZoom;
    std::function<void(QPoint globalPos)> OnContextMenu;
    bool ZoomEnabled = false;

    // The chart as last drawn (drawn now when it never was).
    QImage Picture();
    // Draws the chart into a new image of Size.
    QImage Render(QSize size) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage Last;
    std::optional<QPoint> DragFrom;
    QPoint DragTo;
};

}  // namespace quib
