// scripting/parser/RunProgram.cpp
#include "scripting/parser/RunProgram.h"

#include "core/NumberFormat.h"
#include "scripting/parser/FormulaValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace quib::formula {

namespace {

// No iteration of the loop that follows depends on another: an output column is never an input.
#if defined(__clang__)
#define IndependentIterations _Pragma("clang loop vectorize(enable)")
#else
#define IndependentIterations _Pragma("GCC ivdep")
#endif

constexpr double MaxDouble = std::numeric_limits<double>::max();
constexpr double MinNormal = std::numeric_limits<double>::min();

// 1 where the screen of SurelyFinite does not pass: the value function then decides.
AlwaysInline double Suspect(double re, double im) { return std::fabs(re + im) <= MaxDouble ? 0.0 : 1.0; }
// Either mark, without a branch.
AlwaysInline double Either(double a, double b) { return a + b != 0 ? 1.0 : 0.0; }
// 1 outside the normal range of doubles.
AlwaysInline double OutsideNormal(double s, double top) { return ((s >= MinNormal) & (s <= top)) ? 0.0 : 1.0; }

// ---- The passes ----------------------------------------------------------------------------
// A pass of an operation with a value function F computes each point's candidate result with the
// same operations as F's common path, and marks the points where F would take another path or
// where the result may be a fault. Those points are computed again by F itself, which raises the
// fault. The loops have no branches, so that they run on several points per instruction; no
// iteration depends on another (the output column is never an input column).

template <typename Lane, TUnaryFn F>
AlwaysInline void UnaryPassBody(const TRunStep& step, TRunFrame& frame, int count) {
    const double* ar = frame.Re(step.A);
    const double* ai = frame.Im(step.A);
    double* outRe = frame.Re(step.Out);
    double* outIm = frame.Im(step.Out);
    double* slow = frame.Slow();
    double any = 0;
    IndependentIterations
    for (int k = 0; k < count; ++k) {
        double re, im, redo;
        Lane::Apply(ar[k], ai[k], re, im, redo);
        outRe[k] = re;
        outIm[k] = im;
        slow[k] = redo;
        any = redo != 0 ? 1.0 : any;
    }
    if (any == 0) return;
    for (int k = 0; k < count; ++k) {
        if (slow[k] == 0) continue;
        const TComplex r = F({ar[k], ai[k]});
        outRe[k] = r.Re;
        outIm[k] = r.Im;
    }
}

template <typename Lane, TBinaryFn F>
AlwaysInline void BinaryPassBody(const TRunStep& step, TRunFrame& frame, int count) {
    const double* ar = frame.Re(step.A);
    const double* ai = frame.Im(step.A);
    const double* br = frame.Re(step.B);
    const double* bi = frame.Im(step.B);
    double* outRe = frame.Re(step.Out);
    double* outIm = frame.Im(step.Out);
    double* slow = frame.Slow();
    double any = 0;
    IndependentIterations
    for (int k = 0; k < count; ++k) {
        double re, im, redo;
        Lane::Apply(ar[k], ai[k], br[k], bi[k], re, im, redo);
        outRe[k] = re;
        outIm[k] = im;
        slow[k] = redo;
        any = redo != 0 ? 1.0 : any;
    }
    if (any == 0) return;
    for (int k = 0; k < count; ++k) {
        if (slow[k] == 0) continue;
        const TComplex r = F({ar[k], ai[k]}, {br[k], bi[k]});
        outRe[k] = r.Re;
        outIm[k] = r.Im;
    }
}

// The other operations run their value function point by point; those that read the angular
// frequency get each point's.
template <TUnaryFn F, bool ReadsOmega>
void UnaryByPoint(const TRunStep& step, TRunFrame& frame, int count) {
    const double* ar = frame.Re(step.A);
    const double* ai = frame.Im(step.A);
    double* outRe = frame.Re(step.Out);
    double* outIm = frame.Im(step.Out);
    for (int k = 0; k < count; ++k) {
        if (ReadsOmega && frame.Omega) Scripting.CurrentOmega = frame.Omega[k];
        const TComplex r = F({ar[k], ai[k]});
        outRe[k] = r.Re;
        outIm[k] = r.Im;
    }
}

template <TBinaryFn F>
void BinaryByPoint(const TRunStep& step, TRunFrame& frame, int count) {
    const double* ar = frame.Re(step.A);
    const double* ai = frame.Im(step.A);
    const double* br = frame.Re(step.B);
    const double* bi = frame.Im(step.B);
    double* outRe = frame.Re(step.Out);
    double* outIm = frame.Im(step.Out);
    for (int k = 0; k < count; ++k) {
        const TComplex r = F({ar[k], ai[k]}, {br[k], bi[k]});
        outRe[k] = r.Re;
        outIm[k] = r.Im;
    }
}

void WholePowerByPoint(const TRunStep& step, TRunFrame& frame, int count) {
    const double* ar = frame.Re(step.A);
    const double* ai = frame.Im(step.A);
    double* outRe = frame.Re(step.Out);
    double* outIm = frame.Im(step.Out);
    for (int k = 0; k < count; ++k) {
        const TComplex r = WholePowerOf({ar[k], ai[k]}, step.Power);
        outRe[k] = r.Re;
        outIm[k] = r.Im;
    }
}

// ---- The common paths, point by point as the passes run them ------------------------------
// Each must be the value function's own computation for the points it does not mark.

struct NegativeLane {  // Negative
    AlwaysInline static void Apply(double x, double y, double& re, double& im, double& redo) {
        re = -x;
        im = -y;
        redo = 0;
    }
};
struct ConjLane {  // Exact<ConjOf>
    AlwaysInline static void Apply(double x, double y, double& re, double& im, double& redo) {
        re = x;
        im = -y;
        redo = 0;
    }
};
struct ReLane {  // Exact<ReOf>
    AlwaysInline static void Apply(double x, double, double& re, double& im, double& redo) {
        re = x;
        im = 0;
        redo = 0;
    }
};
struct ImagLane {  // Exact<ImagOf>
    AlwaysInline static void Apply(double, double y, double& re, double& im, double& redo) {
        re = y;
        im = 0;
        redo = 0;
    }
};
struct ImLane {  // Exact<ImOf>
    AlwaysInline static void Apply(double, double y, double& re, double& im, double& redo) {
        re = 0;
        im = y;
        redo = 0;
    }
};
// Modulus: outside the normal range of |z|^2 the scaled form.
AlwaysInline double ModulusLane(double x, double y, double& redo) {
    const double s = x * x + y * y;
    redo = OutsideNormal(s, MaxDouble);
    const double root = std::sqrt(s), magnitude = std::fabs(x);
    return y == 0 ? magnitude : root;
}
struct AbsLane {  // Faulting<AbsOf>
    AlwaysInline static void Apply(double x, double y, double& re, double& im, double& redo) {
        re = ModulusLane(x, y, redo);
        im = 0;
        redo = Either(redo, Suspect(re, im));
    }
};
struct AbsSqrLane {  // Faulting<AbsSqrOf>
    AlwaysInline static void Apply(double x, double y, double& re, double& im, double& redo) {
        re = x * x + y * y;
        im = 0;
        redo = Suspect(re, im);
    }
};
struct SquareLane {  // Faulting<Square>
    AlwaysInline static void Apply(double x, double y, double& re, double& im, double& redo) {
        re = x * x - y * y;
        im = 2 * x * y;
        redo = Suspect(re, im);
    }
};
// Faulting<SqrtOf>: every branch of SqrtOf is computed, the point's own one is kept. The branches
// share their square roots: sqrt(x) and -sqrt(-x) are the root of |x|, and the upper and lower
// forms take the root of the one sum each point needs.
struct SqrtLane {
    AlwaysInline static void Apply(double x, double y, double& re, double& im, double& redo) {
        double modulusRedo;
        const double r = ModulusLane(x, y, modulusRedo);
        const bool upper = x >= 0, real = y == 0;
        const double t = std::sqrt(upper ? r / 2 + x / 2 : r / 2 - x / 2);
        const double q = (upper ? y : std::fabs(y)) / (2 * t);
        const double axis = std::sqrt(std::fabs(x));
        // The general form, then the real axis and zero over it.
        re = upper ? t : q;
        im = upper ? (real ? y : q) : (y > 0 ? t : -t);
        const bool realPositive = real & (x > 0), realNegative = real & (x < 0), zero = real & (x == 0);
        re = realPositive ? axis : re;
        im = realNegative ? -axis : im;
        re = (realNegative | zero) ? 0.0 : re;
        im = zero ? 0.0 : im;
        const double general = (realPositive | realNegative | zero) ? 0.0 : modulusRedo;
        redo = Either(general, Suspect(re, im));
    }
};

struct AddLane {  // Operator<Add>
    AlwaysInline static void Apply(double ar, double ai, double br, double bi, double& re, double& im, double& redo) {
        re = ar + br;
        im = ai + bi;
        redo = Suspect(re, im);
    }
};
struct SubLane {  // Operator<Sub>
    AlwaysInline static void Apply(double ar, double ai, double br, double bi, double& re, double& im, double& redo) {
        re = ar - br;
        im = ai - bi;
        redo = Suspect(re, im);
    }
};
struct MulLane {  // Operator<Mul>
    AlwaysInline static void Apply(double ar, double ai, double br, double bi, double& re, double& im, double& redo) {
        re = ar * br - ai * bi;
        im = ar * bi + ai * br;
        redo = Suspect(re, im);
    }
};
struct QuotientLane {  // Operator<Quotient>: a divisor without a normal reciprocal takes the other form
    AlwaysInline static void Apply(double ar, double ai, double br, double bi, double& re, double& im, double& redo) {
        const double d = br * br + bi * bi;
        const double s = 1 / d;
        re = (ar * br + ai * bi) * s;
        im = (ai * br - ar * bi) * s;
        redo = Either(OutsideNormal(d, 1 / MinNormal), Suspect(re, im));
    }
};

// Square roots of a pass whose operands all lie on the positive real axis (a denominator under a
// root usually does) take SqrtOf's own first path: one root per point instead of every branch.
template <TUnaryFn F>
AlwaysInline void SqrtPassBody(const TRunStep& step, TRunFrame& frame, int count) {
    const double* ar = frame.Re(step.A);
    const double* ai = frame.Im(step.A);
    double off = 0;
    IndependentIterations
    for (int k = 0; k < count; ++k) off = ((ai[k] == 0) & (ar[k] > 0)) ? off : 1.0;
    if (off != 0) return UnaryPassBody<SqrtLane, F>(step, frame, count);
    double* outRe = frame.Re(step.Out);
    double* outIm = frame.Im(step.Out);
    double* slow = frame.Slow();
    double any = 0;
    IndependentIterations
    for (int k = 0; k < count; ++k) {
        const double re = std::sqrt(ar[k]), im = ai[k];
        outRe[k] = re;
        outIm[k] = im;
        const double redo = Suspect(re, im);
        slow[k] = redo;
        any = redo != 0 ? 1.0 : any;
    }
    if (any == 0) return;
    for (int k = 0; k < count; ++k) {
        if (slow[k] == 0) continue;
        const TComplex r = F({ar[k], ai[k]});
        outRe[k] = r.Re;
        outIm[k] = r.Im;
    }
}

// Each pass twice: for any processor of the family, and for those with 256-bit vectors (four
// points per instruction instead of two). Both run the same IEEE operations on each point (no
// fused multiply-add: the wide form is compiled without it), so they give the same bits; the
// value functions of the rare paths stay the common ones.
template <typename Lane, TUnaryFn F>
void UnaryPass(const TRunStep& step, TRunFrame& frame, int count) {
    UnaryPassBody<Lane, F>(step, frame, count);
}
template <typename Lane, TUnaryFn F>
[[gnu::target("avx2")]] void UnaryPassWide(const TRunStep& step, TRunFrame& frame, int count) {
    UnaryPassBody<Lane, F>(step, frame, count);
}
template <typename Lane, TBinaryFn F>
void BinaryPass(const TRunStep& step, TRunFrame& frame, int count) {
    BinaryPassBody<Lane, F>(step, frame, count);
}
template <typename Lane, TBinaryFn F>
[[gnu::target("avx2")]] void BinaryPassWide(const TRunStep& step, TRunFrame& frame, int count) {
    BinaryPassBody<Lane, F>(step, frame, count);
}
template <TUnaryFn F>
void SqrtPass(const TRunStep& step, TRunFrame& frame, int count) {
    SqrtPassBody<F>(step, frame, count);
}
template <TUnaryFn F>
[[gnu::target("avx2")]] void SqrtPassWide(const TRunStep& step, TRunFrame& frame, int count) {
    SqrtPassBody<F>(step, frame, count);
}

template <typename Lane, TUnaryFn F, bool Wide>
constexpr TRunKernel Unary() {
    if constexpr (Wide) return UnaryPassWide<Lane, F>;
    else return UnaryPass<Lane, F>;
}
template <typename Lane, TBinaryFn F, bool Wide>
constexpr TRunKernel Binary() {
    if constexpr (Wide) return BinaryPassWide<Lane, F>;
    else return BinaryPass<Lane, F>;
}

// The lane of a function that has one (void: it runs point by point), found by specialisation:
// comparing function addresses is no constant expression under every compiler setting (not
// with the address sanitizer).
template <TUnaryFn F>
struct TUnaryLane {
    using Type = void;
};
template <>
struct TUnaryLane<&Faulting<AbsOf>> {
    using Type = AbsLane;
};
template <>
struct TUnaryLane<&Faulting<AbsSqrOf>> {
    using Type = AbsSqrLane;
};
template <>
struct TUnaryLane<&Faulting<Square>> {
    using Type = SquareLane;
};
template <>
struct TUnaryLane<&Exact<ConjOf>> {
    using Type = ConjLane;
};
template <>
struct TUnaryLane<&Exact<ReOf>> {
    using Type = ReLane;
};
template <>
struct TUnaryLane<&Exact<ImagOf>> {
    using Type = ImagLane;
};
template <>
struct TUnaryLane<&Exact<ImOf>> {
    using Type = ImLane;
};
template <TUnaryFn F>
constexpr bool IsSqrtFunction = false;
template <>
constexpr bool IsSqrtFunction<&Faulting<SqrtOf>> = true;

template <TUnaryFn F, bool ReadsOmega, bool Wide>
constexpr TRunKernel UnaryKernel() {
    using Lane = typename TUnaryLane<F>::Type;
    if constexpr (IsSqrtFunction<F>) return Wide ? SqrtPassWide<F> : SqrtPass<F>;
    else if constexpr (!std::is_void_v<Lane>) return Unary<Lane, F, Wide>();
    else return UnaryByPoint<F, ReadsOmega>;
}

// The kernels of one width.
struct TKernelSet {
    std::array<TRunKernel, FormulaFunctionCount> Functions;
    TRunKernel Operators[OperatorCount];
    TRunKernel Negative;
    TRunKernel Square;
};

template <bool Wide, size_t... I>
constexpr TKernelSet MakeKernelSet(std::index_sequence<I...>) {
    return {{UnaryKernel<FormulaFunctions[I].Value, FormulaFunctions[I].ReadsOmega, Wide>()...},
            {Binary<AddLane, Operator<Add>, Wide>(), Binary<SubLane, Operator<Sub>, Wide>(),
             Binary<MulLane, Operator<Mul>, Wide>(), Binary<QuotientLane, Operator<Quotient>, Wide>(),
             BinaryByPoint<Operator<Power>>},
            Unary<NegativeLane, Negative, Wide>(),
            UnaryKernel<Faulting<Square>, false, Wide>()};
}
constexpr TKernelSet KernelSets[2] = {MakeKernelSet<false>(std::make_index_sequence<FormulaFunctionCount>()),
                                      MakeKernelSet<true>(std::make_index_sequence<FormulaFunctionCount>())};

bool ProcessorIsWide() { return __builtin_cpu_supports("avx2"); }
// The wide kernels where the processor has them (a test may ask for the others).
bool WideKernels = ProcessorIsWide();
const TKernelSet& Kernels() { return KernelSets[WideKernels ? 1 : 0]; }

int OperatorId(const std::string& sign) {
    if (sign == "+") return OpAdd;
    if (sign == "-") return OpSub;
    if (sign == "*") return OpMul;
    if (sign == "/") return OpDiv;
    if (sign == "^") return OpPow;
    return -1;
}

// Operands while the program is built: a place of the value stack, an argument or a constant.
// Arguments and constants are resolved to their columns once the stack's size is known.
struct TOperand {
    enum TKind { Stack, Argument, Constant } Kind;
    int32_t Index;  // the stack column, the argument's position, the constant's position
};

}  // namespace

bool SetWideKernels(bool wide) {
    WideKernels = wide && ProcessorIsWide();
    return WideKernels == wide;
}

bool BuildRunProgram(const std::vector<TParseResult>& list, const std::vector<int>& used, TRunProgram& program) {
    program = {};
    const TKernelSet& kernels = Kernels();
    std::vector<TOperand> stack;
    // Two columns per place of the stack: an operation writes the one its operand is not in.
    std::vector<int32_t> current;
    size_t deepest = 0;
    struct TPending {
        TRunStep Step;
        TOperand A, B;
    };
    std::vector<TPending> pending;
    auto pushConstant = [&](const TComplex& value, double (*state)()) {
        program.Constants.push_back({0, value, state});
        stack.push_back({TOperand::Constant, int32_t(program.Constants.size()) - 1});
    };
    // The operation's result takes the place of its first operand.
    auto emit = [&](TRunKernel kernel, size_t arity, int32_t power = 0) {
        const size_t place = stack.size() - arity;
        if (current.size() <= place) current.resize(place + 1, 0);
        current[place] ^= 1;
        TPending p{{kernel, int32_t(2 * place) + current[place], 0, 0, power}, stack[place],
                   arity == 2 ? stack[place + 1] : stack[place]};
        pending.push_back(p);
        stack.resize(place);
        stack.push_back({TOperand::Stack, p.Step.Out});
    };
    for (const TParseResult& entry : list) {
        if (entry.Kind == "Number") {
            double value;
            if (!TryStrToFloat(entry.Token, value)) return false;
            pushConstant({value, 0}, nullptr);
        } else if (entry.Kind == "Variable") {
            int32_t v;
            if (!TryStrToInt(entry.Value, v)) return false;
            const auto at = std::lower_bound(used.begin(), used.end(), v);
            if (at == used.end() || *at != v) return false;
            stack.push_back({TOperand::Argument, int32_t(at - used.begin())});
        } else if (entry.Kind == "Constant") {
            int32_t code;
            TComplex value;
            if (!TryStrToInt(entry.Value, code)) return false;
            if (auto state = StateConstant(code))
                pushConstant({}, state);
            else if (FixedConstant(code, value))
                pushConstant(value, nullptr);
            else
                return false;
        } else if (entry.Kind == "Term") {
            if (stack.empty()) return false;
            if (entry.Token != "-") continue;
            const TOperand top = stack.back();
            if (top.Kind == TOperand::Constant && !program.Constants[size_t(top.Index)].State) {
                const TComplex value = program.Constants[size_t(top.Index)].Value;
                stack.pop_back();
                pushConstant(Negative(value), nullptr);
            } else {
                emit(kernels.Negative, 1);
            }
        } else if (entry.Kind == "Function") {
            const int k = FindFormulaFunction(entry.Token);
            if (k < 0 || stack.empty()) return false;
            emit(kernels.Functions[size_t(k)], 1);
            if (FormulaFunctions[size_t(k)].ReadsOmega) program.ReadsOmega = true;
        } else if (entry.Kind == "Operator") {
            const int id = OperatorId(entry.Token);
            if (id < 0 || stack.size() < 2) return false;
            const TOperand b = stack.back();
            const TRunConstant* exponent =
                b.Kind == TOperand::Constant && !program.Constants[size_t(b.Index)].State ? &program.Constants[size_t(b.Index)] : nullptr;
            // A number as exponent takes the path Power would take for it, as the point-by-point
            // program does.
            if (id == OpPow && exponent) {
                const TComplex e = exponent->Value;
                if (e.Re == 2 && e.Im == 0) {
                    stack.pop_back();
                    emit(kernels.Square, 1);
                    continue;
                }
                if (e.Im == 0 && e.Re >= 1 && e.Re <= MaxWholeExponent && e.Re == std::floor(e.Re)) {
                    stack.pop_back();
                    emit(WholePowerByPoint, 1, int32_t(e.Re));
                    continue;
                }
            }
            emit(kernels.Operators[id], 2);
        } else {
            return false;
        }
        deepest = std::max(deepest, stack.size());
    }
    if (stack.size() != 1) return false;
    program.StackColumns = int32_t(2 * std::max(deepest, current.size()));
    program.ArgumentColumns = int32_t(used.size());
    auto column = [&program](const TOperand& o) {
        switch (o.Kind) {
        case TOperand::Stack: return o.Index;
        case TOperand::Argument: return program.StackColumns + o.Index;
        case TOperand::Constant: return program.StackColumns + program.ArgumentColumns + o.Index;
        }
        return 0;
    };
    for (TRunConstant& c : program.Constants) c.Column = column({TOperand::Constant, int32_t(&c - program.Constants.data())});
    for (TPending& p : pending) {
        p.Step.A = column(p.A);
        p.Step.B = column(p.B);
        program.Steps.push_back(p.Step);
    }
    program.Result = column(stack.back());
    return true;
}

bool RunFormula(const TRunProgram& program, const std::vector<int>& used, const std::vector<const TComplex*>& columns,
                int count, TComplex* results, const double* omega, TRunFrame& frame) {
    frame.Size(program.Columns());
    // Constants standing for program state are read as the run starts: nothing changes them
    // while it runs.
    for (const TRunConstant& c : program.Constants) {
        const TComplex value = c.State ? TComplex{c.State(), 0} : c.Value;
        std::fill_n(frame.Re(c.Column), RunPassLength, value.Re);
        std::fill_n(frame.Im(c.Column), RunPassLength, value.Im);
    }
    for (int first = 0; first < count; first += RunPassLength) {
        const int n = std::min(RunPassLength, count - first);
        for (size_t c = 0; c < used.size(); ++c) {
            const TComplex* from = columns[size_t(used[c])] + first;
            double* re = frame.Re(program.StackColumns + int32_t(c));
            double* im = frame.Im(program.StackColumns + int32_t(c));
            for (int k = 0; k < n; ++k) {
                re[k] = from[k].Re;
                im[k] = from[k].Im;
            }
        }
        frame.Omega = omega ? omega + first : nullptr;
        try {
            for (const TRunStep& step : program.Steps) step.Kernel(step, frame, n);
        } catch (const EParserError&) {
            return false;
        }
        const double* re = frame.Re(program.Result);
        const double* im = frame.Im(program.Result);
        TComplex* to = results + first;
        for (int k = 0; k < n; ++k) to[k] = {re[k], im[k]};
    }
    return true;
}

}  // namespace quib::formula
