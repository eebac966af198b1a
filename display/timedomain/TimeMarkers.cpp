// display/timedomain/TimeMarkers.cpp
#include "display/timedomain/TimeMarkers.h"

#include "core/NumberFormat.h"
#include "display/traces/MarkerModel.h"
#include "display/timedomain/TimeDomain.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>

namespace quib {

bool AddTimeMarker(TTimeMarkerCommand command, int32_t mouseX, int32_t diagramWidth) {
    const int32_t m = FirstFreeMarker();
    if (m == 0) {
        ShowMarkerLimitMessage();
        return false;
    }
    Traces.MarkerEnabled[size_t(m)] = true;
    Traces.MarkerKind[size_t(m)] = command == TTimeMarkerCommand::Maximum ? MaximumTimeMarkerKind : NormalTimeMarkerKind;
    if (command == TTimeMarkerCommand::Delta) {
        Traces.TRefMarker = 1;
        for (int32_t j = m - 1; j >= 1; --j) {
            const int32_t kind = Traces.MarkerKind[size_t(j)];
            if (kind != DeltaTimeMarkerKind && IsTimeMarkerKind(kind)) {
                Traces.TRefMarker = j;
                Traces.MarkerKind[size_t(m)] = DeltaTimeMarkerKind;
                Traces.IsRefMarker = true;
                break;
            }
        }
    }
    const double fraction = double(mouseX) / std::max(diagramWidth, 1);
    for (int32_t n = 1; n <= 6; ++n) {
        if (Traces.TraceType[size_t(n)] != TimeDomainBlock(n)) continue;
        Traces.MarkerFreq[size_t(m)] = Display.TStart + fraction * (Display.TStop - Display.TStart);
        UpdateMarkerVisibility(n, m);
    }
    Display.RedrawRequested = true;
    return true;
}

bool IsTimeMarkerWindowMarker(int32_t marker) {
    if (marker < 1 || marker > MaxMarkers || !Traces.MarkerEnabled[size_t(marker)]) return false;
    const int32_t kind = Traces.MarkerKind[size_t(marker)];
    return kind >= 100 && kind <= 109;
}

int32_t StepTimeMarker(int32_t marker, bool up) {
    if (up) {
        for (int32_t m = marker + 1; m <= MaxMarkers; ++m)
            if (IsTimeMarkerWindowMarker(m)) return m;
    } else {
        for (int32_t m = std::min(marker, MaxMarkers + 1) - 1; m >= 1; --m)
            if (IsTimeMarkerWindowMarker(m)) return m;
    }
    return marker;
}

bool SetTimeMarkerText(int32_t marker, const std::string& text) {
    if (marker < 1 || marker > MaxMarkers || text.empty() || text == "-") return false;
    double v = 0;
    if (!TryStrToFloat(text, v)) return false;
    const double seconds = v * std::pow(10.0, 3 * Core.TimeUnitIndex - 15);
    if (!std::isfinite(seconds)) return false;
    Traces.MarkerFreq[size_t(marker)] = seconds;
    Display.RedrawRequested = true;
    return true;
}

}  // namespace quib
