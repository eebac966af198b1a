// app/AudioAutoDetect.cpp
#include "app/AudioAutoDetect.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "instrument/CaptureThread.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <numbers>

namespace quib {

namespace {

// The level of one channel at a bin of an n-point transform.
double BinMagnitude(std::span<const uint8_t> frames, int32_t n, bool left, double cyclesPerSample) {
    std::complex<double> sum;
    for (int32_t i = 0; i < n; ++i) {
        const double x = GetChannelSample(frames, i, left, 16);
        sum += x * std::polar(1.0, -2 * std::numbers::pi * cyclesPerSample * i);
    }
    return std::abs(sum);
}

int32_t FramesIn(std::span<const uint8_t> frames, int32_t n) {
    return std::clamp<int32_t>(n, 0, int32_t(frames.size() / 4));
}

}  // namespace

double CodecToneRatio(std::span<const uint8_t> frames, int32_t n, double nominalRate) {
    n = FramesIn(frames, n);
    if (n == 0 || nominalRate <= 0) return 0;
    const int32_t f0 = int32_t(std::lround(1200.0 * n / nominalRate));
    const auto m = [&](int32_t k) { return 2 * BinMagnitude(frames, n, true, double(k) / n); };
    double u = 0;
    for (int32_t h = 1; h <= 5; ++h) u += m(h * f0);
    double v = m(3 * f0 / 2);
    if (v == 0) v = 1;
    return u / v;
}

bool TestCodecSpectrum(std::span<const uint8_t> frames, int32_t n, double nominalRate) {
    return CodecToneRatio(frames, n, nominalRate) > ToneRatioLimit;
}

void TestCodecChannels(std::span<const uint8_t> frames, int32_t n, bool& left, bool& right) {
    n = FramesIn(frames, n);
    for (bool isLeft : {true, false}) {
        const double a = BinMagnitude(frames, n, isLeft, 0.25);
        double b = BinMagnitude(frames, n, isLeft, 0.125);
        if (b == 0) b = 1;
        (isLeft ? left : right) = a / b > 100;
    }
}

bool WriteToneTestFiles(const std::string& folder, double ms, std::span<const uint8_t> frames, int32_t n,
                        double nominalRate) {
    n = FramesIn(frames, n);
    if (n == 0 || nominalRate <= 0) return false;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const int32_t f0 = int32_t(std::lround(1200.0 * n / nominalRate));
    const auto m = [&](int32_t k) { return 2 * BinMagnitude(frames, n, true, double(k) / n); };
    double u = 0;
    for (int32_t h = 1; h <= 5; ++h) u += m(h * f0);
    double v = m(3 * f0 / 2);
    const double half = v;
    if (v == 0) v = 1;
    std::string text = Format("%11.3f ms, fundamental at j= %d", {ms, f0}) + "\r\n\r\n";
    text += Format("1.5 *f0 : %10.1f", {half}) + "\r\n";
    for (int32_t h = 1; h <= 4; ++h) text += Format("%d   *f0 : %10.1f", {h, m(h * f0)}) + "\r\n";
    text += "\r\nu/v (limit " + FloatToStr(ToneRatioLimit) + Format(") : %10.1f", {u / v}) + "\r\n";
    std::string spectrum;
    for (int32_t j = 0; j <= n / 2; ++j) spectrum += IntToStr(j) + " " + FloatToStr(m(j)) + "\r\n";
    std::string stream;
    for (int32_t i = 0; i < n; ++i)
        stream += IntToStr(i) + " " + IntToStr(GetChannelSample(frames, i, true, 16)) + " " +
                  IntToStr(GetChannelSample(frames, i, false, 16)) + "\r\n";
    const std::string stamp = IntToStr(int64_t(std::max(0.0, std::trunc(ms))));
    const std::string base = folder + (folder.empty() || folder.back() == '/' ? "" : "/");
    bool written = WriteFileAtomically(base + "autodetect_" + stamp + ".txt", text);
    written = WriteFileAtomically(base + "spectrum_" + stamp + ".dat", spectrum) && written;
    written = WriteFileAtomically(base + "stream_" + stamp + ".dat", stream) && written;
    return written;
}

void KeepUSBDevices(std::vector<TAutoDev>& devices) {
    std::erase_if(devices, [](const TAutoDev& d) { return LowerCaseAscii(d.Name).find("usb") == std::string::npos; });
}

void SwapFirstDevices(std::vector<TAutoDev>& devices) {
    if (devices.size() >= 2) std::swap(devices[0], devices[1]);
}

bool MainCodecRole(const TAutoDev& device, int32_t& reference) {
    reference = device.R1 != device.R2 ? 1 : 0;
    return device.L1 != device.L2 || device.R1 != device.R2;
}

bool AuxCodecRole(const TAutoDev& device, int32_t& reference) {
    reference = device.L1 ? 1 : 0;
    return device.L1 == device.L2 && device.R1 == device.R2 && device.L1 != device.R1;
}

int32_t S11SwapState(const TAutoDev& device) { return (device.L1 ? 1 : 0) + (device.R1 ? 1 : 0); }

}  // namespace quib
