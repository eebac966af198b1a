// measure/DspWindows.cpp
#include "measure/DspWindows.h"

#include "core/ComplexMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quib {

namespace {

// The cosine arguments k * m * pi / (n - 1) are formed in extended precision and only the
// window's value is rounded to double, so the plain and centred forms agree to the last bit
// where they should.
constexpr long double Pi = std::numbers::pi_v<long double>;

int32_t SelectedType = WindowTypeRect;

bool OutsideWindow(int32_t k, int32_t n) { return k > n - 1 || k < -(n - 1); }

// cos(m * pi * k / (n - 1)); a one-point window sits at its peak.
long double CosArg(int32_t k, int32_t n, int m) {
    if (n <= 1) return 1;
    return std::cos(static_cast<long double>(k) * (m * Pi) / static_cast<long double>(n - 1));
}

long double BlackmanPlain(int32_t k, int32_t n) {
    return n <= 1 ? 1.0L : 0.42L - 0.5L * CosArg(k, n, 2) + 0.08L * CosArg(k, n, 4);
}
long double BlackmanCentred(int32_t k, int32_t n) { return 0.42L + 0.5L * CosArg(k, n, 1) + 0.08L * CosArg(k, n, 2); }

}  // namespace

double WindowRect(int32_t k, int32_t n) { return OutsideWindow(k, n) ? 0.0 : 1.0; }

double WindowBlackman(int32_t k, int32_t n) {
    return OutsideWindow(k, n) ? 0.0 : static_cast<double>(BlackmanPlain(k, n));
}

double WindowBlackmanCentred(int32_t k, int32_t n) {
    return OutsideWindow(k, n) ? 0.0 : static_cast<double>(BlackmanCentred(k, n));
}

double WindowBlackman2(int32_t k, int32_t n) {
    if (OutsideWindow(k, n)) return 0.0;
    const long double w = BlackmanPlain(k, n);
    return static_cast<double>(w * w);
}

double WindowBlackman2Centred(int32_t k, int32_t n) {
    if (OutsideWindow(k, n)) return 0.0;
    const long double w = BlackmanCentred(k, n);
    return static_cast<double>(w * w);
}

double WindowHamming(int32_t k, int32_t n) {
    if (OutsideWindow(k, n)) return 0.0;
    return n <= 1 ? 1.0 : static_cast<double>(0.54L - 0.46L * CosArg(k, n, 2));
}

double WindowHammingCentred(int32_t k, int32_t n) {
    return OutsideWindow(k, n) ? 0.0 : static_cast<double>(0.54L + 0.46L * CosArg(k, n, 1));
}

double WindowHann(int32_t k, int32_t n) {
    if (OutsideWindow(k, n)) return 0.0;
    return n <= 1 ? 1.0 : static_cast<double>((1.0L - CosArg(k, n, 2)) / 2.0L);
}

double WindowHannCentred(int32_t k, int32_t n) {
    return OutsideWindow(k, n) ? 0.0 : static_cast<double>((1.0L + CosArg(k, n, 1)) / 2.0L);
}

double WindowValue(int32_t type, int32_t k, int32_t n, bool centred) {
    switch (type) {
        case WindowTypeBlackman: return centred ? WindowBlackmanCentred(k, n) : WindowBlackman(k, n);
        case WindowTypeBlackman2: return centred ? WindowBlackman2Centred(k, n) : WindowBlackman2(k, n);
        case WindowTypeHann: return centred ? WindowHannCentred(k, n) : WindowHann(k, n);
        case WindowTypeHamming: return centred ? WindowHammingCentred(k, n) : WindowHamming(k, n);
        default: return WindowRect(k, n);
    }
}

void SelectWindow(int32_t type) { SelectedType = type; }

int32_t SelectedWindow() { return SelectedType; }

double WindowSum(int32_t count, int32_t n, bool centred) {
    double sum = 0;
    for (int32_t k = 0; k < count; ++k) sum += WindowValue(SelectedType, k, n, centred);
    return sum;
}

void ApplyWindow(TComplexArray& data, int32_t count, int32_t n, bool centred, bool normalize) {
    count = std::min<int64_t>(std::max(count, 0), static_cast<int64_t>(data.size()));
    double gain = 1;
    if (normalize) {
        gain = count / WindowSum(count, n, centred);
        if (!std::isfinite(gain)) return;
    }
    for (int32_t k = 0; k < count; ++k) {
        const double w = WindowValue(SelectedType, k, n, centred);
        data[k].Re *= w;
        data[k].Im *= w;
    }
    if (normalize)
        for (int32_t k = 0; k < count; ++k) ScaleComplex(data[k], gain, data[k]);
}

void WindowComplexData(TComplexArray& data, int32_t n, int32_t windowType, bool centred, bool normalize) {
    static constexpr int32_t ToSelected[5] = {WindowTypeRect, WindowTypeHamming, WindowTypeHann, WindowTypeBlackman,
                                              WindowTypeBlackman2};
    SelectWindow(windowType >= 0 && windowType <= 4 ? ToSelected[windowType] : WindowTypeRect);
    ApplyWindow(data, n, n, centred, normalize);
    if (centred && !data.empty()) {
        data[0].Re /= 2;
        data[0].Im /= 2;
    }
}

}  // namespace quib
