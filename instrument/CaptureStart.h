// instrument/CaptureStart.h
#pragma once
#include "instrument/CaptureThread.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quib {

// Starting the capture threads from the audio settings and waiting for their recordings to
// begin, for the sweep starts and the audio tests of the hardware setup.

// Stops and frees the thread held in Thread, then creates a new one for capture device
// DeviceID with the audio settings (App.NominalSampleRate, two channels,
// App.CaptureBufferSamples frames per buffer, App.AudioBuffers buffers) one priority step above
// normal, and sets the running flag of that variable (Instrument.CaptureMainRunning for
// CaptureThreadMain, else Instrument.CaptureAuxRunning).
void StartCaptureThread(std::unique_ptr<TCaptureP>& thread, int32_t deviceID, int32_t bitsPerSample,
                        HWND targetWindow, int32_t messageNumber, TCaptureCallback callback, int32_t callbackDelay,
                        const std::string& deviceName);

// How long a recording may take to deliver its first buffer. A device that neither starts nor
// fails (a source nobody feeds, a hung sound server) would otherwise hang the sweep start in a
// message-processing loop.
constexpr int32_t CaptureStartTimeoutMs = 3000;

// Waits, processing messages (WaitMs), until Main and, when given, Aux know their start
// positions, one of them has failed, or TimeoutMs have passed. MainPos and AuxPos receive the
// start positions (counter ticks; AuxPos stays 0 without Aux). The running flags become True
// for a thread that has not failed; after the time-out a thread without a start position counts
// as failed. True when every thread started.
bool WaitCaptureStart(TCaptureP* main, TCaptureP* aux, int64_t& mainPos, int64_t& auxPos,
                      int32_t timeoutMs = CaptureStartTimeoutMs);

// Bytes of one stereo frame of the main and the auxiliary device (16 bits: 4, 24 bits: 6).
int32_t GetMainFrameBytes();
int32_t GetAuxFrameBytes();

}  // namespace quib
