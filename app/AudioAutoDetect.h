// app/AudioAutoDetect.h
#pragma once
#include "state/AppState.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quib {

// The decisions of the audio auto-detection, on 16-bit stereo buffers: which capture devices
// carry the instrument's test tone, which of their channels follows the S11/S21 switch, and
// what role each codec found takes.

// The test tone's strength against the spectrum between its first two harmonics, on the left
// channel of n frames: u / v with u the magnitudes at the 1.2 kHz bin f0 and its harmonics 2..5,
// v the magnitude at 3 f0 div 2 (1 when 0). Magnitude of bin k: 2 x |sum x[i] e^(-j 2 pi k i / n)|
// counted twice, as the instrument's program has always done.
double CodecToneRatio(std::span<const uint8_t> frames, int32_t n, double nominalRate);
// The tone is there: the ratio is above 100.
bool TestCodecSpectrum(std::span<const uint8_t> frames, int32_t n, double nominalRate);
constexpr double ToneRatioLimit = 100;

// Each channel carries the IF at a quarter of the sample rate: its level there against the
// level at an eighth (1 when 0) is above 100.
void TestCodecChannels(std::span<const uint8_t> frames, int32_t n, bool& left, bool& right);

// The files that show a tone test's spectrum while the debug log is on, written into folder
// (created when missing) under the number stamp (ms since the log's time base):
// "autodetect_<stamp>.txt" with the bins' magnitudes and the ratio, "spectrum_<stamp>.dat" with
// every bin 0 .. n div 2, "stream_<stamp>.dat" with every frame (index, left, right). False when
// a file could not be written.
bool WriteToneTestFiles(const std::string& folder, double ms, std::span<const uint8_t> frames, int32_t n,
                        double nominalRate);

// Keeps the devices whose name contains "usb" (without regard to case).
void KeepUSBDevices(std::vector<TAutoDev>& devices);
// Exchanges the first two devices.
void SwapFirstDevices(std::vector<TAutoDev>& devices);
// The main codec has a channel that follows the switch; the reference is the other one
// (1 left, 0 right).
bool MainCodecRole(const TAutoDev& device, int32_t& reference);
// The auxiliary codec does not follow the switch and carries the IF on one channel only: its
// reference (1 left, 0 right).
bool AuxCodecRole(const TAutoDev& device, int32_t& reference);
// Channels of the main codec that carried the IF with the S21 code: 2 means the codes reached
// the switch the other way round (both channels see the reflection).
int32_t S11SwapState(const TAutoDev& device);

}  // namespace quib
