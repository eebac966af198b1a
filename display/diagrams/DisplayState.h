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

    // "HiColor": the band colours of the rectangular diagram's background (stored colours,
    // 0x00BBGGRR), HiColorS for the bands whose flag is set.
    uint32_t HiColor = 0x00FFFFFF;
    uint32_t HiColorS = 0x00FFFFFF;
};

inline TDisplayState Display;

}  // namespace quib
