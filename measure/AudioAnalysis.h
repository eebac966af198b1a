// measure/AudioAnalysis.h
#pragma once
#include "platform/Messages.h"
#include "state/FloatTypes.h"

#include <cstdint>
#include <span>

namespace quib {

// The analysis of the captured audio. The instrument returns its reference and measurement
// signals at an intermediate frequency (App.SampleRate / Sweep.SamplesPerPeriod) as the two
// channels of a stereo stream; an optional auxiliary device returns a second receiver pair at
// the same time. Each captured buffer is kept in a ring, the sync pulse that marks the start of
// the instrument's sweep is searched, every point's window is cut out of the ring once it is
// complete, both channels are measured with a single-bin DFT, and the quotient measurement /
// reference goes to the point storage (measure/PointStorage.h). In spectrum-analyzer operation
// the points are RMS levels instead. At the end of the sweep the main window gets
// WM_SWEEP_DONE.
//
// Everything runs on the GUI thread, in the handlers of the buffer messages; the state is the
// sweep state of state/SweepState.h, prepared by the sweep start.

// Messages of the analysis. Buffers arrive as WM_MAIN_AUDIO and WM_AUX_AUDIO (WParam the
// capture thread's running buffer number, the block a TCapBuffer); the end of the sweep leaves
// as WM_SWEEP_DONE with one of the SweepDone codes in WParam and LParam 0.
constexpr uint32_t WM_SWEEP_DONE = WM_USER + 0;
constexpr uint32_t WM_MAIN_AUDIO = WM_USER + 4;
constexpr uint32_t WM_AUX_AUDIO = WM_USER + 5;
constexpr intptr_t SweepDoneComplete = 0;
constexpr intptr_t SweepDoneStopped = -1;   // stopped on request
constexpr intptr_t SweepDoneOverload = -2;  // stopped at once on an overload

// AudioDelay while the pulse has not been found yet: no point window can be complete.
constexpr int32_t AudioDelayUnknown = 21474836;

// The handlers' work for one buffer of the main / auxiliary device: the start-of-sweep
// bookkeeping (the instrument's sweep is started once every device has delivered its first
// buffer), then the analysis. Block holds App.CaptureBufferSamples frames; the caller keeps
// and frees it.
void ProcessMainAudioBuffer(std::span<const uint8_t> block);
void ProcessAuxAudioBuffer(std::span<const uint8_t> block);
// The same for a buffer message as the capture thread posts it. A buffer of a recording that is
// not the channel's running capture thread (one stopped since it posted) is dropped unseen.
void ProcessAudioMessage(const TMessage& message);

// The analysis of one buffer, without the bookkeeping: ring, raw dump, stop request, sync,
// detection, overload stop, progress, end of the channel.
void AnalyzeMainAudio(std::span<const uint8_t> block);
void AnalyzeAuxAudio(std::span<const uint8_t> block);

// Offset of the sync pulse within the buffer whose first frame is Start: the first frame
// j = 0 .. App.CaptureBufferSamples - 2 whose reference sample exceeds 2^(bits - 1) div 10 in
// magnitude, or -1. The last frame of a buffer is not examined.
int32_t FindSyncMain(int32_t start);
int32_t FindSyncAux(int32_t start);

// First frame of point I's window: TicksToSamples(PointStartTicks[I]) + SweepPresamples +
// AudioDelay (AuxAudioDelay). False for a point without a start tick.
bool PointStartSample(int32_t i, int64_t& start);
bool AuxPointStartSample(int32_t i, int64_t& start);

// The IF phasors of both channels of the window of SamplesPerPeriod * PeriodsPerPoint frames
// that begins at frame Start, for the point under detection (SweepPoint / AuxSweepPoint: its
// frequency decides the optional window, its start tick the drift term). The phasor is
// referred to the stream's own time: it does not depend on where in the IF period the window
// starts. A sample beyond the device's overload level raises OverloadFlag.
void DetectPointMain(int32_t start, TComplex& left, TComplex& right);
void DetectPointAux(int32_t start, TComplex& left, TComplex& right);

// The analysis window: the weight of frame I of a point's window of SamplesPerPeriod *
// PeriodsPerPoint frames under Sweep.AnalysisWindow (1 for the rectangular window), and sample X
// at frame I of the window of the point under detection (Sweep.SweepPoint) as the detector takes
// it: weighted when "AnalysisWindowing=" is 2, or 1 and the point lies at or below 40 kHz.
double AnalysisWindowWeight(int32_t i);
double WindowedSample(int32_t i, double x);

// RMS levels of both channels over the same window, as (level, 0); a sample beyond the
// overload level raises OverloadFlag.
void MeasureRmsMain(int32_t start, TComplex& left, TComplex& right);
void MeasureRmsAux(int32_t start, TComplex& left, TComplex& right);

// Detect every point whose window is complete and hand it on.
void DetectMainPoints();
void DetectMainPointsAndSend();
void DetectAuxPoints();
void AnalyzeSpectrumMain();
void AnalyzeSpectrumAux();

// The raw dumps "out.dat" (main) and "outa.dat" (auxiliary) in the program folder, written while
// Sweep.Debug is on: one line per received frame with its time in seconds, the left and the
// right sample. The sweep start creates them, the end of a channel or of the sweep closes them.
// Errors are ignored.
void OpenRawDumps(bool withAux);
void CloseRawDumps();

}  // namespace quib
