// display/timedomain/TimeDomain.h
#pragma once
#include "platform/Fft.h"

#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace quib {

// Transform modes of a trace's time-domain view (Traces.FFTMode).
enum TTimeDomainMode : int32_t {
    ImpulseFFT = 0,
    StepFFT = 1,
    ImpulseDFT = 2,
    StepDFT = 3,
    ImpulseFFTInterpolated = 4,
    StepFFTInterpolated = 5,
    ImpulseCosineDFT = 6,
};

// Data spaces of trace n's time-domain result and of its gated frequency response.
inline constexpr int32_t TimeDomainBlock(int32_t n) { return 38 + n; }
inline constexpr int32_t GatedBlock(int32_t n) { return 44 + n; }

// The Fourier engine the time-domain transform reuses from call to call: an input and an output
// buffer of N complex values and the two transforms between them, made anew only when N changes.
// Forward: Out[m] = sum In[k] exp(+j 2 pi k m / N), so bin m is the response at time m / (N dF).
// Inverse: Out[k] = (1/N) sum In[m] exp(-j 2 pi k m / N). Both leave In as it was.
class TDSXFastFourier {
public:
    // N at least 2; a power of two for the transform's read-out rules.
    void SetNumSamples(int32_t n);
    int32_t NumSamples() const { return N; }
    std::complex<double>* In() { return InBuf.data(); }
    std::complex<double>* Out() { return OutBuf.data(); }
    void Forward();
    void Inverse();

private:
    int32_t N = 0;
    std::vector<std::complex<double>> InBuf, OutBuf;
    std::unique_ptr<TFft> PlusSign, MinusSign;
};

// The FFT size of a sweep of NumPoints points: the smallest power of two above
// max(NumPoints - 1, 1) (200 give 256, 256 give 256, 257 give 512, 1 and 2 give 2).
int32_t TimeDomainFftSize(int32_t numPoints);

// Transforms the source data space of trace N (1..6) with its settings into data space 38 + N
// over the time axis Display.TStart .. TStop, and, while the trace's gate is on, writes the gated
// frequency response into data space 44 + N. DiagramWidth is the rectangular diagram's width in
// pixels: the direct-sum modes evaluate at most that many times plus one and interpolate the
// rest. In those modes the gate acts on an impulse FFT of the same source. Requests a redraw.
// Nothing is written for a trace number outside 1..6 or data spaces that do not hold the sweep.
void ComputeTimeDomainTrace(int32_t n, int32_t diagramWidth, TDSXFastFourier& engine);

// Every shown trace whose source is its own time-domain view or gated response is computed anew.
void UpdateTimeDomainTraces(int32_t diagramWidth, TDSXFastFourier& engine);

}  // namespace quib
