// state/SweepState.h
#pragma once
#include "state/FloatTypes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quib {

// One entry of a plot (memory) space: a frequency and the complex value there.
struct TMemPoint {
    double Freq = 0;  // Hz
    TComplex Value;
};
using TMemArray = std::vector<TMemPoint>;

// One segment of the frequency list editor: Points points from Start to Stop (Hz), shown in the
// unit UnitFactor (1, 1e3, 1e6 or 1e9).
struct TAFListSegment {
    double Start = 0;
    double Stop = 0;
    int32_t Points = 1;
    double UnitFactor = 1e6;
};
using TAFList = std::vector<TAFListSegment>;

// One clock segment of the frequency grid: from grid point StartPoint on, the DDS clocks run with
// these multipliers. The list ends with an entry whose StartPoint is 2147483647.
struct TSweepClockSegment {
    int32_t StartPoint = 0;
    int32_t LOMult = 0;
    int32_t RFMult = 0;
    double Premult = 0;
    int32_t PremultIndex = 0;
};

// Program-wide state of the measurement engine. Every subsystem reads and writes it directly,
// from the GUI thread; the struct is plain data so tests can reset it.
struct TSweepState {
    int32_t NumPoints = 200;    // points of the sweep; every per-point array has this length
    TFloatArray Frequencies;    // Hz, one per point
    TComplexArray DataSpaces;   // 99 blocks of NumPoints values: point i of block k at k*NumPoints + i
    std::array<TComplexArray, 4> MeasS;  // raw readings of the last sweep: S21, S11, S12, S22
    // Plot spaces 0 .. 10, each with its own points in increasing frequency; spaces 0 .. 9
    // are shown resampled onto Frequencies in data spaces 23 .. 32.
    std::array<TMemArray, 11> PlotSpaces;
    std::array<int32_t, 7> DoSmooth{};  // [1..6]: smoothing aperture of each trace in percent of the sweep
    double TimePerPointMs = 0;          // time from one point to the next, ms
    // USB sweep timing: the instrument's 187.5 kHz timer counts TimePerPointCount times
    // TimerPrescaler per point.
    uint16_t TimePerPointCount = 1;
    uint8_t TimerPrescaler = 125;       // 125, 63 or Instrument.USBMinTimerMult
    bool USBReloadNeeded = true;        // the sweep must be loaded into the USB analyzer again
    bool DDSAutoMult = false;           // "DDSAutoMult=": clock multipliers from ActiveMultipliers
    TAFList ListSegments;               // the list editor's segments of a listed sweep
    double TXOffset = 0;                // Hz the DDS really is off the wanted frequency
    double FStart = 1e6;                // "FStart=": sweep start, Hz
    double FStop = 60e6;                // "FStop=": sweep stop, Hz
    int32_t SweepType = 1;              // "SweepType=": 1 linear, 2 logarithmic, 3 listed
    int32_t PointTimeMs = 0;            // parallel-port sweeps: 1 ms timer ticks per point
    int32_t MeasDirection = 0;          // 0 forward, 2 reverse
    bool LeftChannel = false;           // "LeftChannel=": the reference signal is on the left channel

    double SA_F_Offset = 0;          // Hz, spectrum analyzer: transmitter-to-receiver offset
    double SA_Offset_dB = -100;      // "SA_Offset_dB=": spectrum analyzer level offset, dB
    double SALevelFactor = 1e-5;     // 10^(SA_Offset_dB / 20), kept beside it by whoever sets it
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
    int32_t ModMode = 0;             // "ModMode=": modulation 0 none, 1 AM, 2 FM, 3 pulsed CW


    // Measured data beside DataSpaces. Every per-point array has NumPoints entries (S2PForward
    // and S2PReverse twice as many) once AllocatePointArrays has run.
    TFloatArray ListFreqs;               // the frequencies of a listed sweep
    std::array<TComplexArray, 4> MeasS;  // raw readings of the last sweep: S21, S11, S12, S22
    int32_t MeasSlot = 0;                // MeasS slot of the current direction's transmission: 0 forward, 2 reverse
    // The two-port buffer: forward S21 at i and S11 at NumPoints + i, reverse S12 at i and S22
    // at NumPoints + i; the flags tell that it (with data spaces 0..3), respectively the
    // three-port blocks 14..22, hold a complete measurement.
    TComplexArray S2PForward;
    TComplexArray S2PReverse;
    bool S2PBufferValid = false;
    bool S3PBufferValid = false;

    // Sweep bookkeeping read by the point storage. Mask bits: 1 S11, 2 S21, 4 S22, 8 S12.
    int32_t SweepMask = 0;                // S-parameters the sweep still has to deliver
    int32_t SweepMaskAtStart = 0;         // the same when the sweep started
    int32_t SeqState = 0;                 // S-parameters the sequence has acquired so far
    int32_t SweepKinds = 0;               // bit 0: the sweep measures a transmission, bit 1 a reflection
    bool BothDirectionsCalibrated = false;  // both directions have full correction sources

    // Set while a command rewrites the data spaces; the display preparation then leaves its
    // arrays alone.
    bool DataSpacesBusy = false;
    // The display preparation's output: one plotted value per point of the trace computed last,
    // and the plane points of a polar, Smith or radar trace with their companion values.
    TFloatArray DispValues;
    TComplexArray DispPointsA;
    TComplexArray DispPointsB;

    // Frequency grid of the QF6T family and the instrument libraries: every frequency is shown
    // divided back by these ("fScale=", "fOffset=").
    double fScale = 1;
    double fOffset = 0;
    std::vector<TSweepClockSegment> SweepClockSegments;  // the clock segments of the grid

    void Reset() { *this = TSweepState{}; }
};

// State headers hold data only, with inline instances, so that any subsystem may read them
// without linking the subsystem's code.
inline TSweepState Sweep;

}  // namespace quib
