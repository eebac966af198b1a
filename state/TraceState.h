// state/TraceState.h
#pragma once
#include "state/Colors.h"

#include <array>
#include <cstdint>

namespace quib {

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
    // Angles of the first and the last point of a radar plot, radians.
    std::array<double, 7> AngStart{};
    std::array<double, 7> AngStop{0, 6.283185307179586, 6.283185307179586, 6.283185307179586,
                                  6.283185307179586, 6.283185307179586, 6.283185307179586};

    void Reset() { *this = TTraceState{}; }
};

inline TTraceState Traces;

}  // namespace quib
