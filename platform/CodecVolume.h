// platform/CodecVolume.h
#pragma once
#include <memory>
#include <string>

namespace quib {

// The recording level of one capture device, in dB: the sound server's volume of the source,
// or the emulated codec's own gain. Opened by the device's name as the capture device list
// (platform/AudioCapture.h) shows it; each call talks to the device at once. Calls fail when
// the device or the sound server has gone meanwhile.
class TCodecControl {
public:
    virtual ~TCodecControl() = default;
    // The settable range and its step. A source of the sound server goes from MinSourceDb
    // (a practical floor: the scale has no lowest finite level) to +11 dB, the largest
    // amplification its mixers offer.
    virtual bool GetVolumeRange(float& minDb, float& maxDb, float& stepDb) = 0;
    // The level (the mean over the channels); a fully muted level reads as the range minimum.
    virtual bool GetVolume(float& db) = 0;
    // Sets every channel to Db, limited to the range.
    virtual bool SetVolume(float db) = 0;
    virtual bool SetMute(bool mute) = 0;
    // Sets every channel to their mean level.
    virtual bool BalanceChannels() = 0;

    static constexpr float MinSourceDb = -60;
};

// Null when no capture device has that name or the sound server does not answer.
std::unique_ptr<TCodecControl> OpenCodecControl(const std::string& deviceName);

}  // namespace quib
