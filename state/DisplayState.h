// state/DisplayState.h
#pragma once
#include "state/Colors.h"
#include "state/FloatTypes.h"
#include "state/FontSetting.h"

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// A free text over the diagrams: 0 the title, 1..6 one per trace (shown only with its trace),
// 7 the limit tester's. Left and top in pixels of the main window's client area.
struct TAnnotation {
    bool Shown = false;
    std::string Caption;
    int32_t Left = 30;
    int32_t Top = 30;
};

// The background picture painted by the drawing plug-in, as the settings keep it.
struct TBackgroundPicture {
    bool Autoload = false;       // "svg_autoload=": plug-in and drawing loaded at start
    std::string FileName;        // "svg_filename=": the drawing
    std::string DrawletName;     // "drawletname=": the plug-in library (no default)
    double X = 0;                // "svg_x=": horizontal offset, fraction of the picture width
    double Y = 0;                // "svg_y=": vertical offset, fraction of the picture height
    double Zoom = 1;             // "svg_zoom="
    double XZoom = 1;            // "svg_xzoom=": extra horizontal zoom
    int32_t Box = 2;             // "svg_box=": placement 1 rectangular grid, 2 Smith grid, 3..6 fixed corners
    int32_t Opacity = 0;         // "svg_opacity=": 0..20, opacity = Opacity / 20
    double Angle = 0;            // "svg_angle=": rotation, degrees
    int32_t Pos = 0;             // "svg_pos=": 0 behind the grids, 1 in front of them
    int32_t Crop = 0;            // "svg_crop=": 0 none, 1 outside the rectangular grid, 2 outside the Smith grid
    bool Transparent = true;     // "svg_transparent=": the picture's background lets the layers below show
};

// The state before one zoom step of the rectangular diagram, so that the step can be undone.
struct TZoomHistoryEntry {
    int32_t Trace = 1;         // trace whose vertical scale the step changed
    double DispFStart = 0;     // Hz
    double DispFStop = 0;      // Hz
    int32_t ZoomStartIndex = 0;
    int32_t DispPoints = 0;
    double TStart = 0;         // s
    double TStop = 0;          // s
    double YBottom = 0;        // the trace's values at the bottom and top edge
    double YTop = 0;
};

// Program-wide display settings of the diagrams. The per-trace settings (source, format,
// colour, scale) are the trace model's, in state/TraceState.h.
struct TDisplayState {
    bool RedrawRequested = false;  // any subsystem asks the display timer to redraw
    // Set while code fills edit controls: the change handlers of the port-extension, grid and
    // trace controls then leave the settings alone.
    bool ControlsUpdating = false;
    bool SkipNextPaint = false;       // the next paint of the rectangular diagram only clears it
    bool SkipNextPolarPaint = false;  // the same for the Smith / polar diagram
    bool StorageScreenActive = false; // "StorageScreen=": the storage images are shown over the diagrams
    bool LayoutDirty = true;          // the next redraw lays the main window out first
    // The marker symbols' geometry, from the screen's resolution or the marker size setting.
    int32_t MarkerSymbolWidth = 8;    // pixels: the pointer triangle's width
    int32_t MarkerSymbolW = 8;        // pixels: the symbol's width
    int32_t MarkerSymbolH = 0;        // pixels: the symbol's height, fixed when the symbols are made; 0: not yet
    int32_t MarkerPenWidth = 1;
    int32_t MarkerTextTop = -1;       // the number's top inside the symbol
    int32_t MarkerFontSize = 8;       // points of the number

    // Rectangular grid.
    int32_t yDivs = 10;              // "yDivs=": vertical divisions
    int32_t xDivs = 10;              // horizontal divisions of a linear or listed axis
    int32_t LOGxDivs = 10;           // logarithmic axis: 1 no grid, above 9 sub-lines 2..9 per decade
    bool VGrid = true;               // vertical lines
    bool HGrid = true;               // horizontal lines with the scale texts
    bool FGridMarkings = false;      // frequency labels at the vertical lines
    bool FREQADAPTEDGRID = false;    // linear axis divided at whole multiples of a decade step
    double AdaptedGridStep = 0;      // Hz, the step the adapted grid drew last
    TColor GridColor = clBlack;      // clBtnFace: no grid
    int32_t GridLineWidth = 1;       // 1..9
    int32_t TraceLineWidth = 1;      // "TraceLineWidth=": pixels, 1..9
    TColor BackColor = clWhite;          // the background the user chose
    TColor DiagramBackColor = clWhite;   // the background painted; clBtnFace: none
    bool TransScr = false;               // "Transparent Screen"
    TColor TextColor = clBlack;
    bool MarkerUniColor = false;     // "MarkerUniColor=": every marker symbol in MarkerColor
    TColor MarkerColor = clWhite;    // "MarkerColor="
    TColor RefColor = clRed;
    TColor GateColor = clGreen;
    bool RefLineThere = true;
    std::array<double, 2> YRefLine{8, 5};  // reference lines, divisions above the bottom

    // Scale texts of the rectangular diagram.
    int32_t LeftScaleTrace = 0;      // "YGridMarkingL=": trace 1..6 labelled on the left axis, 0 none
    int32_t RightScaleTrace = 0;     // the same on the right axis
    // yDivs + 1 texts each, entry 0 at the top line of the grid.
    std::vector<std::string> LeftScaleTexts;
    std::vector<std::string> RightScaleTexts;
    int32_t ScaleHeaderMode = 0;     // 1 "Trace" and the number, 2 entry 0 of the texts, else none
    int32_t ScaleTextColorMode = 0;  // 1 scale texts in their trace's colour, else GridColor
    // The lowest SI prefix step (steps of 10^3) of each display format; a trace's readouts use
    // this step plus its YMult.
    std::array<int32_t, 36> FormatPrefixBase{0, 0, 0, -5, -5, -5, 0, 0, -4, -4, -1, -1,
                                             -1, -5, -3, -2, -2, -1, -1, -5, -3, 0, 0, 0,
                                             -5, -5, 0, 0, 0, -2, 0, 0, -3, -5, -5, -5};
    std::array<std::string, 7> TraceUnit{"", "dB", "dB", "dB", "dB", "dB", "dB"};  // [1..6]

    // Frequency bands in the background. "HiColor": the band colours (HiColorS for the bands
    // whose flag is set).
    bool showbands = false;
    std::string bandfile;
    TColor HiColor = clWhite;
    TColor HiColorS = clWhite;
    int32_t ZoomShading = 30;        // percent of the trace colour in the faded (unzoomed) parts

    // Smith chart and polar grid.
    TColor SmithGridColor = clBlack;     // outer circle, real axis, impedance grid; clBtnFace: none
    TColor SmithYGridColor = clBlack;    // admittance grid
    TColor SmithRGridColor = clBlue;     // VSWR circles
    TColor SmithcQColor = clWhite;       // constant-Q arcs
    bool ZGridOn = true;                 // "Z-Grid="
    bool YGridOn = false;                // "Y-Grid="
    bool VSWRCirclesOn = false;          // "C-Grid="
    bool QCirclesOn = false;             // "CQ-Grid="
    // Normalised resistance circles and reactance arcs, and their labels (normalised, in ohms
    // and in millisiemens at 50 ohms; Unicode for the ohm sign).
    TFloatArray ReSmithLines{1.0 / 3, 1, 3};
    TFloatArray ImSmithLines{1.0 / 3, 1, 3};
    std::array<std::vector<QString>, 3> ReSmithLabels;
    std::array<std::vector<QString>, 3> ImSmithLabels;
    TFloatArray VSWRCircles;
    TFloatArray QCircles;
    bool SmithMarkings = false;          // labels on the Smith grid
    int32_t SmithMarkingType = 0;        // 0 normalised labels, else ohm / millisiemens
    bool RefCircleThere = false;
    double RefCircR = 0.5;               // radius of the reference circle, fraction of the chart's
    TColor RefCircColor = clRed;
    TColor PolarGridColor = clBlack;     // clBtnFace: no polar grid
    bool PolarRGrid = true;              // radius circles
    bool PolarPhiGrid = true;            // angle spokes
    int32_t rDivs = 5;                   // radius circles; division count of polar and radar scales
    int32_t phiDivs = 8;                 // spokes
    int32_t PolarPhiMarkings = 2;        // angle labels: 0 none, 1 mathematical, 2 compass, 3 by kind
    TComplex RenormZ0{50, 0};            // ohm, reference of the renormalised Smith chart

    // The displayed axis: a window of consecutive sweep points. Unzoomed it is the whole sweep.
    int32_t ZoomStartIndex = 0;      // first displayed point
    int32_t DispPoints = 200;        // displayed points
    double DispFStart = 1e6;         // Hz, first displayed point
    double DispFStop = 60e6;         // Hz, last displayed point
    double TStart = 0;               // "TStart=": start of the time-domain axis, s
    double TStop = 1e-9;             // "TStop=": stop of the time-domain axis, s
    double GateStart = 0;            // s
    double GateStop = 0;             // s
    // Set while code writes the time edits of the time-domain settings (a unit change, a gate
    // dragged on the diagram): their change handlers then store nothing.
    bool TimeEditUpdateLock = false;
    bool ZoomActive = false;
    int32_t ZoomMode = 2;            // 0 x only, 1 y only, 2 x and y
    std::vector<TZoomHistoryEntry> ZoomHistory;  // newest last
    double IncFC = 1e6;              // Hz, wheel step of Center, Start and Stop
    double IncFS = 1e6;              // Hz, wheel step of Span

    // Derived from the shown traces at every redraw.
    bool SmithShown = false;         // format 1 or 23
    bool SmithRenShown = false;      // format 23
    bool PolarShown = false;         // format 24, 25 or 26
    bool LCRShown = false;           // format 27
    bool RectShown = false;          // any other format
    bool TimeShown = false;          // trace n shows its own time-domain view (38 + n)
    bool GatedShown = false;         // trace n shows its own gated view (44 + n)
    bool RadarShown = false;         // no time-domain trace, format 25 or 26
    bool FreqShown = false;          // no time-domain trace, format other than 25 and 26
    bool FreqReadoutShown = false;   // no time-domain trace, format other than 25, 26 and 27
    int32_t TimeTrace = 0;           // the last trace that shows its own time-domain view

    int32_t DiagramTop = 12;         // top edge of the diagrams in the main window

    std::array<TAnnotation, 8> Annotations{{{false, "Annotation Title", 30, 30},
                                            {false, "Annotation Trace1", 30, 50},
                                            {false, "Annotation Trace2", 30, 70},
                                            {false, "Annotation Trace3", 30, 90},
                                            {false, "Annotation Trace4", 30, 110},
                                            {false, "Annotation Trace5", 30, 130},
                                            {false, "Annotation Trace6", 30, 150},
                                            {false, "Annotation7", 30, 170}}};
    TBackgroundPicture BackgroundPicture;

    void Reset() { *this = TDisplayState{}; }

    int32_t DiagramWidth = 1;        // pixels of the rectangular diagram, kept by the main window's layout

    // Settings of the grid options window and the main window kept in the common settings file.
    int32_t DefaultW = 640;             // "DefaultW=", "DefaultH=": the size "Apply Size" sets
    int32_t DefaultH = 480;
    bool ExtendBackColor = false;       // "ExtendBackColor=": background over the whole window
    TColor ProgressBarColor = clGreen;  // "ProgressBarColor=": the sweep progress shape
    bool OverlayUnzoomed = false;       // "OverlayUnzoomed=": a zoomed trace over its unzoomed view
    int32_t CircType = 1;               // "CircType=": mode of the VSWR circles
    int32_t GridOptionsPage = 0;        // "gridoptionspage="
    std::array<int32_t, 5> GridsColWidth{50, 80, 80, 80, 80};
    // The fonts of the annotation labels: the title's, and the one the others share.
    TFontSetting AnnotationTitleFont;
    TFontSetting AnnotationFont;
};

inline TDisplayState Display;

}  // namespace quib
