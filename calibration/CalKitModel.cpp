// calibration/CalKitModel.cpp
#include "calibration/CalKitModel.h"

#include "calibration/CalibrationView.h"
#include "calibration/ErrorCorrection.h"
#include "calibration/OnePortTerms.h"
#include "calibration/PointArithmetic.h"
#include "calibration/UDeembed.h"
#include "core/Analysis.h"
#include "core/ComplexMath.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "scripting/parser/ComplexParser.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <vector>

namespace quib {

namespace {

// Where a kit variable takes its value at a point.
struct TVariableSource {
    // Only Block and Spline read Param; the other three kinds come straight from the frequency or
    // from the capacitance passed to Evaluate, so they leave it 0.
    enum class TKind { Frequency, Omega, Capacitance, Block, Spline } Kind;
    int32_t Param = 0;  // the data-space block, or the spline index
};

using TSources = std::vector<std::pair<std::string, TVariableSource>>;

// The variables of the reflect parser in their order; the thru parser leaves out c, the
// simulation parser also everything after opt.
TSources ReflectVariables() {
    using K = TVariableSource::TKind;
    // The order of this list is fixed by its users: ThruVariables removes c by its position 2 and
    // SimVariables cuts the list at a count. A variable inserted anywhere before cus1 changes what
    // both of them keep.
    TSources v{{"f", {K::Frequency}}, {"w", {K::Omega}}, {"c", {K::Capacitance}}};
    for (int32_t k = 0; k < 4; ++k) v.push_back({"Mem" + IntToStr(k + 1), {K::Block, 4 + k}});
    for (int32_t k = 0; k < 10; ++k) v.push_back({"Spline" + IntToStr(k), {K::Spline, k}});
    // Mem5 to Mem10 lie in blocks 82 to 87, away from Mem1 to Mem4 in blocks 4 to 7, so a block
    // number cannot be computed from the name's number alone.
    for (int32_t k = 0; k < 6; ++k) v.push_back({"Mem" + IntToStr(k + 5), {K::Block, 82 + k}});
    for (int32_t k = 0; k < 10; ++k) v.push_back({"plot" + IntToStr(k + 1), {K::Block, 23 + k}});
    v.push_back({"spline", {K::Block, 88}});
    v.push_back({"opt", {K::Block, 51}});
    for (int32_t k = 0; k < 6; ++k) v.push_back({"cus" + IntToStr(k + 1), {K::Block, 33 + k}});
    return v;
}

TSources ThruVariables() {
    TSources v = ReflectVariables();
    v.erase(v.begin() + 2);
    return v;
}

TSources SimVariables() {
    TSources v = ThruVariables();
    // The 41 reflect variables less c leave 40, and dropping the six cus variables at the end
    // leaves 34, with opt as the last one at index 33.
    v.resize(34);
    return v;
}

// A parser of the kit with its variable sources, its argument vector (allocated once, filled in
// place) and, per slot, the variables the compiled program reads, so that an evaluation fills
// only those (a spline variable costs a spline evaluation).
class TKitParser {
public:
    // Sources gets its entries in the order in which the names are added to the parser, because
    // Evaluate uses the parser's variable index directly as the index into Sources and Args.
    explicit TKitParser(const TSources& variables) {
        for (const auto& [name, source] : variables) {
            Parser.AddVariable(name);
            Sources.push_back(source);
        }
        Args.assign(Sources.size(), TComplex{});
    }

    bool Compile(int32_t slot, const std::string& text, TModelError& error) {
        Parser.Expression = text;
        const bool ok = Parser.Compile(slot);
        // Used must cover the slot before it is indexed below. This relies on the parser counting
        // the slot among its functions after Compile, even when the text did not compile. Used
        // only grows, so the entries of other slots stay valid.
        if (static_cast<size_t>(Parser.GetNumberOfFunctions()) > Used.size())
            Used.resize(static_cast<size_t>(Parser.GetNumberOfFunctions()));
        Parser.GetUsedVariables(slot, Used[static_cast<size_t>(slot)]);
        if (ok) {
            error = {};
        } else {
            // The position counts in the text as compiled and is clamped at both ends, so a
            // negative one gives an empty Text and one past the end gives the whole text. For
            // "z2s(5+q)" and position 6, Text becomes "z2s(5+".
            const int position = std::max(0, Parser.GetErrorPosition());
            error.Text = text.substr(0, std::min(text.size(), static_cast<size_t>(position)));
            Parser.GetErrorMessage(error.Message);
        }
        return ok;
    }

    // Slot at point I with C the capacitance variable; false when the evaluation fails.
    bool Evaluate(int32_t slot, int32_t point, double c, TComplex& result) {
        if (slot < 0 || static_cast<size_t>(slot) >= Used.size() || !Parser.IsCompiled(slot)) return false;
        const double f = PointFrequency(point);
        // Entries of Args that this slot does not use keep values from earlier points or slots,
        // which the compiled program does not read. Because Args is shared by all slots, one
        // evaluation must finish before the next on the same parser begins.
        for (int index : Used[static_cast<size_t>(slot)]) {
            const TVariableSource& s = Sources[static_cast<size_t>(index)];
            TComplex& a = Args[static_cast<size_t>(index)];
            switch (s.Kind) {
                case TVariableSource::TKind::Frequency: a = {f, 0}; break;
                case TVariableSource::TKind::Omega: a = {2 * std::numbers::pi * f, 0}; break;
                case TVariableSource::TKind::Capacitance: a = {c, 0}; break;
                case TVariableSource::TKind::Block: a = DataSpaceValue(s.Param, point); break;
                case TVariableSource::TKind::Spline: a = EvalSplineTable(s.Param, f); break;
            }
        }
        try {
            // The parser writes into a local, so an evaluation that throws halfway leaves result
            // untouched. GetOpenModel and its siblings depend on this: they preset the ideal value
            // and keep it on failure.
            TComplex z;
            Parser.Evaluate(slot, Args, z);
            result = z;
            return true;
        } catch (const EParserError&) {
            return false;
        }
    }

    static double PointFrequency(int32_t point) {
        // A point outside the sweep counts as 0 Hz, at which every delay turns by 0 degrees.
        if (point < 0 || static_cast<size_t>(point) >= Sweep.Frequencies.size()) return 0;
        return Sweep.Frequencies[static_cast<size_t>(point)];
    }

    static TComplex DataSpaceValue(int32_t block, int32_t point) {
        // The point is checked against NumPoints as well as the total size, since a point past the
        // end would otherwise read the start of the next block. With 201 points, block 4 at point
        // 10 is element 4 * 201 + 10 = 814.
        if (point < 0 || point >= Sweep.NumPoints) return {0, 0};
        const size_t k = static_cast<size_t>(block) * static_cast<size_t>(Sweep.NumPoints) + static_cast<size_t>(point);
        return k < Sweep.DataSpaces.size() ? Sweep.DataSpaces[k] : TComplex{0, 0};
    }

    // Handed out by ReflectParser and its siblings for aliases and slot counts. Models have to be
    // compiled through Compile of this class: a program compiled on the parser directly would
    // leave Used without its variables, and Evaluate would not fill them.
    TComplexParser Parser;

private:
    std::vector<TVariableSource> Sources;
    std::vector<std::vector<int>> Used;
    TComplexArray Args;
};

// The three parsers, made on first use; ResetCalKitModels lets them go.
struct TKitParsers {
    TKitParser Reflect{ReflectVariables()};
    TKitParser Thru{ThruVariables()};
    TKitParser Sim{SimVariables()};
};

std::unique_ptr<TKitParsers>& Parsers() {
    static std::unique_ptr<TKitParsers> parsers;
    if (!parsers) parsers = std::make_unique<TKitParsers>();
    return parsers;
}

TKitParser& Reflect() { return Parsers()->Reflect; }
TKitParser& Thru() { return Parsers()->Thru; }
TKitParser& Sim() { return Parsers()->Sim; }

double PointFrequency(int32_t point) { return TKitParser::PointFrequency(point); }

// Z (cos a + j sin a), a = 360 f delay degrees; a zero delay leaves Z exactly as it is (the
// phasor of 0 degrees is exactly 1), without the cost of the trigonometry.
TComplex TurnByDelay(const TComplex& z, double f, double delay) {
    if (delay == 0) return z;
    TComplex out;
    // At 1 GHz a delay of 250 ps gives 360 * 1e9 * 250e-12 = 90 degrees, so a z of 1 becomes j.
    MulComplex(z, MakePhasorDeg(360 * f * delay), out);
    return out;
}

void SetDataSpace(int32_t block, int32_t point, const TComplex& z) {
    const size_t k = static_cast<size_t>(block) * static_cast<size_t>(Sweep.NumPoints) + static_cast<size_t>(point);
    // A negative point makes k wrap to a meaningless unsigned value; the range test on point comes
    // first, so k is not used then.
    if (point >= 0 && point < Sweep.NumPoints && k < Sweep.DataSpaces.size()) Sweep.DataSpaces[k] = z;
}

TComplex* DataSpaceAt(int32_t block, int32_t point) {
    const size_t k = static_cast<size_t>(block) * static_cast<size_t>(Sweep.NumPoints) + static_cast<size_t>(point);
    if (point < 0 || point >= Sweep.NumPoints || k >= Sweep.DataSpaces.size()) return nullptr;
    // The pointer goes into the vector itself and is valid only until DataSpaces is resized, so it
    // should be used at once and not kept.
    return &Sweep.DataSpaces[k];
}

// What every successful compilation of a kit model does afterwards.
void AfterModelChange(bool recalculate) {
    // RecalculateCalibration may throw ECalibrationError. The new model is compiled by then and
    // stays in force, but the redraw below is not requested and the caller's trace generation is
    // skipped.
    if (recalculate && !App.StartingUp) RecalculateCalibration(Calibration.ReCal);
    Display.RedrawRequested = true;
}

}  // namespace

TKitModelErrors& KitModelErrors() {
    static TKitModelErrors errors;
    return errors;
}

TComplexParser& ReflectParser() { return Reflect().Parser; }
TComplexParser& ThruParser() { return Thru().Parser; }
TComplexParser& SimParser() { return Sim().Parser; }

void ResetCalKitModels() {
    Parsers() = std::make_unique<TKitParsers>();
    KitModelErrors() = {};
}

void InitCalKitModels() {
    // The false argument only suppresses the model trace. The reflect and thru compilations still
    // recalculate unless App.StartingUp is set, whereas the LLC compilation is told not to by its
    // last argument.
    for (int32_t i = 1; i <= 3; ++i) CompileStdModel(i, false);
    for (size_t k = 0; k < Calibration.LLCStandards.size() && k < static_cast<size_t>(MaxLLCStandards); ++k)
        CompileLLCStandard(static_cast<int32_t>(k), Calibration.LLCStandards[k].ESR, false, false);
    CompileThruModel(0, false);
    CompileThruModel(1, false);
}

bool CompileStdModel(int32_t index, bool regenerate) {
    if (index < 1 || index > 3) return false;
    TKitModelErrors& errors = KitModelErrors();
    // ModelsValid describes the latest compilation only: a failed OPEN followed by a good SHORT
    // leaves it true. The texts in errors.Std keep the outcome of each model separately.
    errors.ModelsValid = true;
    std::string text = Calibration.CalExtModelExpr[static_cast<size_t>(index)];
    // The evaluated result must be a reflection coefficient, so an admittance or impedance is
    // converted within the expression. With type 2 the text "50+i*w*1e-9" is compiled as
    // "z2s(50+i*w*1e-9)"; with any type other than 1 and 2 the text is taken as a reflection
    // already.
    switch (Calibration.CalExtModelType[static_cast<size_t>(index)]) {
        case 1: text = "y2s(" + text + ")"; break;
        case 2: text = "z2s(" + text + ")"; break;
        default: break;
    }
    if (!Reflect().Compile(index - 1, text, errors.Std[static_cast<size_t>(index)])) {
        errors.ModelsValid = false;
        return false;
    }
    // The recalculation re-applies the de-embedding to the displayed traces: the model's trace is
    // written after it, or it would be overwritten at once.
    AfterModelChange(true);
    if (regenerate) GenerateStdModelTrace(index);
    return true;
}

bool CompileThruModel(int32_t index, bool regenerate) {
    if (index < 0 || index > 1) return false;
    TKitModelErrors& errors = KitModelErrors();
    errors.ModelsValid = true;
    const std::string& text = Calibration.CalExtModelExpr[static_cast<size_t>(4 + index)];
    if (!Thru().Compile(index, text, errors.Thru[static_cast<size_t>(index)])) {
        errors.ModelsValid = false;
        return false;
    }
    AfterModelChange(true);
    if (regenerate) GenerateThruModelTrace();
    return true;
}

bool CompileReflectModels() {
    // Each successful compilation recalculates the calibration by itself, and an ECalibrationError
    // from one of them leaves the models after it uncompiled.
    CompileStdModel(1, false);
    CompileStdModel(2, false);
    return CompileStdModel(3, false);
}

bool CompileAllModels() {
    CompileReflectModels();
    CompileThruModel(0, false);
    return CompileThruModel(1, false);
}

bool CompileLLCStandard(int32_t k, const std::string& esr, bool regenerate, bool recalculate) {
    if (k < 0 || k >= MaxLLCStandards || static_cast<size_t>(k) >= Calibration.LLCStandards.size()) return false;
    TKitModelErrors& errors = KitModelErrors();
    errors.ModelsValid = true;
    // The standard is a capacitor in series with its ESR. The capacitance stays the variable c, so
    // one compiled program serves both the measured and the nominal value, chosen at evaluation.
    const std::string text = "z2s(1/(i*w*c)+" + esr + ")";
    if (!Reflect().Compile(3 + k, text, errors.LLC[static_cast<size_t>(k)])) {
        errors.ModelsValid = false;
        return false;
    }
    // Stored only after the text has compiled, so a faulty entry does not replace the last working
    // ESR, and before the recalculation, so it stays even if that throws.
    Calibration.LLCStandards[static_cast<size_t>(k)].ESR = esr;
    AfterModelChange(recalculate);
    // The low byte 4 + k selects LLC standard k and bit 0x100 its nominal capacitance, as
    // EvalStdExpression decodes them.
    if (regenerate) GenerateStdModelTrace(0x104 + k);
    return true;
}

// The check compiles into slot 0 and so replaces whatever expression a simulation run had there; a
// run has to compile its own text again afterwards.
bool CheckSimExpression(const std::string& text, TModelError& error) { return Sim().Compile(0, text, error); }

bool CompileSimExpression(int32_t slot, const std::string& text, TModelError& error) {
    return slot >= 0 && Sim().Compile(slot, text, error);
}

bool EvalSimExpression(int32_t slot, int32_t point, TComplex& z) { return Sim().Evaluate(slot, point, 0, z); }

bool SetKitSplineAlias(int32_t n, const std::string& alias) {
    const std::string name = "Spline" + IntToStr(n);
    // Both aliases are set before the results are combined, so a refusal by the reflect parser
    // does not keep the thru parser from getting its alias.
    const bool reflect = ReflectParser().SetAlias(name, alias) >= 0;
    const bool thru = ThruParser().SetAlias(name, alias) >= 0;
    return reflect && thru;
}

void EvalStdExpression(int32_t index, int32_t point, TComplex& z) {
    // Index 0x105 has the low byte 5 and the nominal bit set: LLC standard 1, evaluated from
    // parser slot 4 with CNom and turned by its delay. Without the bit, index 5 uses CMeas and no
    // delay.
    const int32_t low = index & 0xFF;
    const bool nominal = low >= 4 && (index & 0x100) != 0;
    if (low < 1 || ReflectParser().GetNumberOfFunctions() < low) return;
    const double f = PointFrequency(point);
    if (low <= 3) {
        TComplex y;
        if (!Reflect().Evaluate(low - 1, point, 0, y)) return;
        z = TurnByDelay(y, f, Calibration.CalExtModelDelay[static_cast<size_t>(low)]);
        return;
    }
    const size_t k = static_cast<size_t>(low - 4);
    if (k >= Calibration.LLCStandards.size()) return;
    const T_LLC_Pars& llc = Calibration.LLCStandards[k];
    TComplex y;
    if (!Reflect().Evaluate(low - 1, point, nominal ? llc.CNom : llc.CMeas, y)) return;
    z = nominal ? TurnByDelay(y, f, llc.Delay) : y;
}

void GetOpenModel(int32_t point, TComplex& g) {
    switch (Calibration.CalStandardModel) {
        case 0: g = TurnByDelay({1, 0}, PointFrequency(point), Calibration.DelayOpen); break;
        case 1: g = {1, 0}; break;
        case 2:
            g = {1, 0};
            EvalStdExpression(1, point, g);
            break;
        default: break;
    }
}

void GetShortModel(int32_t point, TComplex& g) {
    switch (Calibration.CalStandardModel) {
        case 0:
            // The phasor of 360 f delay + 180 degrees; without a delay exactly -1.
            g = Calibration.DelayShort == 0 ? TComplex{-1, 0}
                                            : MakePhasorDeg(360 * PointFrequency(point) * Calibration.DelayShort + 180);
            break;
        case 1: g = {-1, 0}; break;
        case 2:
            g = {-1, 0};
            EvalStdExpression(2, point, g);
            break;
        default: break;
    }
}

void GetLoadModel(int32_t point, TComplex& g) {
    switch (Calibration.CalStandardModel) {
        case 0: {
            using namespace pointmath;
            if (Calibration.R_Load == 0) Calibration.R_Load = 50;
            // An R_Load too small to invert, such as 1e-310, gives an infinite reciprocal, and
            // 0.02 S, which is 50 ohm, takes its place. The condition below tests the same
            // reciprocal, so such a load also goes through the conductance instead of using R_Load
            // itself.
            double conductance = 1 / Calibration.R_Load;
            if (!std::isfinite(conductance)) conductance = 0.02;
            const double f = PointFrequency(point), w = 2 * std::numbers::pi * f;
            // Without C and L the load is R itself (not R through two inversions).
            TComplex z{Calibration.R_Load, 0};
            if (Calibration.C_Load != 0 || Calibration.L_Load != 0 || !std::isfinite(1 / Calibration.R_Load)) {
                // R and C in parallel add as admittances, G + jwC, which is inverted before the
                // series reactance wL is added. The reflection then refers to 50 ohm: an R_Load of
                // 100 without C and L gives 50 / 150 = 1/3.
                z = Quotient(TComplex{1, 0}, TComplex{conductance, w * Calibration.C_Load}, TComplex{0, 0});
                z.Im += w * Calibration.L_Load;
            }
            g = TurnByDelay(Quotient(TComplex{z.Re - 50, z.Im}, TComplex{z.Re + 50, z.Im}, TComplex{0, 0}), f, Calibration.DelayLoad);
            break;
        }
        case 1: g = {0, 0}; break;
        case 2:
            g = {0, 0};
            EvalStdExpression(3, point, g);
            break;
        default: break;
    }
}

void GetThruModel(TComplex& t, TComplex& r, int32_t point) {
    switch (Calibration.CalStandardModel) {
        case 0: {
            const double f = PointFrequency(point);
            // The test is on the product, so a frequency of 0 also gives exactly 1. At 1 GHz a
            // delay of 250 ps turns by -90 degrees, and T becomes -j times CalTThru.
            const TComplex turn = f * Calibration.CalDelThru == 0 ? TComplex{1, 0} : MakePhasorDeg(-360 * f * Calibration.CalDelThru);
            t = {Calibration.CalTThru * turn.Re, Calibration.CalTThru * turn.Im};
            r = {0, 0};
            return;
        }
        case 2: {
            // With fewer than two slots the break leads to the ideal thru after the switch,
            // whereas a slot that exists but fails to evaluate gives zeros.
            if (ThruParser().GetNumberOfFunctions() < 2) break;
            // The first evaluation may already have written t when the second fails, so both are
            // set to 0 and no half-valid pair is returned.
            if (!Thru().Evaluate(0, point, 0, t) || !Thru().Evaluate(1, point, 0, r)) {
                t = {0, 0};
                r = {0, 0};
            }
            t = TurnByDelay(t, PointFrequency(point), -Calibration.CalExtModelDelay[4]);
            return;
        }
        default: break;
    }
    t = {1, 0};
    r = {0, 0};
}

void ApplyThruStd(const TComplex& a, const TComplex& b, TComplex& result, int32_t point) {
    TComplex t, r;
    GetThruModel(t, r, point);
    ApplyThruModel(t, r, a, b, result);
}

void DeembedThruReflection(const TComplex& x, int32_t point, TComplex& g) {
    TComplex t, r;
    GetThruModel(t, r, point);
    DeembedThruModel(t, r, x, g);
}

void ApplyThruModel(const TComplex& t, const TComplex& r, const TComplex& a, const TComplex& b, TComplex& result) {
    const TComplex x = a, y = b;
    TComplex xy, num, den, sum, rr, tt, q;
    MulComplex(x, y, xy);
    MulComplex(t, {1 - xy.Re, -xy.Im}, num);
    if (r.Re == 0 && r.Im == 0) {
        // A thru without reflection, as the ideal and the simple models are: the terms with R
        // vanish exactly, so this gives the same bits as the full form, with fewer products.
        MulComplex(t, t, tt);
        MulComplex({-tt.Re, -tt.Im}, xy, q);
        // With T = 1 and A = B = 0.1, numerator and denominator are both 0.99 and the result is 1:
        // an ideal thru shows no change whatever the matches are.
        DivComplex(num, {1 + q.Re, q.Im}, result);
        return;
    }
    AddComplex(x, y, sum);
    // This product and the later one into q write over one of their own factors, so MulComplex
    // must accept an output that is also an input.
    MulComplex(r, sum, sum);
    MulComplex(r, r, rr);
    MulComplex(t, t, tt);
    SubComplex(rr, tt, q);
    MulComplex(q, xy, q);
    // With T = 0.9, R = 0.1, A = 0.2 and B = 0 the product A B vanishes, the denominator is 1 -
    // 0.02 = 0.98 and the result about 0.918.
    den = {1 - sum.Re + q.Re, -sum.Im + q.Im};
    DivComplex(num, den, result);
}

void DeembedThruModel(const TComplex& t, const TComplex& r, const TComplex& x, TComplex& g) {
    // The copy lets a caller pass the same variable as x and g.
    const TComplex v = x;
    TComplex num, den, tt, rr, rx;
    if (r.Re == 0 && r.Im == 0) {
        MulComplex(t, t, tt);
        // The wave passes the thru on its way in and again on its way back, hence T squared: with
        // T = 0.5 an X of 0.1 means 0.1 / 0.25 = 0.4 at the far end.
        DivComplex(v, tt, g);
        return;
    }
    SubComplex(v, r, num);
    MulComplex(t, t, tt);
    MulComplex(r, r, rr);
    MulComplex(r, v, rx);
    // Solves X = R + T^2 G / (1 - R G) for G. Multiplying out gives X - R = G (T^2 + R (X - R)),
    // and the bracket is this denominator.
    den = {tt.Re - rr.Re + rx.Re, tt.Im - rr.Im + rx.Im};
    DivComplex(num, den, g);
}

void GenerateStdModelTrace(int32_t index) {
    for (int32_t i = 0; i < Sweep.NumPoints; ++i)
        if (TComplex* z = DataSpaceAt(1, i)) EvalStdExpression(index, i, *z);
    Display.RedrawRequested = true;
}

void GenerateThruModelTrace() {
    if (!Calibration.GenCal) return;
    for (int32_t i = 0; i < Sweep.NumPoints; ++i) {
        TComplex t, r;
        GetThruModel(t, r, i);
        SetDataSpace(0, i, t);
        SetDataSpace(1, i, r);
    }
    Display.RedrawRequested = true;
}

void ClearLLCStatus() {
    // One less than a single-bit value has every lower bit set, so the mask keeps the bits below
    // the first LLC bit and drops that bit and all above it.
    constexpr uint32_t OnePortBits = CalLLCFirst - 1;
    for (size_t slot = 0; slot < 4; ++slot) {
        Calibration.CalStatus[slot] &= OnePortBits;
        Calibration.MeasuredStandards[slot] &= OnePortBits;
    }
    if (TCalibrationView* view = CalibrationView()) view->RefreshCalibrationWindow();
}

void ChangeCalStandardModel(int32_t model, bool recal) {
    if (model < 0 || model > 2) return;
    // The kit state is changed before the recalculation, which picks its error-term routine by
    // IdealStandards. If that throws, the new model type stays set.
    Calibration.CalStandardModel = model;
    Calibration.IdealStandards = model == 1;
    if (model != 2) ClearLLCStatus();
    if (model == 1) Calibration.GenCal = false;
    RecalculateCalibration(recal);
    Display.RedrawRequested = true;
}

void RecalculateCalibration(bool recal) {
    UpdateDeembedding();
    const auto computeTerms = [] {
        if (Calibration.IdealStandards) ComputeOnePortErrorTerms();
        else ComputeExtendedCalParams();
    };
    computeTerms();
    if (!IsForwardOnly()) {
        const int32_t direction = Sweep.MeasDirection;
        // Turns 0 into 2 and 2 into 0, so the same routine computes the other direction.
        // MeasDirection is shared state and is put back on both the normal and the exception path.
        Sweep.MeasDirection = 2 - direction;
        try {
            computeTerms();
        } catch (...) {
            Sweep.MeasDirection = direction;
            throw;
        }
        Sweep.MeasDirection = direction;
    }
    if (!recal) return;
    // Thrown only after the error terms have been recomputed, so they already match the new kit
    // although the displayed reading was not corrected again.
    if (Sweep.MeasS[1].empty()) throw ECalibrationError(NoMeasurementDataText);
    if (SelectCalibrationSources() && Calibration.DisplayCalOption >= 3) {
        Correct12TermAll();
        DeembedPoints(-1, 15, false);
        Display.RedrawRequested = true;
    } else if (HasReflectCalibration(0)) {
        // The smallest of the three sizes bounds the loop, so a reading shorter than the sweep is
        // corrected only as far as it goes, and a negative NumPoints counts as 0.
        const size_t n = std::min({static_cast<size_t>(std::max(Sweep.NumPoints, 0)), Sweep.MeasS[1].size(),
                                   Calibration.UndeembeddedS[1].size()});
        for (size_t i = 0; i < n; ++i) {
            // The correction starts from the stored reading and writes to a separate array, so
            // repeated kit changes do not add up. Each point is corrected before it is
            // de-embedded.
            CorrectOnePort(Sweep.MeasS[1][i], static_cast<int32_t>(i), Calibration.UndeembeddedS[1][i]);
            DeembedPoints(static_cast<int32_t>(i), 1, false);
        }
    }
}

void UpdateRecalibration(bool kitWindowsVisible) {
    if (App.StartingUp) return;
    const int32_t d = Sweep.MeasDirection;
    // CalStatus has four slots, so the direction is checked before it is used as an index.
    if (d < 0 || d > 3) return;
    // Comparing with the whole mask requires every bit of CalReflect; a calibration that lacks one
    // of them is left alone.
    if ((Calibration.CalStatus[static_cast<size_t>(d)] & CalReflect) != CalReflect || !kitWindowsVisible) return;
    RecalculateCalibration(Calibration.ReCal);
    Display.RedrawRequested = true;
}

}  // namespace quib
