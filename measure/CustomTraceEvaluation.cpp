#include "measure/CustomTraceEvaluation.h"

#include "core/Analysis.h"
#include "core/ComplexMath.h"
#include "core/Conversions.h"
#include "scripting/parser/CustomParser.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace quib {

namespace {

// How a variable gets its value at a point.
enum class TLoadKind : uint8_t {
    None,          // not loaded here: sub-expression results, the fit parameters, and the
                   // calibration quantities whose routines the calibration does not offer yet
    Frequency,     // (F, 0)
    Omega,         // (2 pi F, 0)
    Laplace,       // (0, 2 pi F)
    Block,         // data space Param at the point
    Rational,      // EvalRationalModel(S21, S11, S12, S22)
    RationalSym,   // EvalRationalModel(S21, S11, S21, S11)
    Spline,        // spline table entry Param at F
    OnePort,       // one-port term of the current direction: 0 A, 1 B, 2 C
    Raw,           // MeasS[Param], while MeasS[0] holds points
    Clock,         // (DDS1Clock, 0)
    PointIndex,    // (i, 0)
    LastIndex,     // (NumPoints - 1, 0)
    Time,          // the time axis laid over the points
    Delay,         // group delay of data space Param
    Standard,      // raw reading of a calibration standard: Param indexes Standards below
    Corrected,     // UndeembeddedS[Param] (before de-embedding), while UndeembeddedS[1] holds points
    LibraryData,   // block Param of an instrument library's additional data
    Phase,         // continuous phase of data space Param
};

struct TLoadRule {
    TLoadKind Kind = TLoadKind::None;
    int32_t Param = 0;
};

constexpr int Var(std::string_view name) { return CustomVariableIndex(name); }

constexpr std::array<TLoadRule, CustomVariableTable.size()> BuildRules() {
    std::array<TLoadRule, CustomVariableTable.size()> r{};
    auto set = [&r](int index, TLoadKind kind, int32_t param = 0) { r[static_cast<size_t>(index)] = {kind, param}; };
    auto blocks = [&set](int first, int count, int32_t firstBlock) {
        for (int k = 0; k < count; ++k) set(first + k, TLoadKind::Block, firstBlock + k);
    };
    set(Var("f"), TLoadKind::Frequency);
    set(Var("w"), TLoadKind::Omega);
    set(Var("s"), TLoadKind::Laplace);
    blocks(Var("S21"), 4, 0);  // S21, S11, S12, S22
    blocks(Var("Mem1"), 4, 4);
    blocks(Var("mem5"), 6, 82);
    set(Var("Gated1"), TLoadKind::Block, 45);
    blocks(Var("gated2"), 5, 46);
    blocks(Var("s_11"), 9, 14);
    blocks(Var("p1"), 4, 23);
    blocks(Var("plot1"), 10, 23);
    blocks(Var("cus1"), 6, 33);
    blocks(Var("opt"), 21, 51);  // opt, os1 .. os20
    set(Var("spline"), TLoadKind::Block, 88);
    set(Var("noise"), TLoadKind::Block, 98);
    set(Var("s_dm"), TLoadKind::Rational);
    set(Var("s_dm_sym"), TLoadKind::RationalSym);
    for (int k = 0; k < 10; ++k) set(Var("spline0") + k, TLoadKind::Spline, k);
    set(Var("a_"), TLoadKind::OnePort, 1);  // a_, b_, c_ are B, C and A
    set(Var("b_"), TLoadKind::OnePort, 2);
    set(Var("c_"), TLoadKind::OnePort, 0);
    for (int k = 0; k < 4; ++k) set(Var("M21") + k, TLoadKind::Raw, k);
    set(Var("Clock"), TLoadKind::Clock);
    set(Var("n"), TLoadKind::PointIndex);
    set(Var("n_top"), TLoadKind::LastIndex);
    set(Var("t"), TLoadKind::Time);
    for (int k = 0; k < 8; ++k) set(Var("delay_s21") + k, TLoadKind::Delay, k);
    for (int k = 0; k < 5; ++k) set(Var("m_open") + k, TLoadKind::Standard, k);
    set(Var("u21"), TLoadKind::Corrected, 0);
    set(Var("u11"), TLoadKind::Corrected, 1);
    set(Var("u12"), TLoadKind::Corrected, 2);
    set(Var("u22"), TLoadKind::Corrected, 3);
    for (int k = 0; k < 6; ++k) set(Var("ad1") + k, TLoadKind::LibraryData, k);
    for (int k = 0; k < 8; ++k) set(Var("cphase_s21") + k, TLoadKind::Phase, k);
    for (int k = 0; k < 6; ++k) set(Var("cphase_cus1") + k, TLoadKind::Phase, 33 + k);
    // SS and SL (source and load match), s_open, s_short, s_load, s_thru and s_thrumatch (the
    // kit's standard models) come from calibration routines that do not exist yet: they keep
    // their values.
    return r;
}

constexpr std::array<TLoadRule, CustomVariableTable.size()> Rules = BuildRules();

// m_open, m_short, m_load, m_thru, m_thrumatch: the reading and the MeasuredStandards bit of each.
struct TStandardSource {
    std::array<TComplexArray, 4> TCalibrationState::*Readings;
    uint32_t Bit;
};
constexpr TStandardSource Standards[5] = {
    {&TCalibrationState::MeasOpen, 2},  {&TCalibrationState::MeasShort, 1}, {&TCalibrationState::MeasLoad, 4},
    {&TCalibrationState::MeasThru, 16}, {&TCalibrationState::MeasThruMatch, 32},
};

struct TLoad {
    TLoadKind Kind;
    int32_t Arg;
    int32_t Param;
};

constexpr double TwoPi = 2 * std::numbers::pi;

// Point i of array a, when a reaches it.
bool At(const TComplexArray& a, int32_t i, TComplex& out) {
    if (static_cast<size_t>(i) >= a.size()) return false;
    out = a[static_cast<size_t>(i)];
    return true;
}

constexpr int SubVar[11] = {0,         Var("sub1"), Var("sub2"), Var("sub3"), Var("sub4"), Var("sub5"),
                            Var("sub6"), Var("sub7"), Var("sub8"), Var("sub9"), Var("sub10")};

// Sub-expression k (1..10) for variable v, or 0.
int SubOfVariable(int v) {
    for (int k = 1; k <= 10; ++k)
        if (SubVar[k] == v) return k;
    return 0;
}

// Sets every point of a block to value. A block that already holds it, bit for bit (a
// sub-expression left at a constant does from the second evaluation on), is only read: reading
// costs half of writing.
void FillBlock(TComplex* block, size_t points, const TComplex& value) {
    const uint64_t re = std::bit_cast<uint64_t>(value.Re), im = std::bit_cast<uint64_t>(value.Im);
    uint64_t differ = 0;
    for (size_t i = 0; i < points; ++i)
        differ |= (std::bit_cast<uint64_t>(block[i].Re) ^ re) | (std::bit_cast<uint64_t>(block[i].Im) ^ im);
    if (differ != 0) std::fill_n(block, points, value);
}

// Points the same way as the loop of Evaluate below, a whole formula over all points at a time
// (TComplexParser::EvaluateRun), which spares the dispatch of every operation at every point and
// evaluates a sub-expression that reads nothing once. Taken only where that gives the same values
// bit for bit: every variable the formulas read is a data space, or a sub-expression that comes
// before its reader (its data space then holds this evaluation's values); and no formula fails
// at any point. False, with nothing changed that the point-by-point loop would not write again,
// where it is not taken.
bool EvaluateByRuns(int32_t h, TComplexParser& parser, TComplexArray& args, TDataSpaceArray& data, size_t points) {
    const int32_t n = Sweep.NumPoints;
    const TFloatArray& freq = Sweep.Frequencies;
    auto first = [&data, points](int32_t b) { return data.data() + static_cast<size_t>(b) * points; };
    static std::vector<int> used;
    static std::vector<const TComplex*> columns;
    columns.assign(CustomVariableTable.size(), nullptr);
    bool omega = false;
    // The columns of slot's variables; subs is the number of sub-expressions done before it.
    auto prepare = [&](int slot, int subs) {
        parser.GetUsedVariables(slot, used);
        for (int v : used) {
            if (v < 0 || static_cast<size_t>(v) >= Rules.size()) return false;
            if (const int k = SubOfVariable(v)) {
                if (k > subs) return false;  // it would read the point before's value
                columns[static_cast<size_t>(v)] = first(71 + k);
            } else if (Rules[static_cast<size_t>(v)].Kind == TLoadKind::Block) {
                columns[static_cast<size_t>(v)] = first(Rules[static_cast<size_t>(v)].Param);
            } else {
                return false;
            }
        }
        omega = omega || parser.ReadsOmega(slot);
        return true;
    };
    const int traceSlot = CustomTraceSlot(h);
    for (int k = 1; k <= 10; ++k)
        if (parser.IsCompiled(CustomSubSlot(k)) && !prepare(CustomSubSlot(k), k - 1)) return false;
    if (!prepare(traceSlot, 10)) return false;

    static TFloatArray omegas;
    if (omega) {
        omegas.resize(points);
        for (size_t i = 0; i < points; ++i) omegas[i] = TwoPi * freq[i];
    }
    const double* omegaColumn = omega ? omegas.data() : nullptr;
    TComplex before[11];
    for (int k = 1; k <= 10; ++k) before[k] = args[static_cast<size_t>(SubVar[k])];
    auto undo = [&] {
        for (int k = 1; k <= 10; ++k) args[static_cast<size_t>(SubVar[k])] = before[k];
        return false;
    };
    TComplex result;
    for (int k = 1; k <= 10; ++k) {
        const int slot = CustomSubSlot(k);
        TComplex& value = args[static_cast<size_t>(SubVar[k])];
        TComplex* block = first(71 + k);
        if (!parser.IsCompiled(slot)) {
            FillBlock(block, points, value);
            continue;
        }
        parser.GetUsedVariables(slot, used);
        if (used.empty() && !parser.ReadsOmega(slot)) {
            // The same value at every point, or the same fault: the value before stays.
            try {
                parser.Evaluate(slot, args, result);
                value = result;
            } catch (const EParserError&) {
            }
            FillBlock(block, points, value);
            continue;
        }
        if (!parser.EvaluateRun(slot, columns, n, block, omegaColumn)) return undo();
        value = block[points - 1];
    }
    static TComplexArray values;
    values.resize(points);
    if (!parser.EvaluateRun(traceSlot, columns, n, values.data(), omegaColumn)) return undo();
    std::copy(values.begin(), values.end(), first(32 + h));
    // The variables end as the loop leaves them: at the last point.
    for (size_t v = 0; v < columns.size(); ++v)
        if (columns[v] && !SubOfVariable(int(v))) args[v] = columns[v][points - 1];
    Scripting.CurrentOmega = TwoPi * freq[points - 1];
    return true;
}

// The evaluation of EvaluateCustomTrace; byRuns false keeps to the point-by-point loop.
void Evaluate(int32_t h, bool byRuns) {
    if (h < 1 || h > 6) return;
    TComplexArray& args = Scripting.CustomArgs;
    if (CustomParser && args.size() < CustomVariableTable.size()) args.resize(CustomVariableTable.size());
    if (CustomParser)
        for (int k = 1; k <= 10; ++k) GetFitParameterValue(k, args[static_cast<size_t>(Var("x1") + k - 1)]);
    if (!CustomParser) return;
    TComplexParser& parser = *CustomParser;

    const int32_t n = Sweep.NumPoints;
    const size_t points = static_cast<size_t>(n);
    TDataSpaceArray& data = Sweep.DataSpaces;
    const TFloatArray& freq = Sweep.Frequencies;
    // The arrays are sized by the sweep engine; a grid that does not match is left alone.
    if (n < 1 || data.size() < 99 * points || freq.size() < points) return;
    auto block = [&data, points](int32_t b, int32_t i) -> TComplex& {
        return data[static_cast<size_t>(b) * points + static_cast<size_t>(i)];
    };

    const int traceSlot = CustomTraceSlot(h);
    if (!parser.IsCompiled(traceSlot)) {
        for (int32_t i = 0; i < n; ++i) block(32 + h, i) = {};
        return;
    }

    // Only what the compiled formulas read is loaded at each point. The lists keep their
    // capacity from call to call: a redraw evaluates several traces.
    static std::vector<int> subs, evaluated, used;
    static std::vector<TLoad> loads;
    subs.clear();
    for (int k = 1; k <= 10; ++k)
        if (parser.IsCompiled(CustomSubSlot(k))) subs.push_back(k);
    evaluated.clear();
    for (int k : subs) evaluated.push_back(CustomSubSlot(k));
    evaluated.push_back(traceSlot);
    parser.GetUsedVariables(evaluated, used);
    loads.clear();
    for (int v : used) {
        if (v < 0 || static_cast<size_t>(v) >= Rules.size()) continue;
        const TLoadRule& rule = Rules[static_cast<size_t>(v)];
        if (rule.Kind != TLoadKind::None) loads.push_back({rule.Kind, v, rule.Param});
    }

    const int32_t dir = Sweep.MeasDirection;
    const bool dirValid = dir >= 0 && dir <= 3;
    const size_t d = dirValid ? static_cast<size_t>(dir) : 0;
    const bool raw = !Sweep.MeasS[0].empty();
    const bool corrected = !Calibration.UndeembeddedS[1].empty();
    const uint32_t measured = dirValid ? Calibration.MeasuredStandards[d] : 0;
    bool libraryData = false;
    for (const TLoad& load : loads)
        if (load.Kind == TLoadKind::LibraryData) libraryData = true;
    libraryData = libraryData && App.InstrumentType < InstrumentTypeQF6T && !Instrument.DLLData.empty();
    if (libraryData) Instrument.DLLData.resize(8 * points);

    if (byRuns && EvaluateByRuns(h, parser, args, data, points)) return;

    TComplex result;
    for (int32_t i = 0; i < n; ++i) {
        const double f = freq[static_cast<size_t>(i)];
        const double omega = TwoPi * f;
        Scripting.CurrentOmega = omega;
        for (const TLoad& load : loads) {
            TComplex& a = args[static_cast<size_t>(load.Arg)];
            switch (load.Kind) {
                case TLoadKind::None: break;
                case TLoadKind::Frequency: a = {f, 0}; break;
                case TLoadKind::Omega: a = {omega, 0}; break;
                case TLoadKind::Laplace: a = {0, omega}; break;
                case TLoadKind::Block: a = block(load.Param, i); break;
                case TLoadKind::Rational:
                    EvalRationalModel(block(0, i), block(1, i), block(2, i), block(3, i), a);
                    break;
                case TLoadKind::RationalSym:
                    EvalRationalModel(block(0, i), block(1, i), block(0, i), block(1, i), a);
                    break;
                case TLoadKind::Spline: EvalSplineTable(load.Param, a, f); break;
                case TLoadKind::OnePort:
                    if (dirValid) {
                        const auto& terms = load.Param == 0   ? Calibration.OnePortA
                                            : load.Param == 1 ? Calibration.OnePortB
                                                              : Calibration.OnePortC;
                        At(terms[d], i, a);
                    }
                    break;
                case TLoadKind::Raw:
                    if (raw) At(Sweep.MeasS[static_cast<size_t>(load.Param)], i, a);
                    break;
                case TLoadKind::Clock: a = {Core.DDS1Clock, 0}; break;
                case TLoadKind::PointIndex: a = {static_cast<double>(i), 0}; break;
                case TLoadKind::LastIndex: a = {static_cast<double>(n - 1), 0}; break;
                case TLoadKind::Time:
                    if (n > 1) a = {Display.TStart + (Display.TStop - Display.TStart) * i / (n - 1), 0};
                    break;
                case TLoadKind::Delay: {
                    // Minus the phase step over the angular-frequency step to the next point; the
                    // last point and a step of zero width repeat the value before.
                    if (i >= n - 1) break;
                    const double step = f - freq[static_cast<size_t>(i) + 1];
                    if (step == 0) break;
                    TComplex q{NAN, NAN};
                    DivComplex(block(load.Param, i + 1), block(load.Param, i), q);
                    const double delay = ArgComplexOrZero(q) / (step * TwoPi);
                    if (std::isfinite(delay)) a = {delay, 0};
                    break;
                }
                case TLoadKind::Standard: {
                    const TStandardSource& source = Standards[load.Param];
                    if (!(measured & source.Bit) || !At((Calibration.*source.Readings)[d], i, a)) a = {};
                    break;
                }
                case TLoadKind::Corrected:
                    if (corrected) At(Calibration.UndeembeddedS[static_cast<size_t>(load.Param)], i, a);
                    break;
                case TLoadKind::LibraryData:
                    if (libraryData) a = Instrument.DLLData[static_cast<size_t>(load.Param) * points + static_cast<size_t>(i)];
                    break;
                case TLoadKind::Phase: {
                    // Summing the phase steps follows the phase through any number of turns.
                    double phase;
                    if (i == 0) {
                        phase = ArgComplexOrZero(block(load.Param, 0));
                    } else {
                        TComplex q{NAN, NAN};
                        DivComplex(block(load.Param, i), block(load.Param, i - 1), q);
                        phase = a.Re + ArgComplexOrZero(q);
                    }
                    if (std::isfinite(phase)) a = {phase, 0};
                    break;
                }
            }
        }

        for (int k : subs) {
            try {
                parser.Evaluate(CustomSubSlot(k), args, result);
                args[static_cast<size_t>(SubVar[k])] = result;
            } catch (const EParserError&) {
                // The sub-expression keeps its value of the point before.
            }
        }
        for (int k = 1; k <= 10; ++k) block(71 + k, i) = args[static_cast<size_t>(SubVar[k])];
        try {
            parser.Evaluate(traceSlot, args, result);
            block(32 + h, i) = result;
        } catch (const EParserError&) {
            // The point keeps the value it had.
        }
    }
}

}  // namespace

void EvaluateCustomTrace(int32_t h) { Evaluate(h, true); }

void EvaluateCustomTracePointByPoint(int32_t h) { Evaluate(h, false); }

}  // namespace quib
