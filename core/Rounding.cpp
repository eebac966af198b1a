// core/Rounding.cpp
#include "core/Rounding.h"

#include "core/ComplexMath.h"
#include "core/Conversions.h"
#include "state/CoreState.h"
#include "core/NumberFormat.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>

namespace quib {

namespace {

std::atomic<TErrorBeepHandler> BeepHandler{nullptr};
std::atomic<int64_t> BeepCount{0};

// The floor of x as a 64-bit value: truncation for x >= 0 and whole negative values, else the
// truncation of x - 1 taken exactly (in double, x - 1 can round to the next integer: -0.99..9
// would give -2). Saturates like SafeTrunc.
int64_t Floor64(double x) {
    if (x >= 0 || x == std::trunc(x)) return SafeTrunc(x);
    return SafeTrunc(std::floor(x));
}

bool FitsInt32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

double PowerOfTen(int64_t exponent) { return std::pow(10.0, static_cast<double>(exponent)); }

// Decade step of RoundToSignificant and its 64-bit twin: 10^(floor(log10 a) - n + 1), in 64-bit
// arithmetic so that no N can overflow.
double SignificantStep(int32_t n, double a) {
    return PowerOfTen(Floor64(std::log10(a)) - int64_t(n) + 1);
}

// round(x / step) * step, or x itself when x / step leaves the 64-bit range (the value has no
// digits at that step then) or the step is unusable.
double RoundToStep(double x, double step) {
    if (!std::isfinite(step) || step == 0) return x;
    const double q = x / step;
    if (!(std::fabs(q) < 9.2e18)) return x;
    return std::nearbyint(q) * step;
}

// Display units come from settings files: an index outside the table is taken as its nearest
// entry rather than read beyond it.
int FreqUnit() { return std::clamp<int32_t>(Core.cUnit, 0, 3); }
int TimeUnit() { return std::clamp<int32_t>(Core.TimeUnitIndex, 0, 5); }

// Decimals that resolve `resolution` in a unit of `unitFactor`.
int DecimalsFor(double unitFactor, double resolution) {
    return SafeRound(std::log10(std::max(1.0, unitFactor / resolution)));
}

int FreqDecimals() {
    const double res = std::max(0.01, std::fabs(Sweep.FStop - Sweep.FStart) / 1024);
    return DecimalsFor(FreqUnitFactors[FreqUnit()], res);
}

int TimeDecimals() {
    const double res = std::max(1e-18, std::fabs(Display.TStop - Display.TStart) / 1024);
    return DecimalsFor(TimeUnitFactors[TimeUnit()], res);
}

// Fixed notation with n decimals right-aligned in n + 5 characters.
std::string FixedLabel(double value, int decimals) {
    return Format("%*.*f", {decimals + 5, decimals, value});
}

void FrequencyText(double f, bool shortForm, std::string& text) {
    const int u = FreqUnit();
    const double value = f / FreqUnitFactors[u];
    if (Sweep.SweepType == 1) {
        int n = FreqDecimals();
        if (shortForm) n = std::max(n - 2, 0);
        text = FixedLabel(value, n) + FreqUnitNames[u];
    } else {
        text = FloatToStrGeneral(value, 4) + FreqUnitNames[u];
    }
}

}  // namespace

int32_t FloorInt(double x) {
    const int64_t v = Floor64(x);
    if (FitsInt32(v)) return int32_t(v);
    return v < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

double TruncToSignificant(int32_t n, double x) {
    if (x == 0 || std::isnan(x)) return x;
    const double s = x < 0 ? -1 : 1;
    const double a = std::fabs(x);
    // Every step that would fault (a decade beyond 32 bits, a step beyond the double range, a
    // division by a step that underflowed to zero) beeps instead.
    const int64_t decade = Floor64(std::log10(a));
    int32_t d;
    if (!FitsInt32(decade) || __builtin_sub_overflow(int32_t(decade), n, &d) || __builtin_add_overflow(d, 1, &d)) {
        ErrorBeep();
        return 0;
    }
    const double step = PowerOfTen(d);
    const double scaled = (a / step) * 1.000000000001;
    if (!std::isfinite(step) || !std::isfinite(scaled)) {
        ErrorBeep();
        return 0;
    }
    const double result = s * double(SafeTrunc(scaled)) * step;
    if (!std::isfinite(result)) {
        ErrorBeep();
        return 0;
    }
    return result;
}

double RoundToSignificant(int32_t n, double x) {
    if (x == 0 || !std::isfinite(x)) return x;
    const double s = x < 0 ? -1 : 1;
    const double a = std::fabs(x);
    const double step = SignificantStep(n, a);
    return s * double(SafeRound(a / step)) * step;
}

double RoundToSignificantInt64(int32_t n, double x) {
    if (x == 0 || !std::isfinite(x)) return x;
    const double s = x < 0 ? -1 : 1;
    const double a = std::fabs(x);
    const double step = SignificantStep(n, a);
    return s * double(SafeTrunc(std::nearbyint(a / step))) * step;
}

double RoundToDecadeOf(double x, double ref) {
    if (x == 0) return 0;
    const double decade = std::log10(std::fabs(ref));
    if (!std::isfinite(decade)) return x;  // Ref 0 (or not a number): no decade
    return RoundToStep(x, PowerOfTen(SafeTrunc(decade)));
}

double RoundToDecade(int32_t offset, double x) {
    if (x == 0) return 0;
    const double decade = std::log10(std::fabs(x));
    if (!std::isfinite(decade)) return x;
    int64_t e;
    if (__builtin_add_overflow(SafeTrunc(decade), int64_t(offset), &e)) return x;
    return RoundToStep(x, PowerOfTen(e));
}

double RoundToUnitStep(int32_t unitIndex, double x) {
    if (unitIndex < 0 || unitIndex > 3) return x;
    const double f = FreqUnitFactors[unitIndex];
    const double hz = x * f;
    if (!(std::fabs(hz) < 9.2e18)) return x;
    return std::nearbyint(hz) / f;
}

int32_t SafeRound(double x) {
    if (x >= 2147483647.0) return 2147418111;
    if (x <= -2147483646.0) return -2147418111;
    if (std::isnan(x)) return 2147418111;  // unordered: treated like the upper limit, never UB
    return static_cast<int32_t>(std::nearbyint(x));  // the default rounding mode: half to even
}

int32_t ClipToPixel(double x) {
    if (x >= Core.PixelMax) return Core.PixelMax;
    if (x <= Core.PixelMin) return Core.PixelMin;
    if (std::isnan(x)) return Core.PixelMax;
    return static_cast<int32_t>(std::nearbyint(x));
}

void FormatImpedanceText(double re, double im, double freq, std::string& text) {
    TComplex z;
    GammaToZ({re, im}, 50, z);
    text = Format(" => Z = %7f", {z.Re});
    text += z.Im >= 0 ? Format("+i%7f", {z.Im}) : Format("-i%7f", {-z.Im});
    text += " Ohm";

    TComplex y;
    DivComplex({1, 0}, z, y);
    const double parallelR = 1 / y.Re;  // Y.Re = 0: an infinite parallel resistance
    text += std::isfinite(parallelR) ? Format("  = %7f", {parallelR}) + " Ohm || " : std::string("  = inf Ohm || ");

    // The parallel capacitance is undefined at DC; nothing is shown for it there.
    if (freq == 0) return;
    double c = y.Im / (2 * std::numbers::pi * freq);
    int k = 0;
    if (std::fabs(c) < 1) {
        do {
            c *= 1000;
            ++k;
        } while (!(std::fabs(c) > 1) && k < 5);
    }
    text += Format("%7f", {c}) + " " + CapacitanceUnitNames[k];
}

void FreqToStr(double f, std::string& text) { FrequencyText(f, false, text); }

std::string FreqToStr(double f) {
    std::string text;
    FreqToStr(f, text);
    return text;
}

void FreqToStrShort(double f, std::string& text) { FrequencyText(f, true, text); }

std::string FreqToStrShort(double f) {
    std::string text;
    FreqToStrShort(f, text);
    return text;
}

void TimeValueToStr(double t, std::string& text) {
    const int u = TimeUnit();
    text = FixedLabel(t / TimeUnitFactors[u], TimeDecimals()) + TimeUnitNames[u];

    // The distance on the cable, in nanometres, brought into the largest unit below 1000.
    double d = 299792458 * t * Core.ShorteningFactor * Core.ShorteningFactorMultiplier * 1e9;
    int k = 0;
    while (std::fabs(d) >= 1000 && k < 5) {
        d /= 1000;
        ++k;
    }
    if (k == 5) {
        d *= 1000;
        k = 4;
    }
    text += " = " + FloatToStr(TruncToSignificant(4, d)) + " " + DistanceUnitNames[k];
}

std::string TimeValueToStr(double t) {
    std::string text;
    TimeValueToStr(t, text);
    return text;
}

double RoundTimeValue(double t) {
    const double value = t / TimeUnitFactors[TimeUnit()];
    // Exactly the number the label shows: formatted as TimeValueToStr does, and read back.
    double shown;
    if (!TryStrToFloat(FixedLabel(value, TimeDecimals()), shown)) return value;
    return shown;
}

void SetErrorBeepHandler(TErrorBeepHandler handler) { BeepHandler = handler; }

void ErrorBeep() {
    ++BeepCount;
    if (const TErrorBeepHandler handler = BeepHandler) handler();
}

int64_t ErrorBeepCount() { return BeepCount; }

}  // namespace quib
