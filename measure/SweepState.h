// measure/SweepState.h
#pragma once
#include "core/FloatTypes.h"

#include <cstdint>

namespace quib {

// Program-wide state of the measurement engine. Every subsystem reads and writes it directly,
// from the GUI thread; the struct is plain data so tests can reset it.
struct TSweepState {
    int32_t NumPoints = 200;    // points of the sweep; every per-point array has this length
    TFloatArray Frequencies;    // Hz, one per point
    TComplexArray DataSpaces;   // 99 blocks of NumPoints values: point i of block k at k*NumPoints + i
    double FStart = 1e6;        // "FStart=": sweep start, Hz
    double FStop = 60e6;        // "FStop=": sweep stop, Hz
    int32_t SweepType = 1;      // "SweepType=": 1 linear, 2 logarithmic, 3 listed
    double TimePerPointMs = 0;  // USB sweeps: ms per point (timer prescaler * count / 187.5)
    int32_t PointTimeMs = 0;    // parallel-port sweeps: 1 ms timer ticks per point

    double SA_F_Offset = 0;          // Hz, spectrum analyzer: transmitter-to-receiver offset
    int32_t OfsSweepMode = 0;        // not 0: offset sweep with the offset plan
    // Switch codes of the detector (control-byte bits) and of the USB S11/S21 switch.
    uint8_t ReflectionControlBits = 16;
    uint8_t TransmissionControlBits = 0;
    int32_t ReflectionSwitchBit = 0;
    int32_t TransmissionSwitchBit = 1;
    // Signal generator.
    double SigGenFreq = 1000000;     // Hz
    double SigGenFreqLO = 0;         // Hz
    int32_t SigGenAmp = 16383;       // 14-bit level code
    double SigGenAmpRes = 10;        // level display resolution factor, 10 or 1000
    double ModAMi = 100;             // AM index in percent
    double AMDepth = 100;            // AM depth in percent

    void Reset() { *this = TSweepState{}; }
};

// State headers hold data only, with inline instances, so that any subsystem may read them
// without linking the subsystem's code.
inline TSweepState Sweep;

}  // namespace quib
