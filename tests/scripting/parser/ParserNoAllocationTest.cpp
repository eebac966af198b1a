// Evaluation runs once per point and formula over sweeps of tens of thousands of points: once
// compiled, it must not touch the heap. A replaced global operator new counts every allocation
// of this test program.
#include "scripting/parser/ComplexParser.h"

#include "state/ScriptingState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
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

TEST(ComplexParserEvaluate, AllocatesNothingPerPoint) {
    TComplexParser p;
    for (const char* n : {"w", "c", "ESR", "S21", "S11", "Mem1", "sub1"}) ASSERT_GE(p.AddVariable(n), 0);
    for (int k = 0; k < 155; ++k) {
        std::string name = "v";
        name += std::to_string(k);
        ASSERT_GE(p.AddVariable(name), 0);
    }
    ASSERT_EQ(p.SetAlias("S21", "thru"), 3);
    // Between them every kind of operation, including the absorbed faults (EXP overflowing,
    // component values at omega 0) and the quotient by zero.
    const char* formulas[] = {
        "z2s(1/(i*w*c)+ESR)",
        "db(thru/mem1) + 20*log(abs(s11 - sub1)) + sqrt(abs(s11))^3 - arg(s21*conj(mem1))/pi",
        "exp(1000*re(s11)) + cp(s11) + ls(s21) + ql(mem1) + rp(1)",
        "j0(s21*10) + j1(v154) + si(re(s11)) + ci(1+re(s11)) + arctan(s21) + tan(s11) + -sinh(s11)^2",
        "y2s(sub1) + t2s(s11) + s2t(s11) + t2zs(s11) + t2ss(s11) + zs2t(s11) + ss2t(s11) + s2y(s11)",
        "s11/(s11-s11) + 0^v3 + dly1 + SA + heaviside(s21) + deg(re(s11)) + lb(s21) + imag(s21)",
    };
    p.SetNumberOfFunctions(int(std::size(formulas)));
    for (int k = 0; k < int(std::size(formulas)); ++k) {
        p.Expression = formulas[k];
        ASSERT_TRUE(p.Compile(k)) << formulas[k];
    }
    TComplexArray args(162);
    double sink = 0;
    const long before = Allocations;
    for (int point = 0; point < 10000; ++point) {
        const double f = 1e6 + 100.0 * point;
        Scripting.CurrentOmega = point % 2 ? 0 : 6.283185307179586 * f;
        for (size_t v = 0; v < args.size(); ++v) args[v] = {0.001 * double(v) + 1e-7 * point, 0.2};
        args[0] = {Scripting.CurrentOmega, 0};
        args[1] = {100e-12, 0};
        args[2] = {0.5, 0};
        for (int k = 0; k < int(std::size(formulas)); ++k) {
            TComplex r;
            p.Evaluate(k, args, r);
            sink += r.Re + r.Im;
        }
    }
    EXPECT_EQ(Allocations - before, 0);
    EXPECT_TRUE(std::isfinite(sink));  // also keeps the loop from being optimised away

    // The counter itself works.
    const long beforeVector = Allocations;
    std::vector<int> v(3);
    EXPECT_GT(Allocations - beforeVector, 0);
}
