// emulator/model/AudioFifoWriter.h
#pragma once
#include "emulator/model/EmulatorConfig.h"

#include <atomic>
#include <string>
#include <thread>

namespace quib {

class TEmulatedAudio;

// Feeds the main codec's audio into a FIFO, as a sound server's pipe source reads it: stereo at
// the given rate in the FIFO's format (24-bit samples in 32-bit containers, because the pipe
// source must never read part of a frame). The codec keeps real time (or the fast pace of its
// configuration): while nobody drains the FIFO, the frames are lost as a sound card's would be.
// The writer opens the FIFO without blocking and retries while no reader holds it.
class TAudioFifoWriter {
public:
    TAudioFifoWriter(TEmulatedAudio& audio, std::string path, TFifoFormat format, int rate, TEmulatorSpeed speed);
    ~TAudioFifoWriter();  // stops and joins the thread
    TAudioFifoWriter(const TAudioFifoWriter&) = delete;
    TAudioFifoWriter& operator=(const TAudioFifoWriter&) = delete;

    const std::string& Path() const { return FifoPath; }
    TFifoFormat Format() const { return FifoFormat; }
    int Rate() const { return SampleRate; }
    TEmulatorSpeed Speed() const { return Pace; }

private:
    void Run();

    TEmulatedAudio& Audio;
    std::string FifoPath;
    TFifoFormat FifoFormat;
    int SampleRate;
    TEmulatorSpeed Pace;
    std::atomic<bool> Stopping{false};
    std::thread Thread;
};

// The FIFO's bytes of codec bytes of Bits per sample: 24-bit samples get a sign byte on top.
std::string FifoBytes(const uint8_t* codecBytes, size_t size, int bits);

}  // namespace quib
