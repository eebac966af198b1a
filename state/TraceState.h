// state/TraceState.h
#pragma once
#include <array>
#include <cstdint>
#include <numbers>

namespace quib {

// The scale a trace was last shown with in one display format.
struct TScaleMemoryEntry {
    double YpDiv = 0;
    int32_t Ymult = 0;
    double YrefLevel = 0;
    double YRefPos = 0;
    bool valid = false;
};

// Program-wide settings of the six traces. The arrays are indexed by the trace number 1..6;
// entry 0 is unused.
struct TTraceState {
    std::array<bool, 7> TraceEnabled{false, true, true, false, false, false, false};  // trace shown
    std::array<int32_t, 7> TraceType{0, 0, 1, 2, 3, 4, 5};    // data source (data-space block) 0..96
    std::array<int32_t, 7> DisplayType{0, 0, 1, 2, 3, 4, 5};  // display format 0..35
    std::array<double, 7> YPerDiv{0, 10, 5, 2, 1, 20, 40};    // value units per division
    std::array<int32_t, 7> YMult{};                          // SI prefix step of the readouts
    std::array<double, 7> YRefLevel{0, 0, 11, 12, 13, 14, 15};  // value at the reference position
    std::array<double, 7> YRefPos{0, 10, 2, 3, 4, 5, 6};      // reference position, divisions above the bottom

    // Radar diagrams: the angle (radians) of the first and of the last point of each trace.
    std::array<double, 7> AngStart{};
    std::array<double, 7> AngStop{0, 2 * std::numbers::pi, 2 * std::numbers::pi, 2 * std::numbers::pi,
                                  2 * std::numbers::pi, 2 * std::numbers::pi, 2 * std::numbers::pi};
    // ScaleMemory[trace 1..6][format 0..35].
    std::array<std::array<TScaleMemoryEntry, 36>, 7> ScaleMemory{};

    // Markers 1..12 (entry 0 unused): in use, frequency (Hz), and position on the displayed
    // axis as a fraction 0..1.
    std::array<bool, 13> MarkerEnabled{};
    std::array<double, 13> MarkerFreq{};
    std::array<double, 13> MarkerPos{};

    // "Screensaver=": the desktop's screen saver 0 as the desktop has it, 1 held off, 2 held
    // off while a sweep runs.
    int32_t ScreenSaverMode = 2;
    // "Hilbert=", "HSrc=", "HDest=": the Hilbert transform of data space HSrc into plot space
    // HDest (0..3) follows every redraw.
    bool Hilbert = false;
    int32_t HSrc = 0;
    int32_t HDest = 0;

    void Reset() { *this = TTraceState{}; }
};

inline TTraceState Traces;

}  // namespace quib
