// platform/Fft.h
#pragma once
#include <complex>

namespace quib {

// The one Fourier-transform layer of the program, over FFTW in double precision.
//
// A TFft is one transform of one size and kind with its own aligned buffers: fill the input,
// call Execute, read the output. Plans are made once per size and kind for the whole run
// (FFTW_ESTIMATE, so without measuring delays) and shared by every TFft of that size and kind;
// making a plan is serialised because FFTW's planner is not thread-safe, executing one is.
// Keep a TFft for as long as transforms of its size are wanted: its buffers are the only
// allocation, made when it is constructed.
//
// Transforms are unnormalised: Forward computes X[k] = sum x[n] exp(-2 pi i k n / N), Inverse
// the same with +i, so Inverse(Forward(x)) = N x.
class TFft {
public:
    enum class TKind {
        Forward,        // complex to complex, in place in Complex()
        Inverse,        // complex to complex, in place in Complex()
        RealForward,    // Real() (N values) to Complex() (N/2 + 1 bins)
        RealInverse,    // Complex() (N/2 + 1 bins of a Hermitian spectrum) to Real(); overwrites Complex()
    };

    // Size N is at least 1 (smaller values are taken as 1).
    TFft(int size, TKind kind);
    ~TFft();
    TFft(const TFft&) = delete;
    TFft& operator=(const TFft&) = delete;

    int Size() const { return N; }
    TKind Kind() const { return Which; }
    // Complex data: N values for Forward and Inverse, N/2 + 1 for the real kinds.
    std::complex<double>* Complex() { return ComplexData; }
    int ComplexLength() const;
    // Real data of N values; null for the complex kinds.
    double* Real() { return RealData; }

    void Execute();

private:
    int N;
    TKind Which;
    std::complex<double>* ComplexData = nullptr;
    double* RealData = nullptr;
    void* Plan = nullptr;  // owned by the plan cache
};

// The smallest size at or above minSize whose prime factors are 2, 3, 5 and 7, the sizes
// FFTW transforms fastest.
int GoodFftSize(int minSize);

}  // namespace quib
