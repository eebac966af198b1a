// display/diagrams/MainLayout.h
#pragma once
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>

namespace quib {

// Where the main window puts its diagrams and the labels that belong to them, in pixels of the
// client area (the area above the status bar). Pure geometry from the sizes of the controls and
// the display state (yDivs, the traces' reference positions, the reference lines, the time gate).

struct TMainLayoutInput {
    int ClientWidth = 0;
    int ClientHeight = 0;
    int SweepButtonWidth = 0;
    int SweepButtonHeight = 0;
    int ContButtonHeight = 0;
    int FrequencyLabelHeight = 0;   // one line of the range labels under the diagram
    int IndicatorHeight = 0;        // one indicator label (averaging, calibration, zoom ...)
    int IndicatorRight = 0;         // right edge of the zoom indicator, plus one
    int LabelFontHeight = 0;        // pixel height of the scale labels' font
    // Widths of the six traces' reference and division labels; 0 for a trace not shown.
    std::array<int, 7> RefLabelWidths{};
    // Heights of the reference labels shown; 0 for one not shown.
    std::array<int, 7> RefLabelHeights{};
    std::array<int, 7> DivLabelWidths{};
};

struct TMainLayout {
    int LeftMargin = 0;
    int RightMargin = 0;
    QRect PaintBox1;                // the rectangular diagram
    QRect PaintBox2;                // the chart diagram: the largest square at its top, centred
    QPoint SpeedButtonSweep;
    QPoint SpeedButtonCont;
    // Tops of the indicator column, counted up from the sweep button: LabelTr, LabelAv, LabelCal,
    // LabelDel, LabelZoom, LabelDir.
    std::array<int, 6> IndicatorTops{};
    // [1..6], centred on the trace's reference level; labels of levels too close to each other
    // stand one below the other, in the order of their levels.
    std::array<QPoint, 7> RefLabels{};
    std::array<int, 7> DivLabelTops{};   // [1..6]
    std::array<int, 2> RefLineTops{};    // the two horizontal reference lines
    int FrequencyLabelsTop = 0;          // first row under the diagram; the second follows it
    double XPixelsPerPoint = 0;
    double PlotHeight = 0;
    double PolarPixelSpan = 0;
};

// The diagrams' and labels' places for a client area and the current display state.
TMainLayout LayoutMainWindow(const TMainLayoutInput& in);

// The larger side of the window plus 100: the pixel limit of every drawing coordinate.
int32_t PixelMaxForWindow(int width, int height);

// The column of a time gate edge over the rectangular diagram (relative to its left edge):
// the fraction of Time on the time axis, within the diagram. False when the axis has no span.
bool GateMarkerColumn(double time, int width, int& column);
// A gate edge marker is shown when the gated and the time view are shown and the edge lies on
// the time axis (bounds included).
bool GateMarkerShown(double time);

// The client size the window needs for a rectangular diagram of W x H pixels: the labels'
// margins on both sides and the rows above and below it.
int FormWidthForDiagram(int w, const TMainLayoutInput& in);
int FormHeightForDiagram(int h, const TMainLayoutInput& in, int statusBarHeight);

}  // namespace quib
