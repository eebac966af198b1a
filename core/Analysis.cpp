// core/Analysis.cpp
#include "core/Analysis.h"

#include "core/Conversions.h"
#include "state/CoreState.h"
#include "core/NumberFormat.h"
#include "core/Splines.h"
#include "platform/Fft.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace quib {

namespace {

constexpr double Pi = std::numbers::pi;

// Below this many segments the direct sum is as fast as the transforms.
constexpr size_t MinConvolutionSegments = 64;

// The kernel of the uniform grid: with x - f(j) = (d + 1/2) delta for d = i - j, the kernel is
// ln |(d + 1/2) / (d - 1/2)|, whatever delta is.
double UniformKernel(long d) {
    if (d == 0) return 0;
    const double a = std::fabs(static_cast<double>(d)) - 0.5;
    const double k = std::log1p(1 / a);
    return d > 0 ? k : -k;
}

// The convolution path's working set for one segment count, kept per thread so that repeated
// transforms of one size allocate nothing: the transforms and the spectra of the two kernels.
struct THilbertConvolution {
    size_t Segments = 0;
    int Size = 0;
    std::unique_ptr<TFft> Forward, Inverse;
    std::vector<std::complex<double>> KernelValue, KernelSlope, Spectrum;

    void Prepare(size_t m) {
        if (m == Segments) return;
        // Circular convolution of length P >= 2M - 1 keeps every lag -(M-1) .. M-1 apart.
        Size = GoodFftSize(static_cast<int>(2 * m - 1));
        Forward = std::make_unique<TFft>(Size, TFft::TKind::RealForward);
        Inverse = std::make_unique<TFft>(Size, TFft::TKind::RealInverse);
        const int bins = Forward->ComplexLength();
        KernelValue.assign(bins, 0);
        KernelSlope.assign(bins, 0);
        Spectrum.assign(bins, 0);
        // Lag d sits at index d, negative lags wrap to the end. The value term weighs Y(j) by
        // the kernel, the slope term weighs Y(j+1) - Y(j) by the kernel times d + 1/2.
        for (int pass = 0; pass < 2; ++pass) {
            double* r = Forward->Real();
            std::fill(r, r + Size, 0.0);
            const long lag = static_cast<long>(m) - 1;
            for (long d = -lag; d <= lag; ++d) {
                const double k = UniformKernel(d);
                r[d >= 0 ? d : Size + d] = pass == 0 ? k : k * (static_cast<double>(d) + 0.5);
            }
            Forward->Execute();
            auto& target = pass == 0 ? KernelValue : KernelSlope;
            std::copy(Forward->Complex(), Forward->Complex() + bins, target.begin());
        }
        Segments = m;
    }
};

bool AllFinite(const TFloatArray& v) {
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

}  // namespace

double HilbertKernel(double x, double fj, double delta) {
    const double a = x - fj;
    return std::log(std::fabs(a / (a - delta)));
}

bool HilbertTransformRowDirect(const TFloatArray& freqs, const TFloatArray& y, double factor, TFloatArray& out) {
    if (freqs.size() != y.size()) return false;
    const size_t m = freqs.empty() ? 0 : freqs.size() - 1;
    TFloatArray result(m);
    for (size_t i = 0; i < m; ++i) {
        const double x = (freqs[i] + freqs[i + 1]) / 2;
        double s = 0;
        for (size_t j = 0; j < m; ++j) {
            const double delta = freqs[j + 1] - freqs[j];
            const double line = y[j] + (y[j + 1] - y[j]) * (x - freqs[j]) / delta;
            s += HilbertKernel(x, freqs[j], delta) * line;
        }
        result[i] = factor * (s + y[0] - y[m]) / Pi;
    }
    // A division by zero, a logarithm of zero or an invalid operation leaves a value that is
    // not finite; the transform then fails as a whole.
    if (!AllFinite(result)) return false;
    out = std::move(result);
    return true;
}

bool HilbertTransformRowUniform(const TFloatArray& freqs, const TFloatArray& y, double factor, TFloatArray& out) {
    if (freqs.size() != y.size()) return false;
    const size_t m = freqs.empty() ? 0 : freqs.size() - 1;
    if (m == 0) {
        out.clear();
        return true;
    }
    if (!AllFinite(y) || !(freqs[m] != freqs[0]) || !std::isfinite(freqs[m] - freqs[0])) return false;

    thread_local THilbertConvolution work;
    work.Prepare(m);
    const int size = work.Size;
    const int bins = work.Forward->ComplexLength();
    double* r = work.Forward->Real();

    std::fill(r, r + size, 0.0);
    std::copy(y.begin(), y.begin() + static_cast<long>(m), r);
    work.Forward->Execute();
    std::copy(work.Forward->Complex(), work.Forward->Complex() + bins, work.Spectrum.begin());

    std::fill(r, r + size, 0.0);
    for (size_t j = 0; j < m; ++j) r[j] = y[j + 1] - y[j];
    work.Forward->Execute();

    std::complex<double>* c = work.Inverse->Complex();
    const std::complex<double>* slopeSpectrum = work.Forward->Complex();
    for (int k = 0; k < bins; ++k)
        c[k] = work.Spectrum[k] * work.KernelValue[k] + slopeSpectrum[k] * work.KernelSlope[k];
    work.Inverse->Execute();

    TFloatArray result(m);
    const double* s = work.Inverse->Real();
    for (size_t i = 0; i < m; ++i) result[i] = factor * (s[i] / size + y[0] - y[m]) / Pi;
    if (!AllFinite(result)) return false;
    out = std::move(result);
    return true;
}

bool IsUniformGrid(const TFloatArray& freqs) {
    if (freqs.size() < 2) return false;
    const size_t m = freqs.size() - 1;
    const double first = freqs[0], last = freqs[m];
    if (!std::isfinite(first) || !std::isfinite(last) || first == last) return false;
    const double step = (last - first) / static_cast<double>(m);
    // A linear sweep's frequencies are formed one by one; each may be off by a few units in
    // the last place of the largest frequency, nothing more.
    const double tolerance =
        16 * std::numeric_limits<double>::epsilon() * std::max({std::fabs(first), std::fabs(last), std::fabs(step)});
    for (size_t j = 1; j < m; ++j) {
        const double ideal = first + step * static_cast<double>(j);
        if (!(std::fabs(freqs[j] - ideal) <= tolerance)) return false;
    }
    return true;
}

bool HilbertTransformRow(const TFloatArray& freqs, const TFloatArray& y, double factor, TFloatArray& out) {
    if (freqs.size() >= MinConvolutionSegments + 1 && IsUniformGrid(freqs))
        return HilbertTransformRowUniform(freqs, y, factor, out);
    return HilbertTransformRowDirect(freqs, y, factor, out);
}

int64_t SmoothingWindow(int32_t aperture, size_t len) {
    const double k = aperture;
    return SafeTrunc(static_cast<double>(len) * k * k / 10000);
}

void SmoothWithAperture(TFloatArray& a, int32_t aperture) {
    const size_t len = a.size();
    const int64_t window = SmoothingWindow(aperture, len);
    if (window < 2) return;
    const size_t w = static_cast<size_t>(std::min<int64_t>(window, static_cast<int64_t>(len)));
    if (w < 2) return;
    const size_t h = w / 2;
    // Running sum in extended precision, so that the means do not drift along the array.
    std::vector<double> means(len - w + 1);
    long double sum = 0;
    for (size_t i = 0; i < w; ++i) sum += a[i];
    means[0] = static_cast<double>(sum / w);
    for (size_t i = 1; i + w <= len; ++i) {
        sum += static_cast<long double>(a[i + w - 1]) - a[i - 1];
        means[i] = static_cast<double>(sum / w);
    }
    for (size_t i = 0; i < h; ++i) a[i] = means.front();
    for (size_t i = 0; i < means.size(); ++i) a[i + h] = means[i];
    for (size_t i = len - w + h + 1; i < len; ++i) a[i] = means.back();
}

bool FitStraightLine(const TFloatArray& x, const TFloatArray& y, double& slope, double& offset, double& maxError) {
    const size_t n = x.size();
    if (n < 2 || y.size() != n) return false;
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    if (*lo == *hi) return false;  // all x equal: no line
    double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    // The variance and covariance about the means, which is mean(x^2) - mean(x)^2 and
    // mean(xy) - mean(x) mean(y) without their cancellation.
    double sxx = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    if (!(sxx > 0)) return false;
    const double s = sxy / sxx;
    const double o = my - s * mx;
    double err = 0;
    for (size_t i = 0; i < n; ++i) err = std::max(err, std::fabs(s * x[i] + o - y[i]));
    slope = s;
    offset = o;
    maxError = err;
    return true;
}

bool FitLineFixedSlope(const TFloatArray& x, const TFloatArray& y, double slope, double& offset, double& maxError) {
    const size_t n = x.size();
    if (n < 2 || y.size() != n) return false;
    double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    const double o = my / n - slope * (mx / n);
    double err = 0;
    for (size_t i = 0; i < n; ++i) err = std::max(err, std::fabs(slope * x[i] + o - y[i]));
    offset = o;
    maxError = err;
    return true;
}

double GammaToSWR(double g) {
    const double m = std::fabs(g);
    if (m == 1) return 1e10;
    return (1 + m) / (1 - m);
}

double ReturnLossToSWR(double rl) { return GammaToSWR(std::pow(10.0, -rl / 20)); }

double SWRToGamma(double s) {
    const double m = std::fabs(s);
    return (m - 1) / (m + 1);
}

double SWRToReturnLoss(double s) {
    const double m = std::fabs(s);
    if (m == 1) return 1e10;
    return -20 * std::log10((m - 1) / (m + 1));
}

void ZeroComplexRange(TComplexArray& a, int32_t start, int32_t count) {
    const int64_t from = std::max<int64_t>(start, 0);
    const int64_t to = std::min<int64_t>(static_cast<int64_t>(start) + count, static_cast<int64_t>(a.size()));
    for (int64_t i = from; i < to; ++i) a[static_cast<size_t>(i)] = {0, 0};
}

namespace {

std::atomic<TFitParameterTextReader> FitParameterReader{nullptr};

}  // namespace

void SetFitParameterTextReader(TFitParameterTextReader reader) { FitParameterReader = reader; }

void GetFitParameterValue(int32_t index, TComplex& z) {
    z.Im = 0;
    const TFitParameterTextReader reader = FitParameterReader;
    if (!reader || index < 1 || index > 10) return;
    double value;
    if (TryStrToFloat(reader(index), value)) z.Re = value;
}

void EvalSplineTable(int32_t index, TComplex& z, double x) {
    z = {0, 0};
    if (index < 0 || static_cast<size_t>(index) >= Core.SplineTable.size()) return;
    EvalComplexSpline(z, Core.SplineTable[static_cast<size_t>(index)].Model, x);
}

TComplex EvalSplineTable(int32_t index, double x) {
    TComplex z;
    EvalSplineTable(index, z, x);
    return z;
}

}  // namespace quib
