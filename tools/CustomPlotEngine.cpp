// tools/CustomPlotEngine.cpp
#include "tools/CustomPlotEngine.h"

#include "calibration/ErrorCorrection.h"
#include "core/ComplexMath.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quib {

namespace {

// Evaluates up to three compiled formulas at each sweep point and derives the axis ranges of the
// plot from the results. Compile hands a text to the shared parser for one slot; EvaluatePoints
// then fills one argument vector per point from the global sweep, calibration and instrument state
// and runs x, then z, then the guide. The argument vector outlives the point, so running sums and
// values without a source carry on from the point before. ComputeRanges reads the finished arrays,
// so it belongs after EvaluatePoints. The index constants tie the name table to the argument
// positions at compile time.
constexpr int VariableIndex(std::string_view name) {
    for (size_t i = 0; i < CustomPlotVariables.size(); ++i)
        if (CustomPlotVariables[i] == name) return static_cast<int>(i);
    return -1;
}

// Where the groups of the table start; the formulas reach them by name, the evaluation by index.
constexpr int VarF = VariableIndex("f");
constexpr int VarS21 = VariableIndex("S21");
constexpr int VarMem1 = VariableIndex("Mem1");
constexpr int VarGated = VariableIndex("Gated");
constexpr int VarA = VariableIndex("a_");
constexpr int VarM21 = VariableIndex("M21");
constexpr int VarSS = VariableIndex("SS");
constexpr int VarSL = VariableIndex("SL");
constexpr int VarClock = VariableIndex("Clock");
constexpr int VarN = VariableIndex("n");
constexpr int VarThreePort = VariableIndex("s_11");
constexpr int VarPlot = VariableIndex("p1");
constexpr int VarCustom = VariableIndex("cus1");
constexpr int VarDelay = VariableIndex("delay_s21");
constexpr int VarX = VariableIndex("x");
constexpr int VarSub = VariableIndex("sub2");
constexpr int VarT = VariableIndex("t");
constexpr int VarStandard = VariableIndex("m_open");
constexpr int VarCorrected = VariableIndex("u11");
constexpr int VarLibrary = VariableIndex("ad1");
constexpr int VarTop = VariableIndex("n_top");
constexpr int VarNoise = VariableIndex("noise");
constexpr int VarPhase = VariableIndex("cphase_s21");
// The evaluation writes whole groups as start index plus k, so the names of a group must stay
// adjacent and in the order of its source. These checks catch a moved group or a misspelt name
// (index -1), but not a swap inside a group: exchanging S11 and S12 would still leave VarS21 at 3.
static_assert(VarS21 == 3 && VarMem1 == 7 && VarGated == 11 && VarA == 12 && VarM21 == 15 && VarSS == 19 &&
              VarClock == 21 && VarThreePort == 23 && VarPlot == 32 && VarCustom == 36 && VarDelay == 42 &&
              VarX == 50 && VarSub == 51 && VarT == 56 && VarStandard == 57 && VarCorrected == 62 &&
              VarLibrary == 66 && VarTop == 72 && VarNoise == 73 && VarPhase == 74 &&
              CustomPlotVariables.size() == 82);

constexpr double TwoPi = 2 * std::numbers::pi;
// The calibration standards' bits of MeasuredStandards.
constexpr uint32_t ShortBit = 1, OpenBit = 2, LoadBit = 4, ThruBit = 16, ThruMatchBit = 32;
// The value is 1 | 2 | 4 = 7. Comparing the masked bits with 7 asks for all three standards; a
// mere nonzero test would pass with one.
constexpr uint32_t ReflectBits = ShortBit | OpenBit | LoadBit;

// Value I of an array, when the array reaches it.
bool At(const TComplexArray& a, size_t i, TComplex& out) {
    // When the array is too short, the output is left untouched. Most callers pass an argument
    // entry and ignore the result, which is how a variable keeps its earlier value.
    if (i >= a.size()) return false;
    out = a[i];
    return true;
}

// The infinities are the neutral start of a running maximum and minimum: the first finite point
// replaces both, whatever its sign.
double Lowest() { return -std::numeric_limits<double>::infinity(); }
double Highest() { return std::numeric_limits<double>::infinity(); }

// The logarithmic axis's rule at every point: its range stays above 0.
void KeepPositive(TPlotRange& r) {
    // The maximum is settled first because the minimum may be derived from it: Min -3 and Max 50
    // give Min 50 * 1e-5 = 0.0005. The negated comparisons also catch NaN, which a plain "<= 0"
    // would let through.
    if (!(r.Max > 0)) r.Max = 1;
    if (!(r.Min > 0)) r.Min = r.Max * 1e-5;
}

}  // namespace

TCustomPlotEngine::TCustomPlotEngine() {
    // Names are registered in table order, so that the parser's variable numbers agree with the
    // positions in Args. GetUsedVariables and Evaluate both rely on that agreement.
    for (std::string_view name : CustomPlotVariables) Parser.AddVariable(name);
    Parser.SetNumberOfFunctions(3);
    Args.assign(CustomPlotVariables.size(), TComplex{});
}

// The slot must be 0 to 2, since it indexes Programs directly.
TPlotCompileResult TCustomPlotEngine::Compile(int slot, const std::string& text) {
    TPlotCompileResult r;
    Parser.Expression = text;
    // A failed compile takes the slot's program with it: the program that compiled last is
    // compiled again, so the plot goes on showing it.
    const bool hadProgram = Parser.IsCompiled(slot);
    // The old text is copied only if the slot holds a program; otherwise there is nothing to
    // restore after a failure.
    const std::string before = hadProgram ? Programs[size_t(slot)] : std::string();
    r.Ok = Parser.Compile(slot);
    if (r.Ok) {
        Programs[size_t(slot)] = text;
        return r;
    }
    const int position = Parser.GetErrorPosition();
    // Position and message are fetched before the old text is compiled again, so they describe the
    // failed text. The clamp keeps the prefix inside it: a position of -1 gives an empty prefix,
    // one past the end gives the whole text.
    r.ErrorPrefix = text.substr(0, size_t(std::clamp(position, 0, int(text.size()))));
    Parser.GetErrorMessage(r.Message);
    if (hadProgram) {
        Parser.Expression = before;
        Parser.Compile(slot);
        // The text the user typed stays the parser's current text.
        Parser.Expression = text;
    }
    return r;
}

void TCustomPlotEngine::EvaluatePoints() {
    if (Parser.Expression.empty()) return;
    const int32_t count = std::max(Sweep.NumPoints, 0);
    const size_t n = static_cast<size_t>(count);
    // Resizing keeps the existing entries and sets only new ones to 0. A formula that fails at a
    // point therefore shows the value of the previous run there.
    X.resize(n);
    A.resize(n);
    B.resize(n);
    Guide.resize(n);

    std::vector<int> compiled;
    for (int slot : {CustomPlotSlotX, CustomPlotSlotY, CustomPlotSlotGuide})
        if (Parser.IsCompiled(slot)) compiled.push_back(slot);
    std::vector<int> usedList;
    Parser.GetUsedVariables(compiled, usedList);
    // One flag per variable, gathered over all compiled slots, lets the loop skip the costlier
    // values (match terms, delays, phases) that no formula reads.
    std::array<bool, CustomPlotVariables.size()> used{};
    for (int v : usedList)
        if (v >= 0 && size_t(v) < used.size()) used[size_t(v)] = true;
    auto usedAny = [&used](int first, int count) {
        return std::any_of(used.begin() + first, used.begin() + first + count, [](bool u) { return u; });
    };

    const TDataSpaceArray& data = Sweep.DataSpaces;
    const TFloatArray& freq = Sweep.Frequencies;
    // A group whose array does not hold the point keeps its variables as they were.
    const bool blocksValid = data.size() >= 99 * n;
    // The data lie block after block with n points each: with n = 201, point 10 of block 45 is at
    // 45 * 201 + 10 = 9055. The highest block read below is 98, hence the demand for 99 * n
    // values.
    auto block = [&data, n](int32_t b, size_t i) { return data[size_t(b) * n + i]; };
    const int32_t dir = Sweep.MeasDirection;
    const bool dirValid = dir >= 0 && dir <= 3;
    // Index 0 merely keeps the subscripts in range when the direction is not 0 to 3. The measured
    // bits are then 0, so the standards read as zero and the error terms are not touched.
    const size_t d = dirValid ? size_t(dir) : 0;
    const uint32_t measured = dirValid ? Calibration.MeasuredStandards[d] : 0;
    const bool library = App.InstrumentType < InstrumentTypeQF6T && Instrument.DLLData.size() >= 6 * n && n > 0;
    const bool delaysUsed = usedAny(VarDelay, 8);
    const bool phasesUsed = usedAny(VarPhase, 8);

    TComplex result;
    for (size_t i = 0; i < n; ++i) {
        const bool haveFrequency = i < freq.size();
        const double f = haveFrequency ? freq[i] : 0;
        const double w = TwoPi * f;
        // The angular frequency is also published in the shared scripting state, before any
        // formula of this point runs. Without a frequency it becomes 0 here, while the variables
        // f, w and s keep their last values.
        Scripting.CurrentOmega = w;
        if (haveFrequency) {
            Args[VarF] = {f, 0};
            Args[VarF + 1] = {w, 0};
            Args[VarF + 2] = {0, w};
        }
        if (blocksValid) {
            for (int k = 0; k < 4; ++k) Args[size_t(VarS21 + k)] = block(k, i);
            for (int k = 0; k < 4; ++k) Args[size_t(VarMem1 + k)] = block(4 + k, i);
            Args[VarGated] = block(45, i);
            for (int k = 0; k < 9; ++k) Args[size_t(VarThreePort + k)] = block(14 + k, i);
            for (int k = 0; k < 4; ++k) Args[size_t(VarPlot + k)] = block(23 + k, i);
            for (int k = 0; k < 6; ++k) Args[size_t(VarCustom + k)] = block(33 + k, i);
            Args[VarNoise] = block(98, i);
        }
        if (dirValid) {
            // a_, b_ and c_ are the terms B, C and A, so that a corrected reflection reads
            // (c_ M - a_) / (b_ M - 1).
            At(Calibration.OnePortB[d], i, Args[VarA]);
            At(Calibration.OnePortC[d], i, Args[VarA + 1]);
            At(Calibration.OnePortA[d], i, Args[VarA + 2]);
        }
        for (int k = 0; k < 4; ++k) At(Sweep.MeasS[size_t(k)], i, Args[size_t(VarM21 + k)]);
        if (dirValid && (measured & ReflectBits) == ReflectBits) {
            // Both match values need the three reflection standards, and SL needs the thru match
            // as well. The size checks come first because the two functions are given only the
            // point index and the direction.
            if (used[VarSS] && i < Calibration.OnePortA[d].size()) CalcSourceMatchNeg(int32_t(i), dir, Args[VarSS]);
            if (used[VarSL] && (measured & ThruMatchBit) && i < Calibration.MeasThruMatch[d].size())
                CorrectThruMatch(int32_t(i), dir, Args[VarSL]);
        }
        Args[VarClock] = {Core.DDS1Clock, 0};
        Args[VarN] = {double(i), 0};

        if (delaysUsed && blocksValid && i + 1 < n && i + 1 < freq.size() && freq[i + 1] != f) {
            // The phase step to the next point over its angular-frequency step; the last point
            // and a step of no width repeat the point before.
            const double step = TwoPi * (f - freq[i + 1]);
            // The eight delays pair with blocks 0 to 7, the four S-parameters followed by the four
            // memories, in the order of their names in the table.
            for (int k = 0; k < 8; ++k) {
                if (!used[size_t(VarDelay + k)]) continue;
                TComplex q{};
                DivComplex(block(k, i + 1), block(k, i), q);
                // The step is this frequency minus the next, so it is negative on a rising sweep
                // and a falling phase gives a positive delay. With points 1 MHz apart and a phase
                // drop of 0.0628 rad, -0.0628 / -6.283e6 is about 10 ns.
                const double delay = ArgComplexOrZero(q) / step;
                if (std::isfinite(delay)) Args[size_t(VarDelay + k)] = {delay, 0};
            }
        }
        // These five are cleared at every point, so unlike most other variables they carry nothing
        // over from the point before.
        for (int k = 0; k < 5; ++k) Args[size_t(VarSub + k)] = {};
        // Time runs linearly over the display's window with both ends included: from 0 to 10 ns
        // over 201 points, point 100 lies at 5 ns. A single point would divide by zero, so t then
        // keeps its value.
        if (n >= 2) Args[VarT] = {Display.TStart + (Display.TStop - Display.TStart) * double(i) / double(n - 1), 0};

        // The rows follow the table's order m_open, m_short, m_load, m_thru, m_thrumatch, because
        // the row number is added to VarStandard.
        const std::array<std::pair<const std::array<TComplexArray, 4>*, uint32_t>, 5> standards{{
            {&Calibration.MeasOpen, OpenBit},
            {&Calibration.MeasShort, ShortBit},
            {&Calibration.MeasLoad, LoadBit},
            {&Calibration.MeasThru, ThruBit},
            {&Calibration.MeasThruMatch, ThruMatchBit},
        }};
        for (size_t k = 0; k < standards.size(); ++k) {
            TComplex& v = Args[size_t(VarStandard) + k];
            // A standard that was not measured, or whose array ends before this point, reads as 0
            // instead of keeping an older value.
            if (!(measured & standards[k].second) || !At((*standards[k].first)[d], i, v)) v = {};
        }
        // u11, u21, u12, u22: the corrected values before de-embedding.
        constexpr int corrected[4] = {1, 0, 2, 3};
        // The table lists u11 before u21 while the arrays hold them the other way round, so u11
        // takes array 1 and u21 takes array 0; the last two match.
        for (int k = 0; k < 4; ++k) At(Calibration.UndeembeddedS[size_t(corrected[k])], i, Args[size_t(VarCorrected + k)]);
        if (library)
            for (size_t k = 0; k < 6; ++k) Args[size_t(VarLibrary) + k] = Instrument.DLLData[k * n + i];
        // This is the highest value n reaches: 200 for 201 points, so n / n_top runs from 0 to 1.
        Args[VarTop] = {double(count - 1), 0};

        if (phasesUsed && blocksValid) {
            // The phase steps summed, never wrapped: the phase follows any number of turns.
            for (int k = 0; k < 8; ++k) {
                if (!used[size_t(VarPhase + k)]) continue;
                double phase;
                // The first point sets the absolute phase and so discards the sum left by an
                // earlier run.
                if (i == 0) {
                    phase = ArgComplexOrZero(block(k, 0));
                } else {
                    TComplex q{};
                    DivComplex(block(k, i), block(k, i - 1), q);
                    // The argument entry itself is the accumulator, so it must not be cleared
                    // between points. Going from 3.0 rad to -3.0 rad, the ratio has an angle of
                    // about 0.283, and the sum moves on to 3.283 instead of jumping back by 6.
                    phase = Args[size_t(VarPhase + k)].Re + ArgComplexOrZero(q);
                }
                if (std::isfinite(phase)) Args[size_t(VarPhase + k)] = {phase, 0};
            }
        }

        // A formula that fails at this point leaves its entry as it was.
        try {
            // The x formula runs first because its result becomes the variable x for the other
            // two. If it fails, they see the x of the point before. Each formula has its own try
            // block, so one failure does not stop the others.
            if (Parser.IsCompiled(CustomPlotSlotX)) {
                Parser.Evaluate(CustomPlotSlotX, Args, result);
                Args[VarX] = result;
                X[i] = static_cast<float>(result.Re);
            }
        } catch (const EParserError&) {
        }
        try {
            if (Parser.IsCompiled(CustomPlotSlotY)) {
                Parser.Evaluate(CustomPlotSlotY, Args, result);
                A[i] = static_cast<float>(result.Re);
                B[i] = static_cast<float>(result.Im);
            }
        } catch (const EParserError&) {
        }
        try {
            if (Parser.IsCompiled(CustomPlotSlotGuide)) {
                Parser.Evaluate(CustomPlotSlotGuide, Args, result);
                Guide[i] = static_cast<float>(result.Re);
            }
        } catch (const EParserError&) {
        }
    }
}

TCustomPlotRanges TCustomPlotEngine::ComputeRanges() const {
    const TToolsState& t = Tools;
    // Each range starts inverted so that the first point sets it; the right maximum starts at 0
    // instead, which holds that axis up to 0 when all values are negative.
    TCustomPlotRanges r{{Highest(), Lowest()}, {Highest(), Lowest()}, {Highest(), 0}};
    const size_t n = std::min({X.size(), A.size(), B.size()});
    for (size_t i = 0; i < n; ++i) {
        // The running value stands first in min and max. Both return their first argument when the
        // comparison is false, so a NaN point leaves the range alone; swapping the arguments would
        // let it in.
        r.X.Min = std::min(r.X.Min, double(X[i]));
        r.X.Max = std::max(r.X.Max, double(X[i]));
        r.Left.Min = std::min(r.Left.Min, double(A[i]));
        r.Left.Max = std::max(r.Left.Max, double(A[i]));
        r.Right.Min = std::min(r.Right.Min, double(B[i]));
        r.Right.Max = std::max(r.Right.Max, double(B[i]));
        // Correcting inside the loop makes the outcome depend on the order of the points: -1 then
        // 10 gives 1e-5 to 10, while 10 then -1 gives 1e-4 to 10. Moving it behind the loop would
        // change the ranges.
        if (t.CPLogX) KeepPositive(r.X);
        if (t.CPLogY == 2) KeepPositive(r.Left);
        if (t.CPLogZ == 2) KeepPositive(r.Right);
    }
    // Fixed limits replace the computed range last, after the logarithmic correction, so they
    // stand exactly as set.
    if (t.CPXFix) r.X = {t.CPX0, t.CPX1};
    if (t.CPYFix) r.Left = {t.CPY0, t.CPY1};
    if (t.CPZFix) r.Right = {t.CPZ0, t.CPZ1};
    return r;
}

}  // namespace quib
