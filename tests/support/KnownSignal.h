// tests/support/KnownSignal.h
#pragma once
#include <cstdint>
#include <string>

namespace quib::test {

// A stereo test signal in which every sample differs from its neighbours and both signs occur
// at every width, so a lost, repeated, swapped or misaligned sample shows. Frame k of channel
// c (0 left, 1 right) as the signed value a sample reader returns.
inline int32_t KnownSample(int64_t k, int channel, int bits) {
    uint32_t hash = (static_cast<uint32_t>(k) * 2u + static_cast<uint32_t>(channel)) * 0x9E3779B1u;
    hash ^= hash >> 15;
    hash *= 0x85EBCA77u;
    hash ^= hash >> 13;
    const uint32_t raw = hash >> (32 - bits);  // the top Bits bits, 0 .. 2^Bits - 1
    return static_cast<int32_t>(raw) - (1 << (bits - 1));
}

// Appends sample Value as the device delivers it: 8 bits unsigned with offset 128, 16 and 24
// bits signed little-endian.
inline void AppendSampleBytes(std::string& out, int32_t value, int bits) {
    if (bits == 8) {
        out.push_back(static_cast<char>(value + 128));
        return;
    }
    const uint32_t u = static_cast<uint32_t>(value);
    for (int b = 0; b < bits / 8; ++b) out.push_back(static_cast<char>((u >> (8 * b)) & 0xFF));
}

// Frames First .. First + Count - 1 of the signal as device bytes.
inline std::string KnownFrames(int64_t first, int64_t count, int bits) {
    std::string out;
    for (int64_t k = first; k < first + count; ++k)
        for (int c = 0; c < 2; ++c) AppendSampleBytes(out, KnownSample(k, c, bits), bits);
    return out;
}

}  // namespace quib::test
