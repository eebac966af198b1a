// Sweeps loaded into the device model and an independent look at the audio it makes.
#pragma once
#include "emulator/model/AudioScene.h"
#include "emulator/model/EmulatedInstrument.h"
#include "tests/emulator/DeviceTransfers.h"
#include "tests/support/FakeClock.h"

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace quib::emutest {

// A linear sweep as the host loads it: premultiplier 3 (index 1), multipliers 10 and 10 (so the
// words count in units of 3.6 GHz), one segment, the IF of 12 kHz.
struct TTestSweep {
    int Points = 6;
    double StartHz = 10e6;
    double StepHz = 10e6;
    uint8_t Count = 15;        // with prescaler 125: 10 ms per point
    uint8_t Prescaler = 125;
    uint8_t PrePoints = 2;
    double IFHz = 12000;
};

constexpr double TestWordUnit = 10.0 * 10.0 * 12e6 * 3;  // Hz per unit of the segment words

// The vendor requests that load the sweep, in the host's order.
struct TVendorRequest {
    bool In;
    uint8_t Request;
    uint16_t Value, Index;
    std::vector<uint8_t> Data;  // OUT requests
};
inline std::vector<TVendorRequest> SweepRequests(const TTestSweep& s) {
    const auto ifWord = uint64_t(std::llround(s.IFHz * 256 * 4294967296.0 / (10 * 12e6 * 3)));
    std::vector<uint8_t> segment{uint8_t(s.Points & 0xFF), uint8_t(s.Points >> 8), 10, 10};
    const auto start = LittleEndianBytes(uint64_t(std::llround(std::ldexp(s.StartHz / TestWordUnit, 40))), 5);
    const auto step = LittleEndianBytes(uint64_t(std::llround(std::ldexp(s.StepHz / TestWordUnit, 48))), 6);
    segment.insert(segment.end(), start.begin(), start.end());
    segment.insert(segment.end(), step.begin(), step.end());
    return {
        {true, 113, 1, 0, {}},  // premultiplier 3
        {false, 64, 0, 0, {s.Count, 0, 2, 1, s.Prescaler, s.PrePoints, 0}},
        {false, 66, 0, 0, LittleEndianBytes(ifWord, 5)},
        {false, 73, 0, 0, segment},  // slot 0, linear
    };
}

inline void LoadSweep(TEmulatedDevice& device, const TTestSweep& s) {
    for (const TVendorRequest& r : SweepRequests(s)) {
        if (r.In)
            In(device, r.Request, r.Value, r.Index);
        else
            Out(device, r.Request, r.Data, r.Value, r.Index);
    }
}

// A powered-up device (its clock stands still) running the sweep with the switch word, and the
// scene it sends.
inline std::shared_ptr<const TAudioScene> StartedSweepScene(TEmulatedInstrument& device, const TEmulatorConfig& config,
                                                           const TTestSweep& sweep = {}, uint16_t switchWord = 3) {
    device.Clock = test::TFakeClock::StandingAt(0);
    device.PowerUp();
    device.ApplyFaults(config);
    LoadSweep(device, sweep);
    In(device, 13, switchWord);
    return TAudioScene::Build(device, config, nullptr);
}

// Sample c (0 left, 1 right) of frame k of interleaved codec bytes, as a signed value.
inline int32_t SampleAt(const std::vector<uint8_t>& bytes, int bits, int channels, int64_t k, int c) {
    const size_t at = size_t((k * channels + c) * (bits / 8));
    if (bits == 8) return int32_t(bytes[at]) - 128;
    if (bits == 16) return int16_t(uint16_t(bytes[at] | bytes[at + 1] << 8));
    const int32_t v = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16;
    return v & 0x800000 ? v - 0x1000000 : v;
}

// The phasor of one channel over N frames from Start, by a plain single-bin DFT at
// rate / samplesPerPeriod: 2/N times the sum of x(i) e^(+j w i), i counted from Start. A channel
// that carries Re{V e^(-j w i)} reads V.
inline std::complex<double> ToneAt(const std::vector<uint8_t>& bytes, int bits, int channels, int c, int64_t start,
                                   int n, int samplesPerPeriod) {
    const double w = 2 * std::numbers::pi / samplesPerPeriod;
    std::complex<double> sum;
    for (int i = 0; i < n; ++i) sum += double(SampleAt(bytes, bits, channels, start + i, c)) * std::polar(1.0, w * i);
    return sum * (2.0 / n);
}

// The first frame from From on whose left sample exceeds the host's sync threshold, or -1.
inline int64_t FirstAboveThreshold(const std::vector<uint8_t>& bytes, int bits, int channels, int64_t from = 0) {
    const int32_t threshold = (1 << (bits - 1)) / 10;
    const int64_t frames = int64_t(bytes.size()) / (channels * bits / 8);
    for (int64_t k = from; k < frames; ++k)
        if (std::abs(SampleAt(bytes, bits, channels, k, 0)) > threshold) return k;
    return -1;
}

// The points of a two-port fixture written as "# MHz S MA R 50": S11, S21, S12, S22 per line.
struct TFixturePoint {
    double Hz;
    std::array<std::complex<double>, 4> S;
};
inline std::vector<TFixturePoint> ReadFixture(const std::string& path) {
    std::vector<TFixturePoint> points;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '!' || line[0] == '#') continue;
        std::istringstream words(line);
        TFixturePoint p{};
        double mhz = 0;
        words >> mhz;
        p.Hz = mhz * 1e6;
        for (auto& s : p.S) {
            double magnitude = 0, degrees = 0;
            words >> magnitude >> degrees;
            s = std::polar(magnitude, degrees * std::numbers::pi / 180);
        }
        points.push_back(p);
    }
    return points;
}

inline double Db(std::complex<double> z) { return 20 * std::log10(std::abs(z)); }
inline double Degrees(std::complex<double> z) { return std::arg(z) * 180 / std::numbers::pi; }
// Difference of two angles in degrees, in (-180, 180].
inline double AngleDifference(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

}  // namespace quib::emutest
