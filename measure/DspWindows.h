// measure/DspWindows.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>

namespace quib {

// Window functions of the audio analysis and of the time-domain transform. Each exists in a
// plain form over k = 0 .. n-1 and in a centred form whose peak is at k = 0 and which falls to
// its edge at k = n-1 (one half of a symmetric window of 2n-1 points). Every window is 0 for
// k > n-1; the formulas are even in k, so negative k down to -(n-1) mirror the positive side.
// A one-point window (n = 1) is 1 at k = 0 rather than a division by zero.
double WindowRect(int32_t k, int32_t n);
double WindowBlackman(int32_t k, int32_t n);
double WindowBlackmanCentred(int32_t k, int32_t n);
double WindowBlackman2(int32_t k, int32_t n);
double WindowBlackman2Centred(int32_t k, int32_t n);
double WindowHamming(int32_t k, int32_t n);
double WindowHammingCentred(int32_t k, int32_t n);
double WindowHann(int32_t k, int32_t n);
double WindowHannCentred(int32_t k, int32_t n);

// Window types in the order the analysis settings and the sums below use them. Callers of
// WindowComplexData number them differently (0 rectangular, 1 Hamming, 2 Hann, 3 Blackman,
// 4 squared Blackman).
enum TWindowType : int32_t {
    WindowTypeRect = 0,
    WindowTypeBlackman = 1,
    WindowTypeBlackman2 = 2,
    WindowTypeHann = 3,
    WindowTypeHamming = 4,
};

// The value of window Type (the order above) at k; an unknown type is rectangular.
double WindowValue(int32_t type, int32_t k, int32_t n, bool centred);

// The window that WindowSum and ApplyWindow use (the order above). WindowComplexData sets it.
void SelectWindow(int32_t type);
int32_t SelectedWindow();

// Sum of the selected window of length n over k = 0 .. Count-1, added in that order.
double WindowSum(int32_t count, int32_t n, bool centred);

// Multiplies both parts of Data[k], k = 0 .. Count-1, by the selected window at k. With
// Normalize the result is scaled by Count / WindowSum(Count, n, Centred), so the mean weight
// becomes 1; a window that sums to zero cannot be normalised and leaves Data unchanged.
// Count is limited to the length of Data.
void ApplyWindow(TComplexArray& data, int32_t count, int32_t n, bool centred, bool normalize);

// The time-domain transform's entry: WindowType in the callers' order (0 rectangular,
// 1 Hamming, 2 Hann, 3 Blackman, 4 squared Blackman) selects the window, which is applied to
// the first N values with length N; in the centred form Data[0] is halved afterwards.
void WindowComplexData(TComplexArray& data, int32_t n, int32_t windowType, bool centred, bool normalize);

}  // namespace quib
