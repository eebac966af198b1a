// calibration/gui/XYGraphics.h
#pragma once
#include "state/Colors.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <string>
#include <vector>

namespace quib {

// A small x-y chart: point traces on a left or a right y axis, drawn with automatic or fixed
// ranges, lines and symbols, optional grids and a ruler that reads the mouse position. The
// traces' lines are drawn by the program's line chart (core/gui/LineChart.h); the frame, axes,
// grids and symbols here.

struct TXYPoint {
    double X = 0, Y = 0;
};
using TPointArray = std::vector<TXYPoint>;

struct TTrace {
    TPointArray Points;
    TColor Color = clBlack;
    int32_t SymbolKind = 1;  // 0 dot, 1 circle, 2 square, 3 triangle, 4 diamond, 5 plus, 6 cross,
                             // 7 filled circle, 8 filled square
    bool Lines = true;
    bool Symbols = true;
    bool Visible = true;
    bool RightAxis = false;
};
using TTraceArray = std::vector<TTrace>;

// An automatic range over values from Min to Max (Min 1e30, Max -1e30 when there were none):
// 5 per cent wider on both ends; -1..1 without values or when the least is 0 and all are equal;
// all equal to V: V +- 5 per cent of |V|.
struct TXYRange {
    double Min = -1, Max = 1;
};
TXYRange XYAutoRange(double min, double max);

class TXYGraphics : public QWidget {
    Q_OBJECT
public:
    explicit TXYGraphics(QWidget* parent = nullptr);
    ~TXYGraphics() override;

    std::string X_Caption = "X-Axis";
    std::string Y_Left_Caption = "Y1-Axis";
    std::string Y_Right_Caption = "Y2-Axis";
    TColor X_Color = clBlue;
    TColor Y_Left_Color = clBlue;
    TColor Y_Right_Color = clGreen;
    bool X_GridOn = false;
    bool Y_Left_GridOn = false;
    bool Y_Right_GridOn = false;
    bool Y_Left_Auto = true;
    bool Y_Right_Auto = true;
    bool X_Auto = true;
    double Y_Left_0 = -1, Y_Right_0 = -1, X_0 = -1;
    double Y_Left_1 = 1, Y_Right_1 = 1, X_1 = 1;
    double Scale = 1.5;  // the characters' size relative to the window's font
    TColor XY_BackColor = clBtnFace;
    TColor XY_FrameColor = clBlue;
    int32_t XY_LeftPerCent = 10, XY_RightPerCent = 90, XY_TopPerCent = 10, XY_BottomPerCent = 80;
    int32_t XY_LeftPixels = 0, XY_RightPixels = 0, XY_TopPixels = 0, XY_BottomPixels = 0;
    bool XY_ClipOn = false;
    int32_t XY_SymbolSize = 8;
    int32_t XY_Ruler_X = 2, XY_Ruler_Y = 2;
    bool XY_FixedNumberFormat = true;
    double X_ScaleFactor = 1, Y_Left_ScaleFactor = 1, Y_Right_ScaleFactor = 1;

    TTraceArray Traces;

    // Setting the grids repaints; the ruler follows the mouse while it is on.
    void SetGrids(bool x, bool yLeft, bool yRight);
    void SetRulerOn(bool on);
    bool XY_RulerOn() const { return RulerOn; }

    // A trace with a copy of Points, symbol kind 1, lines, symbols, visible; its number.
    int32_t AddTrace(bool rightAxis, TColor color, const TPointArray& points);
    // The style of trace Index; Index, or -1 (nothing changed) when there is no such trace.
    int32_t SetTraceStyle(int32_t index, TColor color, bool rightAxis, int32_t symbolKind, bool lines, bool symbols,
                          bool visible);
    // The points of trace Index emptied (nothing beyond the last trace).
    void ClearTrace(int32_t index);
    // Every trace emptied, then the list.
    void ClearTraces();

    // The ranges the next painting uses: X, left Y, right Y.
    void Ranges(TXYRange& x, TXYRange& left, TXYRange& right) const;
    // The plot area of a surface of Size.
    QRect PlotArea(QSize size) const;
    void Render(QPainter& painter, QSize size) const;
    QImage RenderImage(QSize size) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool RulerOn = false;
    QPoint RulerAt{-1, -1};
};

}  // namespace quib
