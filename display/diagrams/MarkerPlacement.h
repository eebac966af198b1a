// display/diagrams/MarkerPlacement.h
#pragma once
#include "display/diagrams/DiagramData.h"

#include <QRect>

#include <cstdint>
#include <string>

namespace quib {

// The markers on the diagrams. While a plotting pass draws each trace, the marker hooks run the
// searches of the data-following kinds, store each marker's value on the trace, move its symbol
// so that the pointer's tip lies on the trace at the marker's point, and write the readout
// texts (Traces.MarkerXText, MarkerValueText, MarkerDeltaText). The symbols are painted later
// by the marker layer (MarkerSymbols.h). All of it works on the program state: one object may
// serve every pass, and a window keeps one to place a trace's markers again between passes.
//
// A range error (a trace, format, prefix step or reference outside its table, an index beyond
// the arrays) or a floating-point fault the rules do not absorb throws std::range_error; it
// ends the markers of that trace for the call, and the plotting pass goes on with the next
// trace.
class TMarkerPlacement : public TDiagramMarkerHooks {
public:
    explicit TMarkerPlacement(TDiagramData& data) : Data(data) {}

    // Rectangular diagram. The pass starts with every search-done flag cleared; each search
    // then runs once, on the first trace that handles its marker, and later traces show their
    // own values at the point found.
    void BeginXYPass(const QRect& box) override;
    // The frequency markers of trace t (1..6) in marker order, when its markers are switched on.
    // DispValues must hold the trace's plotted values, one per sweep point. Between passes it
    // places the markers again with the last searches' results (on the last pass's box).
    void DrawTraceMarkersXY(int32_t trace) override;
    // The time markers (normal 100, maximum 102, delta 103) of a trace drawn over its own
    // time-domain view.
    void DrawTimeMarkers(int32_t trace) override;
    // The status line of a dragged marker.
    void EndXYPass() override;

    // Chart diagram: Smith traces (format 1) by the reflection at the marker frequency;
    // renormalised Smith and polar traces (23, 24) by the prepared chart points; radar traces
    // (25, 26) by angle, with their maximum, minimum and opening-angle searches.
    void BeginChartPass(const QRect& box) override;
    void PlaceSmithMarkers(int32_t trace) override;
    void PlacePolarMarkers(int32_t trace, bool memorySource, int32_t format) override;
    void PlaceRadarMarkers(int32_t trace, bool memorySource, int32_t format) override;
    void EndChartPass() override;

    // One marker on one rectangular trace, by its kind; other kinds stay untouched.
    void DrawMarkerXY(int32_t trace, int32_t marker);
    // The display position (fractional display index) of a normal or delta marker.
    double MarkerAxisPosition(int32_t marker) const;
    // MarkerIm and MarkerData of the trace at display position Pos, interpolated linearly
    // between the two neighbouring points (not at the last sweep point).
    void InterpolateMarkerValue(int32_t trace, int32_t marker, double pos);

private:
    // Symbol of marker m on a rectangular trace at display position Pos and value V.
    void PlaceXY(int32_t trace, int32_t marker, double pos, double value);
    // Symbol of marker m at chart point (Re, Im), into the given symbol.
    void PlaceOnChart(int32_t trace, int32_t marker, double re, double im);
    void PlacePositionGroup(int32_t trace, int32_t marker, double pos);
    void PlaceExtreme(int32_t trace, int32_t marker, bool maximum);
    void PlaceCrossing(int32_t trace, int32_t marker);
    void PlaceEdge(int32_t trace, int32_t marker);
    void PlaceCentre(int32_t trace, int32_t marker);
    void ValueTexts(int32_t trace, int32_t marker);
    // The plotted value at display index D, and the trace's data value at sweep point P.
    double V(int32_t d) const;
    TComplex DataAt(int32_t trace, int32_t p) const;

    TDiagramData& Data;
    QRect RectBox{0, 0, 1, 1};
    QRect ChartBox{0, 0, 1, 1};
};

// The Smith readout of the reflection Re + i Im: Mode 0 the reflection ("  0.50-i 0.25"),
// 1 the impedance at 50 ohm (" 30ohm +i 40ohm"), any other the admittance (" 12mS -i 16mS").
void FormatSmithMarkerValue(int32_t mode, std::string& text, double re, double im);

// The status line of marker m on trace n: "Trace n / Marker ", its x text and its value, and on
// a Smith chart the impedance; empty for numbers outside the ranges.
std::string MarkerStatusText(int32_t n, int32_t m);
// The status line while marker DragMarker of trace DragTrace is dragged: False when no marker
// symbol is being dragged or its kind has no line.
bool MarkerDragStatusText(std::string& text);
// Shows that line on the status bar (through the marker view).
void ShowMarkerDragStatus();

}  // namespace quib
