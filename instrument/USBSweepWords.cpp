// instrument/USBSweepWords.cpp
#include "instrument/USBSweepWords.h"

#include "core/Conversions.h"
#include "state/CoreState.h"
#include "state/SweepState.h"

#include <cmath>

namespace quib {

namespace {

constexpr double Two32 = 4294967296.0;
constexpr double Two40 = 1099511627776.0;
constexpr double Two48 = 281474976710656.0;
// Reference frequency of the offset words and the default sync frequency (Hz).
constexpr double OffsetReferenceHz = 5000000;

// X rounded to an integer, or nothing when X is not finite or the result leaves 64 bits; the
// instrument's words are formed from the low bytes of that integer.
std::optional<int64_t> RoundWord(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    const double r = std::nearbyint(x);
    if (r >= 9223372036854775807.0 || r < -9223372036854775807.0) return std::nullopt;
    return static_cast<int64_t>(r);
}

void AppendLE(std::vector<uint8_t>& data, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) data.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

TUSBOutRequest Request(uint8_t number, std::vector<uint8_t> data = {}) {
    TUSBOutRequest request;
    request.Request = number;
    request.Data = std::move(data);
    return request;
}

// A rounded word of `bytes` bytes, or nothing when it cannot be formed.
std::optional<std::vector<uint8_t>> RoundedBytes(double x, int bytes) {
    const std::optional<int64_t> word = RoundWord(x);
    if (!word) return std::nullopt;
    std::vector<uint8_t> data;
    AppendLE(data, static_cast<uint64_t>(*word), bytes);
    return data;
}

// The IF word of request 65. The extended protocol takes a 48-bit two's complement mantissa
// and an exponent of 256; the mantissa is normalised below `limit`.
std::optional<std::vector<uint8_t>> IFWordBytes(double x, bool extended, double limit) {
    if (!std::isfinite(x)) return std::nullopt;
    if (!extended) return RoundedBytes(x * 256, 5);
    uint8_t e = 0;
    while (std::fabs(x) >= limit) {
        x /= 256;
        ++e;
    }
    std::optional<std::vector<uint8_t>> data = RoundedBytes(x * Two40, 6);
    if (data) data->push_back(e);
    return data;
}

void AddIf(std::vector<TUSBOutRequest>& requests, uint8_t number, std::optional<std::vector<uint8_t>> data) {
    if (data) requests.push_back(Request(number, std::move(*data)));
}

}  // namespace

void EncodeUSBFloat(std::array<uint8_t, 7>& dest, double x) {
    dest.fill(0);
    if (!(x > 0)) return;
    int64_t e = SafeTrunc(SafeTrunc(std::log(x) / std::log(256.0)));
    // The logarithm of an exact power of 256 may come out just below the integer; the mantissa
    // would then need 49 bits, so the exponent moves up one.
    if (x * std::pow(256.0, static_cast<double>(5 - e)) >= Two48) ++e;
    const int64_t mantissa = SafeTrunc(x * std::pow(256.0, static_cast<double>(5 - e)));
    for (int i = 0; i < 6; ++i) dest[i] = static_cast<uint8_t>(static_cast<uint64_t>(mantissa) >> (8 * i));
    dest[6] = static_cast<uint8_t>(e);
}

TUSBOutRequest USBTimingBlockRequest(uint8_t prescaler) {
    return Request(64, {Instrument.USBTimerCount, 0, Instrument.USBGapPoints,
                        static_cast<uint8_t>(Instrument.USBSegmentCount), prescaler, Instrument.USBPrePoints,
                        static_cast<uint8_t>(Instrument.USBSegmentMode)});
}

std::optional<TUSBOutRequest> USBSegmentRequest(const TUSBSegment& segment, bool linear, uint16_t number) {
    const bool autoPremult = Core.AutoPremultiplier;
    const uint32_t multRF = static_cast<uint32_t>(segment.MultRF) & 0xFF;
    const uint32_t multLO = static_cast<uint32_t>(segment.MultLO) & 0xFF;
    const double m = static_cast<double>(multRF * multLO);
    const double p = autoPremult ? segment.Premult : 1;
    const uint32_t index = static_cast<uint32_t>(segment.PremultIndex);

    TUSBOutRequest request = Request(73);
    request.Value = number;
    request.Index = linear ? 0 : 1;
    std::vector<uint8_t>& data = request.Data;
    data.reserve(linear ? 15 : 18);
    AppendLE(data, static_cast<uint32_t>(segment.PointCount), 2);
    data.push_back(static_cast<uint8_t>(multRF | (autoPremult ? (index & 7) << 5 : 0)));
    data.push_back(static_cast<uint8_t>(multLO | (autoPremult ? ((index >> 3) & 7) << 5 : 0)));

    if (linear) {
        const std::optional<int64_t> start = RoundWord(Two40 * segment.Start / (m * p));
        if (!start) return std::nullopt;
        int64_t step = 0;
        if (segment.PointCount >= 2) {
            const std::optional<int64_t> s =
                RoundWord(Two48 * (segment.Stop - segment.Start) / (m * p) / (segment.PointCount - 1));
            if (!s) return std::nullopt;
            step = *s;
        }
        AppendLE(data, static_cast<uint64_t>(*start), 5);
        AppendLE(data, static_cast<uint64_t>(step), 6);
        return request;
    }

    const double start = Two32 * segment.Start / (m * p);
    const double ratio =
        segment.PointCount < 2 ? 1.0 : std::pow(segment.Stop / segment.Start, 1.0 / (segment.PointCount - 1));
    if (!std::isfinite(start) || !std::isfinite(ratio)) return std::nullopt;
    for (double x : {start, ratio}) {
        std::array<uint8_t, 7> word{};
        EncodeUSBFloat(word, x);
        for (uint8_t b : word) data.push_back(b);
    }
    return request;
}

std::vector<TUSBOutRequest> USBIFWordRequests(int32_t multLO, double premult, bool extended) {
    const double ifWord = Core.FrequencyPlan[7];
    const double x = Core.AutoPremultiplier ? ifWord : ifWord / premult;
    std::vector<TUSBOutRequest> requests;
    AddIf(requests, 65, IFWordBytes(x, extended, 128));
    AddIf(requests, 66, RoundedBytes(256 * ifWord / (multLO * premult), 5));
    return requests;
}

std::vector<TUSBOutRequest> USBRateCalIFWordRequests(int32_t multLO, double refFreq, double premult,
                                                     bool extended) {
    const double x = Two32 * refFreq / (Core.DDS2Clock * premult);
    std::vector<TUSBOutRequest> requests;
    AddIf(requests, 65, IFWordBytes(x, extended, 256));
    AddIf(requests, 66, RoundedBytes(256 * x / multLO, 5));
    return requests;
}

std::vector<TUSBOutRequest> USBOffsetWordRequests(int32_t multLO, double ifFreq, double refFreq, double ratio,
                                                  double premult, bool extended) {
    const auto offsetWord = [&](double f) {
        const double offset = f / multLO + (1 - ratio) * OffsetReferenceHz;
        const double word = Two40 * offset / (premult * Core.DDS2Clock);
        return RoundedBytes(word, 5);
    };
    std::vector<TUSBOutRequest> requests;
    AddIf(requests, 67, offsetWord(ifFreq));
    AddIf(requests, 68, offsetWord(refFreq));
    if (extended && std::isfinite(ratio)) {
        std::vector<uint8_t> data;
        AppendLE(data, static_cast<uint64_t>(SafeTrunc(std::fabs(ratio) * Two32)), 5);
        uint8_t flags = 0;
        if (ratio < 0) flags |= 0x80;
        if (std::fabs(ratio) == 1) flags |= 0x40;
        data.push_back(flags);
        requests.push_back(Request(71, std::move(data)));
    }
    return requests;
}

std::optional<TUSBOutRequest> USBSyncFrequencyRequest(int32_t multRF, int32_t multLO, double premult) {
    const double fs = Instrument.SyncFStart ? Sweep.FStart : OffsetReferenceHz;
    const double x = Two48 * fs / (multRF * Core.DDS2Clock * premult);
    if (!std::isfinite(x) || multLO == 0) return std::nullopt;
    int64_t w = static_cast<int64_t>(static_cast<uint64_t>(SafeTrunc(x)) & 0xFFFFFFFFFFFFull);
    w /= multLO;
    std::vector<uint8_t> data;
    AppendLE(data, static_cast<uint64_t>(w), 6);
    data.push_back(3);
    return Request(75, std::move(data));
}

TUSBOutRequest USBDDSOffMaskRequest() {
    TUSBOutRequest request = Request(100);
    request.Value = static_cast<uint16_t>((Core.DDS2Off ? 1 : 0) + 2 * (Core.DDS1Off ? 1 : 0));
    return request;
}

}  // namespace quib
