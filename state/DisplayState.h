// state/DisplayState.h
#pragma once
#include "state/FloatTypes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// Program-wide display settings of the diagrams.
struct TDisplayState {
    bool RedrawRequested = false;  // any subsystem asks the display timer to redraw
    double TStart = 0;             // "TStart=": start of the time-domain axis, s
    double TStop = 1e-9;           // "TStop=": stop of the time-domain axis, s

    // Scale texts of the rectangular diagram.
    int32_t LeftScaleTrace = 0;      // "YGridMarkingL=": trace 1..6 labelled on the left axis, 0 none
    int32_t RightScaleTrace = 0;     // the same on the right axis
    int32_t YDivisions = 10;         // "yDivs=": vertical divisions
    // SI prefix exponent (steps of 10^3) of the base unit of each display format.
    std::array<int32_t, 36> FormatPrefixExponent{0, 0, 0, -5, -5, -5, 0, 0, -4, -4, -1, -1,
                                                 -1, -5, -3, -2, -2, -1, -1, -5, -3, 0, 0, 0,
                                                 -5, -5, 0, 0, 0, -2, 0, 0, -3, -5, -5, -5};
    std::array<std::string, 7> TraceUnit{"", "dB", "dB", "dB", "dB", "dB", "dB"};  // [1..6]
    // YDivisions + 1 texts each, entry 0 at the top line of the grid.
    std::vector<std::string> LeftScaleTexts;
    std::vector<std::string> RightScaleTexts;

    // Smith chart grid: normalised resistance circles and reactance arcs, and their labels
    // (normalised, in ohms and in millisiemens at 50 ohms; Unicode for the ohm sign).
    TFloatArray ReSmithLines{1.0 / 3, 1, 3};
    TFloatArray ImSmithLines{1.0 / 3, 1, 3};
    std::array<std::vector<QString>, 3> ReSmithLabels;
    std::array<std::vector<QString>, 3> ImSmithLabels;

    int32_t TraceLineWidth = 1;      // "TraceLineWidth=": pixels, 1..9

    void Reset() { *this = TDisplayState{}; }

    // The displayed frequency axis: its ends (Hz), its points and the grid index of its first
    // point (0 outside zoom).
    double DispFStart = 1e6;
    double DispFStop = 60e6;
    int32_t DispPoints = 200;
    int32_t ZoomStartIndex = 0;
    int32_t DiagramWidth = 1;        // pixels of the rectangular diagram, kept by the main window's layout
    int32_t rDivs = 5;               // "rDivs=": radial divisions of the polar and radar diagrams
    TComplex RenormZ0{50, 0};        // "RealZ0=", "ImagZ0=": reference of the renormalised Smith chart, ohms

    // "HiColor": the band colours of the rectangular diagram's background (stored colours,
    // 0x00BBGGRR), HiColorS for the bands whose flag is set.
    uint32_t HiColor = 0x00FFFFFF;
    uint32_t HiColorS = 0x00FFFFFF;
};

inline TDisplayState Display;

}  // namespace quib
