// display/timedomain/TimeDomainView.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// What the time-domain windows need of the main window, which owns the Fourier engine, the time
// labels and the gate edges over the diagram. The window registers itself when it is created;
// without one the settings only change the state.
class TTimeDomainView {
public:
    virtual ~TTimeDomainView() = default;
    // Transforms trace N anew (with the window's engine and diagram width).
    virtual void ComputeTimeDomainTrace(int32_t n) = 0;
    // The time axis labels, the gate captions and edges follow the settings; a redraw follows.
    virtual void UpdateTimeLabels(const std::string& gateStartText, const std::string& gateStopText) = 0;
    // A marker's time changed: the diagram and the marker readouts are refreshed.
    virtual void TimeMarkerMoved() = 0;
};

void SetTimeDomainView(TTimeDomainView* view);
TTimeDomainView* TimeDomainView();

}  // namespace quib
