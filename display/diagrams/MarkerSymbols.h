// display/diagrams/MarkerSymbols.h
#pragma once
#include "display/diagrams/DiagramRender.h"
#include "state/Colors.h"

#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>

namespace quib {

// The marker symbols over the diagrams: the marker number above a pointer triangle whose tip,
// the middle of the bottom edge, marks the point. The placement (Traces.MarkerSymbols, written
// while the traces are drawn) says where each lies in the picture; this layer paints them above
// all traces and finds the symbol under the mouse.

// The pixel height of the marker number's font: MarkerFontSize points at the screen's resolution.
int32_t MarkerFontPixels();
// The size the symbols get when they are made for the present geometry: MarkerSymbolW wide,
// the font's pixel height plus MarkerSymbolWidth high.
QSize MarkerSymbolSizeForMetrics();
// The symbols made anew for the present geometry (the main window's CreateMarkerSymbols):
// MarkerSymbolH fixed, every symbol parked and hidden.
void SetupMarkerSymbol();
// The size of the symbols as made: MarkerSymbolW x MarkerSymbolH (before the symbols were made,
// the size for the present geometry).
QSize MarkerSymbolSize();

// One symbol of Size with its top-left corner at TopLeft: the text centred over
// MarkerSymbolWidth at MarkerTextTop, then the closed triangle, both in Color with
// MarkerPenWidth. Nothing else is painted: the symbol is see-through.
void DrawMarkerSymbol(QPainter& painter, QPoint topLeft, const QString& text, TColor color,
                      QSize size = MarkerSymbolSize());

// The colour of trace t's symbols: the common marker colour when that option is on.
TColor MarkerSymbolColor(int32_t trace);

// Every symbol that is placed visible and allowed by the visibility rule, trace by trace and
// marker by marker (later ones on top), and the radar drag symbols that are shown.
void PaintMarkerSymbols(QPainter& painter);

// The symbol under the picture point P: the topmost painted one whose image contains P.
// Trace and Marker are 0 when there is none.
struct TMarkerHit {
    int32_t Trace = 0;
    int32_t Marker = 0;
};
TMarkerHit MarkerSymbolAt(QPoint p);

// The diagram layer of the marker symbols; the window's layers derive from it to add the
// background picture and the labels.
class TMarkerLayers : public TDiagramLayers {
public:
    void PaintMarkers(QPainter& painter, const TDiagramBoxes& boxes) override;
};

}  // namespace quib
