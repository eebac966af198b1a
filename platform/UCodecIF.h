// platform/UCodecIF.h
#pragma once
#include <cstdint>

namespace quib {

// The codec interface: the recording level of the instrument's audio codec, one capture device
// at a time, under the names and calls of the codec library the program binds (CodecIF). The
// library is this layer: a capture device of the sound server has its source volume and mute
// switch, the emulated instrument's codec its own gain. Levels are in dB. A device is opened by
// its name as the capture device list shows it (platform/AudioCapture.h); each call talks to the
// device at once and fails when the device or the sound server has gone meanwhile. Any thread;
// one handle from one thread at a time.

// An open codec: non-zero while open.
using TCodecHandle = int32_t;

// 0 when no capture device has that name or the sound server does not answer.
TCodecHandle openCodec(const char* deviceName);
// Releases the handle; 0 and closed handles are ignored.
void closeCodec(TCodecHandle codec);

// The settable range and its step. A source of the sound server goes from MinSourceDb (a
// practical floor: its scale has no lowest finite level) to the largest amplification its
// mixers offer (+11 dB).
constexpr float MinSourceDb = -60;
bool getVolumeRange(TCodecHandle codec, float* minDb, float* maxDb, float* stepDb);
// The level (the mean over the channels); a fully muted level reads as the range minimum.
bool getVolume(TCodecHandle codec, float* db);
// Every channel to Db, limited to the range.
bool setVolume(TCodecHandle codec, float db);
// Every channel to their mean level.
bool balanceChannels(TCodecHandle codec);
// The mute switch: 1 muted, 0 not, -1 when the codec cannot tell (the emulated one keeps no
// state to read back).
int32_t getMuteState(TCodecHandle codec);
bool setMuteState(TCodecHandle codec, int32_t mute);
// The format the sound server keeps the source in: frames per second, channels and bits per
// sample (8, 16, 24 or 32). False for the emulated codec, which records whatever it is asked.
bool getMixerFormat(TCodecHandle codec, int32_t* rate, int32_t* channels, int32_t* bits);

}  // namespace quib
