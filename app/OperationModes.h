#pragma once
#include "state/AppCodes.h"

#include <array>
#include <cstdint>
#include <string>

namespace quib {

// The operation modes of the built-in analyzer: 0 network analyzer, 1 external bridge, 2 RF-IV,
// 3 spectrum analyzer, 4 internal and external bridge. Each has its own calibration file and
// master calibration file in the program folder; the spectrum analyzer keeps its own set of sweep
// parameters, the other modes share the network analyzer's.

// The main window's caption, and the text each mode adds to it.
inline constexpr const char* MainCaption = "QX7MRL  -  Vector Network Analyzer Software";
inline constexpr std::array<const char*, OperationModeCount> OperationModeCaptionSuffixes{
    "", " - External Bridge Mode", " - RF-IV Mode", " - Spectrum Analyzer Mode", " - Two Bridges Mode"};

// The four sweep parameters a mode takes with it.
struct TModeParameters {
    int32_t SamplesPerPeriod = 4;
    int32_t SampleRate = 48000;
    int32_t NumPoints = 200;
    int32_t MillisecsPerPoint = 48;
    bool operator==(const TModeParameters&) const = default;
};

// The parameters in force, and the two kept sets.
TModeParameters CurrentModeParameters();
TModeParameters NetworkParameterSet();
TModeParameters SpectrumParameterSet();
void SetNetworkParameterSet(const TModeParameters& p);
void SetSpectrumParameterSet(const TModeParameters& p);

// The sets at a switch from mode Leaving to mode Entering: the spectrum analyzer's set takes the
// parameters in force when it is left; entering it, the parameters in force become the network
// analyzer's set first. Answers the parameters the entered mode takes.
TModeParameters ExchangeParameterSets(int32_t leaving, int32_t entering);

// Puts the parameters in force: samples per IF period, the capture rate (the measured rate
// factor of the device kept), the IF, the point count (through the sweep dialog of the mode when
// it is there) and the milliseconds per point.
void ApplyModeParameters(const TModeParameters& p);

// Network analyzer and spectrum analyzer size the capture buffer from their rate: "NormBufferSize="
// seconds, in whole multiples of 8 frames.
void SetModeCaptureBuffer(int32_t mode);

// The test set and the auxiliary capture channel of a mode: the RF-IV mode drops the auxiliary
// channel and switches the test set on and to automatic; the bridges mode uses the test set under
// automatic control; the others use the auxiliary codec when there is one.
void SetModeTestSetAndAuxAudio(int32_t mode);

}  // namespace quib
