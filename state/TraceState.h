// state/TraceState.h
#pragma once
#include "state/Colors.h"
#include "state/FloatTypes.h"
#include "state/FontSetting.h"

#include <array>
#include <cstdint>
#include <numbers>
#include <string>

namespace quib {

// The scale a trace was last shown with in one display format.
struct TScaleMemoryEntry {
    double YpDiv = 0;
    int32_t Ymult = 0;
    double YrefLevel = 0;
    double YRefPos = 0;
    bool valid = false;
};

// Where one marker symbol lies: the top-left corner of its image in the coordinates of the picture
// the diagrams are painted into, and whether it is shown. The tip of its pointer, which marks the
// point, is the middle of its bottom edge.
struct TMarkerSymbol {
    bool Visible = false;
    int32_t Left = 0;
    int32_t Top = 0;
};

// What the marker searches of one plotting pass found. Each search runs at most once per pass,
// on the first trace that shows its marker; later traces reuse the result. The indices stay
// after the pass: markers placed again between passes, and an edge whose extreme was not
// searched in the pass, use them.
struct TMarkerSearchState {
    // Search-done flags of the rectangular diagram, cleared when its pass starts: maximum,
    // minimum, zero crossing, absolute level from the left, from the right, the edge kinds 21,
    // 22, 24, 25, 31, 32, 34, 35, and the time-domain maximum.
    std::array<bool, 14> MarkerSearchDone{};
    int32_t MaxSearchIndex = 0;       // display index of the maximum found last
    int32_t MinSearchIndex = 0;       // display index of the minimum found last
    int32_t ZeroCrossIndex = 0;       // zero crossing at display position index + fraction
    double ZeroCrossFraction = 0;
    int32_t AbsLeftIndex = 0;         // first crossing of MarkerAbsLevel seen from the left
    double AbsLeftFraction = 0;
    int32_t AbsRightIndex = 0;        // first crossing of MarkerAbsLevel seen from the right
    double AbsRightFraction = 0;
    int32_t TimeMaxIndex = 0;         // point of the time-domain maximum
    // Radar diagrams: point indices of the last searches; the opening-angle edges are searched
    // once per pass of the chart diagram.
    int32_t RadarMaxIndex = 0;
    int32_t RadarMinIndex = 0;
    int32_t RadarLeftIndex = 0;
    int32_t RadarRightIndex = 0;
    bool RadarLeftDone = false;
    bool RadarRightDone = false;
};

// The print preview's settings.
struct TPrintSettings {
    int32_t Copies = 1;               // "PCopies="
    int32_t HAlign = 8;               // "PHAlign=", "PVAlign=": position sliders 0..1000
    int32_t VAlign = 24;
    bool ShowDate = true;             // "PSDate=", "PSTime="
    bool ShowTime = true;
    std::string Title = "QUIB Measurement";  // "PTitle="
    std::string Comment;              // "PComment="
    int32_t Orientation = 0;          // "PLSPT=": 0 portrait, 1 landscape
    int32_t MarkerSize = 8;           // "PMSize=": the "Size:" slider, 2..30
    int32_t Transparent = 1;          // "PMTrans="
    TFontSetting PrintTitleFont;      // "PTitleName=" ...
    TFontSetting PrintCommentFont;    // "PCommentName=" ...
};

// Program-wide settings of the six traces. The arrays are indexed by the trace number 1..6;
// entry 0 is unused.
struct TTraceState {
    std::array<bool, 7> TraceEnabled{false, true, true, false, false, false, false};  // trace shown
    std::array<TColor, 7> TraceColor{clBlack, clBlue, clRed, clRed, clFuchsia, clBlack, clBlack};
    std::array<bool, 7> TraceMarkersEnabled{true, true, true, true, true, true, true};
    std::array<int32_t, 7> TraceType{0, 0, 1, 2, 3, 4, 5};    // data source (data-space block) 0..96
    std::array<int32_t, 7> DisplayType{0, 0, 1, 2, 3, 4, 5};  // display format 0..35
    std::array<double, 7> YPerDiv{0, 10, 5, 2, 1, 20, 40};    // value units per division
    std::array<int32_t, 7> YMult{};                          // SI prefix step of the readouts
    std::array<double, 7> YRefLevel{0, 0, 11, 12, 13, 14, 15};  // value at the reference position
    std::array<double, 7> YRefPos{0, 10, 2, 3, 4, 5, 6};      // reference position, divisions above the bottom
    // Radar diagrams: the angle (radians) of the first and of the last point of each trace.
    std::array<double, 7> AngStart{};
    std::array<double, 7> AngStop{0, 2 * std::numbers::pi, 2 * std::numbers::pi, 2 * std::numbers::pi,
                                  2 * std::numbers::pi, 2 * std::numbers::pi, 2 * std::numbers::pi};
    // ScaleMemory[trace 1..6][format 0..35].
    std::array<std::array<TScaleMemoryEntry, 36>, 7> ScaleMemory{};
    int32_t ScaleTrace = 1;              // the trace whose scale the scale dialog edits
    bool MainControlsUpdating = false;   // the trace check boxes ignore clicks while set
    // The custom trace (1..6) the expression window edits, and the trace that chose it.
    int32_t CustomTraceNumber = 0;
    int32_t CustomTraceOwner = 0;
    // The captions of custom traces 1..6 ("ParserCaption<n>=", at most 8 characters), shown as
    // their data sources' names.
    std::array<std::string, 7> CustomTraceCaptions{"", "Cus1", "Cus2", "Cus3", "Cus4", "Cus5", "Cus6"};
    // Time domain of trace n [1..6]: the gate is on ("Gate<n>="); the transform's mode.
    std::array<bool, 7> GateOn{};
    std::array<int32_t, 7> FFTMode{};

    // Markers 1..12 (entry 0 unused), shared by all six traces. A marker in use has a kind
    // (below 100 frequency markers, 100..199 time-domain markers, 200 and above radar markers)
    // and an x value: a frequency in Hz, a sweep-point position in a zero-span sweep, a time in
    // seconds for time markers, an angle in degrees for radar markers. MarkerPos is its position
    // on the displayed axis as a fraction 0..1. Markers in use occupy slots 1..k without gaps.
    std::array<bool, 13> MarkerEnabled{};
    std::array<int32_t, 13> MarkerKind{};
    std::array<double, 13> MarkerFreq{};
    std::array<double, 13> MarkerPos{};
    // Readouts written when the markers are drawn (Windows-1252 texts): the x text of each
    // marker, and per trace [1..6] and marker the value text and a delta marker's difference to
    // its reference.
    std::array<std::string, 13> MarkerXText;
    std::array<std::array<std::string, 13>, 7> MarkerValueText;
    std::array<std::array<std::string, 13>, 7> MarkerDeltaText;
    // The marker's point on trace t: on the rectangular diagram MarkerIm is the plotted value;
    // on the chart diagram the two are the parts of the chart point (the reflection for a Smith
    // trace). MarkerData is the trace's data value there.
    std::array<std::array<double, 13>, 7> MarkerRe{};
    std::array<std::array<double, 13>, 7> MarkerIm{};
    std::array<std::array<TComplex, 13>, 7> MarkerData{};
    // The symbol of marker m on trace t, and the second symbol shown while a radar marker is
    // dragged.
    std::array<std::array<TMarkerSymbol, 13>, 7> MarkerSymbols{};
    std::array<std::array<TMarkerSymbol, 13>, 7> RadarDragSymbols{};
    int32_t RefMarker = 1;            // "RefMarker=": reference of frequency delta markers (kind 3)
    int32_t TRefMarker = 1;           // "TRefMarker=": reference of time delta markers (kind 103)
    int32_t PhiRefMarker = 1;         // "PhiRefMarker=": reference of radar delta markers (kind 203)
    bool IsRefMarker = false;         // "IsRefMarker=": a frequency delta marker has been set
    bool IsRefPhiMarker = false;      // "IsRefPhiMarker=": a radar delta marker has been set
    int32_t TrackedMarker = -1;       // marker followed by frequency tracking, -1 none
    int32_t TrackedTrace = 1;         // the trace of the tracked marker
    // The sweep dialog's frequency edit a program command writes: 1 start, 2 stop, 3 centre, -1 none.
    int32_t SweepEditSource = -1;
    // Levels of the band-edge and absolute-level markers in the plotted units of the trace
    // they were set on; the relative ones never negative.
    double MarkerBWLevel = 0;         // bandpass and opening angle: below the maximum
    double MarkerBNLevel = 0;         // bandstop: above the minimum
    double MarkerDownLLevel = 0;
    double MarkerDownRLevel = 0;
    double MarkerUpLLevel = 0;
    double MarkerUpRLevel = 0;
    double MarkerAbsLevel = 0;
    std::string MarkerBWLevelStr;
    std::string MarkerBNLevelStr;
    // Indicator characters of the x texts (Windows-1252 codes).
    char MaxChar = 4;
    char MinChar = 2;
    char LeftChar = 27;
    char RightChar = 26;
    int32_t MarkerSmith = 0;          // "MarkerSmith=": Smith markers read 0 S, 1 Z, 2 Y
    int32_t CaptionTrace = 0;         // trace of the last band-edge or absolute-level search
    TMarkerSearchState MarkerSearch;
    // A marker symbol being dragged: Dragging while a press on a draggable object lasts,
    // MarkerGrabbed when that press hit the symbol of marker DragMarker on trace DragTrace.
    bool Dragging = false;
    bool MarkerGrabbed = false;
    // 1 while the marker window or the time-marker window is active: dragging a marker on the
    // main window then does nothing.
    int32_t WindowActive = 0;
    int32_t DragTrace = 0;
    int32_t DragMarker = 0;
    // At the press on a marker symbol: its left edge, its x value and the level of its group,
    // so every move step measures from the press point.
    int32_t DragStartLeft = 0;
    double DragStartValue = 0;
    double DragStartLevel = 0;
    bool MarkerRightPressed = false;  // the last press was a right press on a symbol
    // The marker chosen by the last press on the caption or the last right press on a symbol.
    int32_t PopupMarkerIndex = 0;
    // The level input window's trace choice per level: bandpass, left down, right down,
    // bandstop, left up, right up, absolute.
    std::array<int32_t, 7> LevelTraceChoice{};
    bool MarkerCaptionLocked = false;  // "Lock Position": the caption is not dragged

    // "Screensaver=": the desktop's screen saver 0 as the desktop has it, 1 held off, 2 held
    // off while a sweep runs.
    int32_t ScreenSaverMode = 2;
    // Data source of the time-domain transform of trace n ("FFTSource<n>="): 0 S21, 1 S11,
    // 2 S12, 3 S22, 4..7 Mem1..Mem4, 33..38 custom traces.
    std::array<int32_t, 7> FFTSource{0, 0, 1, 2, 3, 4, 5};

    // Work on the data spaces after every complete sweep ("Average=" bit 0 averaging, bit 1
    // peak hold, of AverageSource into AverageTarget; "AutoSave<n>=" copies of AutoSaveSource[n]
    // into AutoSaveTarget[n], n 1..4; "Hilbert=" of HSrc into plot space HDest). Averaging and
    // peak hold share the count, which is not kept.
    bool AveragingOn = false;
    bool PeakHoldOn = false;
    int32_t AverageSource = 0;  // data space 0..7
    int32_t AverageTarget = 4;  // memory 4..7
    int32_t AveragingCount = 0;
    std::array<bool, 5> AutoSave{};
    std::array<int32_t, 5> AutoSaveSource{0, 0, 1, 2, 3};
    std::array<int32_t, 5> AutoSaveTarget{0, 7, 6, 5, 4};
    bool Hilbert = false;
    int32_t HSrc = 0;   // data space 0..7
    int32_t HDest = 0;  // plot space 0..3
    // The trace source chosen with "Copy Trace" for the pastes that follow; -1 none yet.
    int32_t CopiedTraceSource = -1;

    // The main window's trace check boxes [1..6] that are shown ("CheckBoxes="); an enabled
    // trace always has its box.
    std::array<bool, 7> TraceCheckBoxShown{false, true, true, false, false, false, false};
    // Time domain of trace n [1..6]: window function ("FFTWindow<n>=": 0 rectangular, 1 Hamming,
    // 2 Hanning, 3 Blackman, 4 Blackman squared), lowpass form ("FFT_TPF<n>="); "TimeImpulsNorm=":
    // 0 normalised to the impulse height, 1 unnormalised.
    std::array<int32_t, 7> FFTWindow{};
    std::array<bool, 7> FFT_TPF{};
    int32_t TimeImpulsNorm = 0;
    // Item indices of the data-space copy selectors ComboFrom and ComboTo.
    int32_t ComboFromIndex = 0;
    int32_t ComboToIndex = 0;
    int32_t LCRDigits = 2;            // "LCR_Post": decimals of the LCR readout
    int32_t LCRDataSpace = 0;         // data space of the LCR readout, the LCR trace's source
    // The cursor readout: the trace it follows (1..6, -1 off, "CursorOn="), its label's place
    // and font.
    int32_t CursorTrace = -1;
    int32_t CursorLabelLeft = 0;
    int32_t CursorLabelTop = 0;
    TFontSetting CursorFont;
    // The marker caption: place ("MarCapLeft=", "MarCapTop="), transparency, font ("MarName=").
    int32_t MarCapLeft = 54;
    int32_t MarCapTop = 0;
    bool MarCapTransparent = false;
    TFontSetting MarkerCaptionFont;
    TPrintSettings Print;

    void Reset() { *this = TTraceState{}; }
};

inline TTraceState Traces;

}  // namespace quib
