// instrument/SoundDevices.h
#pragma once
#include "platform/AudioCapture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// Finding the instrument's codec among the capture devices by name.

// Whether a device looks like the instrument's codec: its name, or the sound server's name of
// its source, contains "usb audio codec" (letters in any case; the server writes blanks in its
// source names as "_" or "-"). The emulated codec is listed as "USB Audio CODEC "; a real
// codec's description may carry another product name from the system's hardware database
// (e.g. "PCM2902 Audio Codec Analog Stereo"), while its source name keeps the USB product
// string ("alsa_input.usb-Burr-Brown_from_TI_USB_Audio_CODEC-00.analog-stereo").
bool IsCodecDevice(const TAudioDevice& device);

// The number of the device named exactly Name in Devices (the last of several). Without one,
// the codec-like devices (IsCodecDevice) are candidates: the first is candidate 1, the second
// candidate 2, and each further one replaces candidate 1; Which (1 or 2) picks candidate Which
// when it exists, else candidate 1, and Name becomes the chosen device's name; -1 and an empty
// Name when there is none. The main input asks with 2, the auxiliary input with 1, so two
// identical codecs end up on the two inputs. Another Which without an exact match gives -1
// and leaves Name.
int32_t FindWaveInDevice(const std::vector<TAudioDevice>& devices, std::string& name, int32_t which);
// The same over the capture devices listed now.
int32_t FindWaveInDevice(std::string& name, int32_t which);

// The sound mixers, in the order of their numbers: the capture devices, each of which is its own
// level control on the sound server; at most MaxMixers. Instrument.MixerNames receives their
// names; the result is their number.
constexpr size_t MaxMixers = 65535;
int32_t ListMixers(const std::vector<TAudioDevice>& devices);
int32_t ListMixers();

// Resolves Instrument.SoundDevice and AuxSoundDevice into MainDeviceID and AuxDeviceID.
// Without the sound mixer (IsMixerInactive) each takes FindWaveInDevice's number, 0 when none
// is found. With it, Instrument.MixerNames lists the devices; a main name that is not among them
// marks the instrument settings invalid (App.InstrumentSettingsValid) and is replaced by the
// first device's name, keeping MainDeviceID; the auxiliary name likewise; no device at all shows
// "ERROR: no sound device found!" in the status bar. The result has no defined meaning (True).
bool FindSoundDevices(const std::vector<TAudioDevice>& devices);
bool FindSoundDevices();

}  // namespace quib
