// Who started a sweep (Sweep.SweepRequester): the sweep-done handler hands the finished sweep back
// to its requester. The calibration standards' codes are those the calibration steps have always
// used, so they must not change.
#pragma once
#include <cstdint>

namespace quib {

inline constexpr int32_t RequesterSweepButtons = 0;  // an ordinary sweep of the sweep buttons
inline constexpr int32_t RequesterIsolation = 1;
inline constexpr int32_t RequesterThru = 2;
inline constexpr int32_t RequesterShort = 16;
inline constexpr int32_t RequesterOpen = 20;
inline constexpr int32_t RequesterLoad = 24;
inline constexpr int32_t RequesterSlidingLoad = 25;
inline constexpr int32_t RequesterThruMatch = 32;
inline constexpr int32_t RequesterLowLossCapacitor = 33;
inline constexpr int32_t RequesterCrystalTool = 64;
inline constexpr int32_t RequesterTwoPortSequence = 128;

// A calibration standard's sweep: every code from the isolation to the low-loss capacitor.
inline bool IsCalibrationRequester(int32_t requester) {
    return requester >= RequesterIsolation && requester <= RequesterLowLossCapacitor;
}

}  // namespace quib
