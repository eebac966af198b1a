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
    // The marker whose frequency a continuous sweep keeps centred (1..12), -1 none.
    int32_t TrackedMarker = -1;
    // Data source of the time-domain transform of trace n ("FFTSource<n>="): 0 S21, 1 S11,
    // 2 S12, 3 S22, 4..7 Mem1..Mem4, 33..38 custom traces.
    std::array<int32_t, 7> FFTSource{0, 0, 1, 2, 3, 4, 5};

    // Work on the data spaces after every complete sweep ("Average=" bit 0 averaging, bit 1
    // peak hold, of AverageSource into AverageTarget; "AutoSave<n>=" copies of AutoSaveSource[n]
    // into AutoSaveTarget[n], n 1..4; "Hilbert=" of HSrc into plot space HDest). Averaging and
    // peak hold share the count, which is not kept.
    bool AveragingOn = false;
    bool PeakHoldOn = false;
    int32_t AverageSource = 0;  // data space 0..7
    int32_t AverageTarget = 4;  // memory 4..7
    int32_t AveragingCount = 0;
    std::array<bool, 5> AutoSave{};
    std::array<int32_t, 5> AutoSaveSource{0, 0, 1, 2, 3};
    std::array<int32_t, 5> AutoSaveTarget{0, 7, 6, 5, 4};
    bool Hilbert = false;
    int32_t HSrc = 0;   // data space 0..7
    int32_t HDest = 0;  // plot space 0..3

    void Reset() { *this = TTraceState{}; }
};

inline TTraceState Traces;

}  // namespace quib
