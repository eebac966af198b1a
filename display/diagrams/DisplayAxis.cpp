// display/diagrams/DisplayAxis.cpp
#include "display/diagrams/DisplayAxis.h"

#include "core/Rounding.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

// Decade logarithm of a frequency, with everything below 1 Hz counted as 1 Hz.
double L(double f) { return std::log10(std::max(1.0, f)); }

int32_t GridCount(const TDisplayAxis& a) {
    if (!a.Frequencies) return 0;
    return static_cast<int32_t>(std::min<size_t>(a.Frequencies->size(), size_t(std::max(0, a.NumPoints))));
}

}  // namespace

TDisplayAxis TDisplayAxis::Current() {
    TDisplayAxis a;
    a.SweepType = Sweep.SweepType;
    a.Frequencies = &Sweep.Frequencies;
    a.NumPoints = Sweep.NumPoints;
    a.DispFStart = Display.DispFStart;
    a.DispFStop = Display.DispFStop;
    a.ZoomStartIndex = Display.ZoomStartIndex;
    a.DispPoints = Display.DispPoints;
    return a;
}

double TDisplayAxis::FractionToFrequency(double p) const {
    if (p >= 1) return DispFStop;
    if (p <= 0 || (DispFStart == DispFStop && SweepType != 3)) return DispFStart;
    switch (SweepType) {
    case 1:
        return DispFStart + (DispFStop - DispFStart) * p;
    case 2:
        return std::pow(10.0, L(DispFStart) + (L(DispFStop) - L(DispFStart)) * p);
    case 3: {
        const int32_t n = GridCount(*this);
        if (n == 0) return DispFStart;
        const int32_t i = SafeRound(ZoomStartIndex + DispPoints * p);
        return (*Frequencies)[std::clamp(i, 0, n - 1)];
    }
    default:
        return DispFStart;
    }
}

int32_t TDisplayAxis::FrequencyToPixel(double f, int32_t width) const {
    double x = 0;
    switch (SweepType) {
    case 3:
        return -1;
    case 1:
        x = (width - 1) * (f - DispFStart) / (DispFStop - DispFStart);
        break;
    case 2:
        if (f == 0) return 0;
        x = (width - 1) * std::log(f / DispFStart) / std::log(DispFStop / DispFStart);
        break;
    default:
        return 0;
    }
    // A zero-width axis or a logarithm of a non-positive frequency: no pixel.
    return std::isfinite(x) ? SafeRound(x) : 0;
}

double TDisplayAxis::FrequencyToPointIndex(double f) const {
    const int32_t m = GridCount(*this);
    if (m == 0) return 0;
    const TFloatArray& t = *Frequencies;
    if (f <= t[0] || t[0] == t[m - 1]) return 0;
    if (f >= t[m - 1]) return m - 1;
    switch (SweepType) {
    case 1:
        return (f - t[0]) / (t[m - 1] - t[0]) * (m - 1);
    case 2:
        return (L(f) - L(t[0])) / (L(t[m - 1]) - L(t[0])) * (m - 1);
    case 3: {
        int32_t a = 0;
        int32_t b = m - 1;
        while (b - a > 1) {
            const int32_t c = (a + b) / 2;
            if (f < t[c]) b = c; else a = c;
        }
        return f == t[a] ? a : b;
    }
    default:
        return m - 1;
    }
}

double TDisplayAxis::PointToFrequency(double x) const {
    const int32_t n = GridCount(*this);
    if (n == 0) return DispFStart;
    const TFloatArray& t = *Frequencies;
    const double f0 = t[0];
    const double f1 = t[n - 1];
    if (x >= n - 1) return f1;
    if (x <= 0 || (f0 == f1 && SweepType != 3)) return f0;
    const double d = std::max(1, n - 1);
    switch (SweepType) {
    case 1:
        return f0 + (f1 - f0) * x / d;
    case 2:
        return std::pow(10.0, L(f0) + (L(f1) - L(f0)) * x / d);
    case 3:
        return t[std::clamp(SafeRound(x), 0, n - 1)];
    default:
        return f0;
    }
}

}  // namespace quib
