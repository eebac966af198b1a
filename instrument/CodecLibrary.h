// instrument/CodecLibrary.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// The recording level of the instrument's audio codec, by the capture device's name ("USB
// Audio CODEC ", "USB Audio CODEC  (2)"). Levels are the codec's own, in dB; the user
// interface works with a 1 to 100 setting on a logarithmic scale: 1 is the range's minimum,
// 10 its middle, 100 its maximum. Each operation opens the device's level control, does its
// work and closes it again, so nothing survives between two operations.
//
// The codec's calls (openCodec, getVolumeRange, setVolume, ...) are those of the codec interface
// of the audio layer (platform/UCodecIF.h: the sound server's source volume, or the emulated
// codec's gain), not those of a library of its own: binding it cannot fail. Every operation does
// nothing (False, or -1) until it is bound.

// Binds the level control (Instrument.CodecLoaded): 0.
int32_t LoadCodecDLL();

// Sets the level for the 1 to 100 setting Percent (0 or less counts as 1) and balances the
// channels; Level receives the level set. False when the device does not open or its range
// cannot be read.
bool SetCodecVolumeLevel(const std::string& device, int32_t percent, float& level);
bool SetCodecVolume(const std::string& device, int32_t percent);
// The device's level control opens.
bool TestCodec(const std::string& device);
bool GetCodecVolume(const std::string& device, float& level);
// The setting whose level is 0 dB: round(10^((0 - min) * 2 / (max - min))); -1 when the
// device does not open or its range is empty.
int32_t GetCodecUnityVolume(const std::string& device);
// The 1 to 100 setting nearest to the device's present level, the inverse of the mapping
// above; -1 when the device does not open or its range or level cannot be read.
int32_t GetCodecVolumeSetting(const std::string& device);
bool UnmuteCodec(const std::string& device);

}  // namespace quib
