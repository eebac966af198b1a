// The codes of App.ControlMode, App.InstrumentType and App.OperationMode by name, with the
// predicates every subsystem asks them through. The values are those the settings files and the
// calibration files store, so they must never change.
#pragma once
#include <cstdint>

namespace quib {

// ---- App.ControlMode ("ControlMode="): how a built-in model is driven ----------------------------
inline constexpr int32_t ControlModeLPT0 = 0;  // parallel port, "LPT Mode 0"
inline constexpr int32_t ControlModeLPT1 = 1;  // parallel port, "LPT Mode 1"
inline constexpr int32_t ControlModeUSB = 2;
// The second family drives its own hardware: none of the built-in interfaces is in use.
inline constexpr int32_t ControlModeNone = 99;
// No setting produces it; the signal generator's modulation ticks never run under it.
inline constexpr int32_t ControlModeNoModulation = -3;

// Every code below USB counts as a parallel-port mode, as the hardware paths always did.
inline bool IsParallelPortControl(int32_t controlMode) {
    return controlMode < ControlModeUSB;
}
inline bool IsUSBControl(int32_t controlMode) {
    return controlMode == ControlModeUSB;
}

// ---- App.InstrumentType ("QUIB="): the instrument family and model -------------------------------
// 0..999 the built-in models, -1 the second family (QF6T), -2 - k instrument library k of the
// library list (down to -999). Codes outside these ranges come only from a hand-edited settings
// file; the open comparisons (">= BuiltInModelFirst") and the ranges below treat them as before.
inline constexpr int32_t BuiltInModelFirst = 0;
inline constexpr int32_t BuiltInModelLast = 999;
inline constexpr int32_t InstrumentTypeQF6T = -1;
inline constexpr int32_t InstrumentTypeLibraryFirst = -2;  // library 0
inline constexpr int32_t InstrumentTypeLibraryLast = -999;

// The built-in models the program tells apart. Model 0 runs on the parallel port only, models 1
// and 2 share one clock-multiplier table, model 2 answers as "QX7MRL-QUIB" on the bus and model 3
// as "QX7MRL-QUIB 3" (it has the premultiplier, the temperature sensor and the larger flash).
inline constexpr int32_t BuiltInModel0 = 0;
inline constexpr int32_t BuiltInModel1 = 1;
inline constexpr int32_t BuiltInModel2 = 2;
inline constexpr int32_t BuiltInModel3 = 3;

inline bool IsBuiltInModel(int32_t type) {
    return type >= BuiltInModelFirst && type <= BuiltInModelLast;
}
inline bool IsQF6TFamily(int32_t type) {
    return type == InstrumentTypeQF6T;
}
inline bool IsInstrumentLibrary(int32_t type) {
    return type >= InstrumentTypeLibraryLast && type <= InstrumentTypeLibraryFirst;
}

// ---- App.OperationMode ("QUIB_Mode=", low byte): what a built-in model measures ------------------
inline constexpr int32_t OperationModeNetworkAnalyzer = 0;
inline constexpr int32_t OperationModeExternalBridge = 1;
inline constexpr int32_t OperationModeRFIV = 2;
inline constexpr int32_t OperationModeSpectrumAnalyzer = 3;
inline constexpr int32_t OperationModeTwoBridges = 4;  // internal and external bridge
inline constexpr int32_t OperationModeCount = 5;

}  // namespace quib
