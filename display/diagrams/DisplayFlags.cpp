// display/diagrams/DisplayFlags.cpp
#include "display/diagrams/DisplayFlags.h"

#include "state/DisplayState.h"
#include "state/TraceState.h"

namespace quib {

TDiagramKind DiagramKindOf(int32_t format) {
    switch (format) {
    case 1:
    case 23:
        return TDiagramKind::Smith;
    case 24:
        return TDiagramKind::Polar;
    case 25:
    case 26:
        return TDiagramKind::Radar;
    case 27:
        return TDiagramKind::LCR;
    default:
        return TDiagramKind::Rect;
    }
}

void DeriveShownFlags() {
    TDisplayState& d = Display;
    d.SmithShown = d.SmithRenShown = d.PolarShown = d.LCRShown = d.RectShown = false;
    d.TimeShown = d.GatedShown = d.RadarShown = d.FreqShown = d.FreqReadoutShown = false;
    d.TimeTrace = 0;
    for (int32_t n = 1; n <= 6; ++n) {
        if (!Traces.TraceEnabled[n]) continue;
        const int32_t f = Traces.DisplayType[n];
        switch (DiagramKindOf(f)) {
        case TDiagramKind::Smith:
            d.SmithShown = true;
            if (f == 23) d.SmithRenShown = true;
            break;
        case TDiagramKind::Polar:
        case TDiagramKind::Radar:
            d.PolarShown = true;
            break;
        case TDiagramKind::LCR:
            d.LCRShown = true;
            break;
        case TDiagramKind::Rect:
            d.RectShown = true;
            break;
        }
        if (Traces.TraceType[n] == 44 + n) d.GatedShown = true;
        if (IsTimeDomainTrace(n)) {
            d.TimeShown = true;
            d.TimeTrace = n;
        } else {
            if (f == 25 || f == 26) d.RadarShown = true; else d.FreqShown = true;
            if (f != 25 && f != 26 && f != 27) d.FreqReadoutShown = true;
        }
    }
}

}  // namespace quib
