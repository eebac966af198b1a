// The per-point kernels run in loops over tens of thousands of points in every sweep and redraw:
// they must not touch the heap. A replaced global operator new counts every allocation of this
// test program.
#include "core/ComplexMath.h"
#include "core/ComplexMatrix.h"
#include "core/Conversions.h"
#include "core/Rounding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<long> Allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    ++Allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace quib;

TEST(Kernels, AllocateNothingPerPoint) {
    constexpr int N = 10000;
    std::vector<TComplex> a(N), b(N), out(N);
    std::vector<TComplexMatrix2> m2(N), r2(N);
    std::vector<TComplexMatrix3> m3(N), r3(N);
    for (int i = 0; i < N; ++i) {
        const double x = 0.001 * i;
        a[i] = {0.3 + x, -0.2 + x};
        b[i] = {0.5 - x, 0.4};
        m2[i] = {{{0.3, x}, {0.5, 0.4}, {0.45, 0.35}, {-0.1, x}}};
        m3[i] = {{{0.2, x}, {0.4, -0.3}, {0.1, 0.05}, {0.35, -0.25}, {-0.15, x}, {0.3, 0.1},
                  {0.05, 0.1}, {0.25, 0.15}, {0.1, -x}}};
    }
    double sink = 0;
    const long before = Allocations;
    for (int i = 0; i < N; ++i) {
        MulComplex(a[i], b[i], out[i]);
        DivComplex(a[i], b[i], out[i]);
        InvComplex(a[i], out[i]);
        GammaToZ(a[i], 50, out[i]);
        sink += DbComplex(out[i]) + ArgComplex(out[i]);
        InvertMatrix2x2(m2[i], r2[i]);
        InvertMatrix3x3(m3[i], r3[i]);
        ConvertSY2x2(m2[i], r2[i]);
        ConvertSY3x3(m3[i], r3[i]);
        MulMatrix3x3(m3[i], r3[i], r3[i]);
        NormalizeMatrix3x3(m3[i], {50, 75, 25}, r3[i]);
        RenormalizeTwoPort(r2[i][2], r2[i][0], r2[i][1], r2[i][3], 75, 25);
        EvalRationalModel(a[i], b[i], a[i], b[i], out[i]);
        sink += SafeRound(out[i].Re * 1e3) + ClipToPixel(out[i].Im * 1e3) + double(SafeTrunc(out[i].Re));
        sink += FloorInt(out[i].Re) + RoundToSignificant(3, out[i].Re) + TruncToSignificant(3, out[i].Im);
        sink += RoundToDecade(-2, out[i].Re) + RoundToDecadeOf(out[i].Re, 0.05) + RoundToUnitStep(2, out[i].Im);
    }
    EXPECT_EQ(Allocations - before, 0);
    EXPECT_TRUE(sink == sink);  // keeps the loop from being optimised away

    // The counter itself works.
    const long beforeVector = Allocations;
    std::vector<int> v(3);
    EXPECT_GT(Allocations - beforeVector, 0);
}
