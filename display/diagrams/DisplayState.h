// display/diagrams/DisplayState.h
#pragma once
#include <cstdint>

namespace quib {

// Program-wide display settings of the diagrams.
struct TDisplayState {
    bool RedrawRequested = false;  // any subsystem asks the display timer to redraw
    double TStart = 0;             // "TStart=": start of the time-domain axis, s
    double TStop = 1e-9;           // "TStop=": stop of the time-domain axis, s

    void Reset() { *this = TDisplayState{}; }
};

inline TDisplayState Display;

}  // namespace quib
