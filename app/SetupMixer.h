// app/SetupMixer.h
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quib {

// The sound mixer of one capture device as the hardware setup uses it when the user switched
// the mixer option on: destinations, their recording lines, and a line's volume (1..65535 per
// channel) and selection. The program's devices are the sound server's capture sources, which
// have one destination, "Capture", holding one line, the source itself; its volume is the
// source's volume on the server's own scale (65536 is 0 dB, the level goes with the cube of the
// fraction) and selecting it unmutes it.
class TSetupMixer {
public:
    virtual ~TSetupMixer() = default;

    struct TLineState {
        bool HasVolume = false;
        int32_t Left = 0;
        int32_t Right = 0;
        bool Selected = false;  // the line is selected (not muted) for recording
    };

    // Works on mixer Index of ListSoundMixers from now on.
    virtual void SetMixerId(int32_t index) = 0;
    virtual std::vector<std::string> Destinations() = 0;
    virtual std::vector<std::string> Connections(int32_t destination) = 0;
    // False when the line cannot be read.
    virtual bool GetLine(int32_t destination, int32_t line, TLineState& state) = 0;
    // Mute +1 selects the line, -1 leaves its selection as it is.
    virtual bool SetVolume(int32_t destination, int32_t line, int32_t left, int32_t right, int32_t mute) = 0;
    // Selects the line for recording.
    virtual void SelectLine(int32_t destination, int32_t line) = 0;
};

// The mixers of the system, in the order of the capture devices.
std::vector<std::string> ListSoundMixers();
// A mixer over the sound server's capture sources.
std::unique_ptr<TSetupMixer> CreateSoundMixer();

// The server's volume scale: slider position (1..65535) to dB and back.
double MixerPositionToDb(int32_t position);
int32_t MixerDbToPosition(double db);

}  // namespace quib
