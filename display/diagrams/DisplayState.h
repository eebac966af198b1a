// display/diagrams/DisplayState.h
#pragma once
#include <cstdint>

namespace quib {

// Program-wide display settings of the diagrams.
struct TDisplayState {
    bool RedrawRequested = false;  // any subsystem asks the display timer to redraw

    void Reset() { *this = TDisplayState{}; }
};

inline TDisplayState Display;

}  // namespace quib
