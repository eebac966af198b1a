// state/CalibrationState.h
#pragma once
#include "state/FloatTypes.h"

#include <array>
#include <cstdint>
#include <string>

namespace quib {

// Bits of the calibration status words: the standards measured for a slot, and the correction
// terms of the slot in use.
inline constexpr uint32_t CalShort = 0x01;
inline constexpr uint32_t CalOpen = 0x02;
inline constexpr uint32_t CalLoad = 0x04;
inline constexpr uint32_t CalReflect = 0x07;     // the one-port calibration is complete
inline constexpr uint32_t CalIsolation = 0x08;
inline constexpr uint32_t CalThru = 0x10;
inline constexpr uint32_t CalThruMatch = 0x20;
inline constexpr uint32_t CalLLCFirst = 0x10000;  // low-loss capacitor standard k: CalLLCFirst << k

// Program-wide state of the calibration. Slots: 0 forward current, 1 forward master, 2 reverse
// current, 3 reverse master calibration; the current direction's slot is Sweep.MeasDirection.
struct TCalibrationState {
    // Port extensions, seconds: the ideal extension of port 1 and of port 2, and the thru delay
    // that shifts the transmission against the reflection reference planes.
    double PortExtDelay1 = 0;
    double PortExtDelay2 = 0;
    double PortExtThruDelay = 0;

    std::array<uint32_t, 4> CalStatus{};    // correction terms in use; the only word the correction tests
    std::array<uint32_t, 4> CalMeasured{};  // standards whose readings are stored
    // The two words of the current slots when the master calibration was taken (forward, reverse).
    std::array<uint32_t, 2> MasterCalStoredStatus{};
    std::array<uint32_t, 2> MasterCalStoredMeasured{};
    bool MasterCalActive = false;
    TFloatArray MasterCalFreqs;         // Hz, the loaded master calibration's grid; empty when none
    std::string MasterCalFileName;      // a file name in the program folder

    // Which isolation and thru terms the transmission correction uses, per direction (0..8).
    std::array<int32_t, 2> CalSourceCode{};
    // Slots of the full two-port correction: forward reflect, thru, thru match, then the same
    // in reverse.
    std::array<int32_t, 6> CalSourceSlots{0, 0, 0, 2, 2, 2};

    // Raw standard readings and one-port terms per slot, NumPoints entries each.
    std::array<TComplexArray, 4> MeasShort;
    std::array<TComplexArray, 4> MeasOpen;
    std::array<TComplexArray, 4> MeasLoad;
    std::array<TComplexArray, 4> MeasIsolation;
    std::array<TComplexArray, 4> MeasThru;
    std::array<TComplexArray, 4> MeasThruMatch;
    std::array<TComplexArray, 4> OnePortA;
    std::array<TComplexArray, 4> OnePortB;
    std::array<TComplexArray, 4> OnePortC;
    std::array<std::array<TComplexArray, 8>, 4> LLCMeasured;

    // The low-loss capacitor standard the calibration window measures next (0..7), -1 none.
    int32_t SelectedLLCStandard = -1;
    // The reflection readings of the last sliding-load position measured.
    TComplexArray SlidingLoadMeasurement;

    // The corrected S-parameters of the last sweep before de-embedding: S21, S11, S12, S22.
    std::array<TComplexArray, 4> CorrectedS;

    // Real-time display correction: 0 simple thru, 1 enhanced thru with ideal load match,
    // 2 enhanced thru, 3 full correction allowed, 4 full correction enforced.
    int32_t DisplayCalOption = 3;

    // The calibration kit: 0 simple model, 1 ideal standards, 2 expressions. The simple thru has
    // the delay CalDelThru (s) and the real transmission factor CalTThru.
    int32_t CalStandardModel = 0;
    double CalDelThru = 0;
    double CalTThru = 1;

    // The text the comment window edits, line breaks stored as "!!".
    std::string CommentText;
    void Reset() { *this = TCalibrationState{}; }
};

inline TCalibrationState Calibration;

}  // namespace quib
