// emulator/model/QF6TDetectors.cpp
#include "emulator/model/QF6TDetectors.h"

#include "emulator/model/ErrorBox.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quib {

namespace {

constexpr double DegreesPerCode = 11.25;

// The rate codes of settings 1..10, first bit first.
constexpr uint8_t RateCodes[10][5] = {{0, 0, 0, 0, 1}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}, {0, 0, 1, 0, 0},
                                      {0, 0, 1, 0, 1}, {0, 0, 1, 1, 0}, {0, 0, 1, 1, 1}, {0, 1, 0, 0, 0},
                                      {0, 1, 0, 0, 1}, {0, 1, 1, 1, 1}};
// The host's conversion times of settings 1..10, ms.
constexpr double TableMs[10] = {1, 1, 2, 3, 5, 10, 19, 37, 74, 146};

// What the detector's bridge sees at one frequency.
TPhasor BridgeQuotient(const TEmulatorConfig& config, const TDeviceUnderTest& dut, int detector, double hz,
                       bool reverse) {
    const TSParameters s = dut.At(hz);
    if (config.QF6TBox == TQF6TBoxKind::RFIV) {
        const TPhasor g = RawQuotient(s, ErrorTermsAt(config.ErrorBox, hz, false), false, false);
        const TPhasor z = (1.0 + g) / (1.0 - g);
        return detector == 2 ? 2.0 / (1.0 + z) : 2.0 * z / (1.0 + z);
    }
    const TErrorTerms e = ErrorTermsAt(config.ErrorBox, hz, reverse);
    // Detector 1 on the driven port's bridge forward, on the far port reversed.
    const bool transmission = (detector == 2) != reverse;
    return RawQuotient(s, e, transmission, reverse);
}

}  // namespace

double TQF6TNoise::Gauss() {
    if (HasSpare) {
        HasSpare = false;
        return Spare;
    }
    const auto next = [this] {
        uint64_t z = (State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    const double u = (double(next() >> 11) + 1) * 0x1.0p-53;
    const double v = double(next() >> 11) * 0x1.0p-53;
    const double r = std::sqrt(-2 * std::log(u));
    Spare = r * std::sin(2 * std::numbers::pi * v);
    HasSpare = true;
    return r * std::cos(2 * std::numbers::pi * v);
}

int32_t QF6TDetectorReading(const TEmulatorConfig& config, const TDeviceUnderTest& dut, int detector,
                            const TQF6TStimulus& st, TQF6TNoise& noise) {
    double sum = 0;
    const double dTheta = (st.RFPhaseCode - st.LOPhaseCode) * DegreesPerCode * std::numbers::pi / 180;
    const int harmonics = config.QF6THarmonics ? 7 : 1;
    for (int h = 1; h <= harmonics; ++h) {
        TPhasor m = BridgeQuotient(config, dut, detector, h * st.RFHz, st.Reverse) * std::polar(1.0 / h, h * dTheta);
        if (st.LOHz != st.RFHz) m *= std::polar(1.0, 2 * std::numbers::pi * (h * st.RFHz - st.LOHz) * st.Seconds);
        sum += m.real();
    }
    double v = QF6TGain * st.Attenuation * sum;
    if (config.ErrorBox == TErrorBoxKind::Typical) v += detector == 1 ? 0.002 * QF6TGain : -0.001 * QF6TGain;
    if (!config.NoiseOff) v += noise.Gauss() * double(int64_t(1) << 28) * std::pow(10.0, config.NoiseDb / 20);
    if (!std::isfinite(v)) v = 0;
    return int32_t(std::clamp(std::round(v), -double(QF6TReadingLimit), double(QF6TReadingLimit - 1)));
}

int64_t QF6TConversionNs(const TEmulatorConfig& config, int rateSetting) {
    if (config.Speed == TEmulatorSpeed::Fast) return 0;
    rateSetting = std::clamp(rateSetting, 1, 10);
    const double ms = rateSetting <= 2 ? 0.45 : TableMs[rateSetting - 1] - 0.25;
    return int64_t(std::llround(ms * 1e6));
}

int QF6TRateSettingOfCode(const uint8_t bits[5]) {
    for (int s = 0; s < 10; ++s)
        if (std::equal(bits, bits + 5, RateCodes[s])) return s + 1;
    return 3;
}

}  // namespace quib
