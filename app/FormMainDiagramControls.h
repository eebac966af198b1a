// app/FormMainDiagramControls.h
#pragma once

#include <array>

class QCheckBox;
class QFrame;
class QLabel;
class QRubberBand;

namespace quib {

// The controls around and over the diagrams: each trace's controls on the bottom edge, the
// labels of zoom, tracking, time axis and Smith chart, the gate edges, the reference lines and
// the marker caption (app/FormMainDisplay.cpp, FormMainTraces.cpp).
// A part of TFormMain: plain pointers and values, set when the window creates its controls.
struct TFormMainDiagramControls {
    // The caption of each trace, 1..6, beside its check box: the name of its data source.
    std::array<QLabel*, 7> TraceSourceLabels{};
    // The other controls of each trace, 1..6, created by InitLibUSBAndDataSpaces: its display
    // format's name, its check box, the reference level and the value per division of its
    // scale, and its annotation.
    std::array<QLabel*, 7> TraceFormatLabels{};
    std::array<QCheckBox*, 7> TraceCheckBoxes{};
    std::array<QLabel*, 7> RefLabels{};
    std::array<QLabel*, 7> DivLabels{};
    std::array<QLabel*, 7> AnnotationLabels{};
    // "Zoom" while zoomed; right-click to unzoom. Null until created: the layout waits for it.
    QLabel* LabelZoom = nullptr;
    QLabel* LabelTr = nullptr;   // frequency tracking
    QLabel* LabelDel = nullptr;  // port extensions
    QLabel* LabelT0 = nullptr;   // start and stop of the time axis
    QLabel* LabelT1 = nullptr;
    QLabel* LabelS11 = nullptr;  // the renormalised Smith chart's reference impedance
    QLabel* LabelReZ0 = nullptr;
    QLabel* LabelImZ0 = nullptr;
    QLabel* L_LCR = nullptr;  // the LCR readout's place
    QLabel* LGL = nullptr;    // captions of the time gate's edges
    QLabel* LGR = nullptr;
    QLabel* SpecLabel = nullptr;  // the limit tester's result
    QFrame* GateL = nullptr;      // the time gate's edges over the diagram
    QFrame* GateR = nullptr;
    QFrame* RefLine = nullptr;  // the two horizontal reference lines
    QFrame* RefLine_ = nullptr;
    // The marker caption: column 0 the markers' positions, 1..6 the traces' values.
    std::array<QLabel*, 7> CaptionLabels{};
    QRubberBand* ZoomBox = nullptr;
};

}  // namespace quib
