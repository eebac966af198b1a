// tools/PowerSweep.cpp
#include "tools/PowerSweep.h"

#include "core/Analysis.h"
#include "core/ComplexMath.h"
#include "core/DecimalSeparator.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "measure/DataSpaces.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace quib {

namespace {

// The writers below end their lines with CR LF. The readers cope with a bare LF too: TTokens skips
// all white space, and ParseAttenuationList splits at LF and drops a CR before it.
constexpr const char* LineEnd = "\r\n";

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 127 may have.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The numbers of a file one after the other, across lines and blanks.
class TTokens {
public:
    // Keeps a reference to the text, not a copy, so the string must outlive the reader. Both
    // parsers pass their own parameter.
    explicit TTokens(const std::string& text) : Text(text) {}
    bool Next(std::string& token) {
        while (Pos < Text.size() && std::isspace(static_cast<unsigned char>(Text[Pos]))) ++Pos;
        if (Pos >= Text.size()) return false;
        const size_t start = Pos;
        while (Pos < Text.size() && !std::isspace(static_cast<unsigned char>(Text[Pos]))) ++Pos;
        token = Text.substr(start, Pos - start);
        return true;
    }
    // False at the end of the text, for a token that is no number, and for an infinity or NaN, so
    // such values never get into a level table. The token is consumed even when it is refused.
    bool Float(double& v) {
        std::string t;
        return Next(t) && TryStrToFloat(t, v) && std::isfinite(v);
    }
    bool Int(int32_t& v) {
        std::string t;
        return Next(t) && TryStrToInt(t, v);
    }

private:
    const std::string& Text;
    size_t Pos = 0;
};

std::string WideLine(const TLevelEntry& e) {
    return RealToStr23(e.Actual) + " " + RealToStr23(e.Re) + " " + RealToStr23(e.Im) + LineEnd;
}

}  // namespace

// ---- Attenuator ------------------------------------------------------------------------------

int32_t AttenuationCode(double targetDb) {
    // A target of 50 dB gives 0.0031623 * 16383 = 51.8, so code 52, which is really 49.968 dB.
    // From about 90.3 dB on, the product falls below 0.5 and rounds to code 0, output off.
    const double code = std::round(std::pow(10.0, -targetDb / 20) * FullScaleCode);
    // Written as a negated comparison so that a NaN target also ends here. Together with the
    // full-scale check it keeps the cast to int32_t within range, even when a very negative target
    // makes the power infinite.
    if (!(code >= 0)) return 0;
    return code > FullScaleCode ? FullScaleCode : int32_t(code);
}

double CodeAttenuation(int32_t code) {
    if (code <= 0) return OffAttenuation;
    return -20 * std::log10(double(code) / FullScaleCode);
}

std::string ActualAttenuationText(int32_t code) {
    if (code <= 0) return "inf";
    return FloatToStr(std::round(CodeAttenuation(code) * 1000) / 1000);
}

TLevelEntry LevelOfTarget(double targetDb) {
    TLevelEntry e;
    e.Target = targetDb;
    e.Code = AttenuationCode(targetDb);
    e.Actual = CodeAttenuation(e.Code);
    return e;
}

std::optional<std::string> ActualCellOf(const std::string& targetText) {
    // Text starting with "-" is turned away before conversion, because AttenuationCode would
    // otherwise answer full scale and the cell would show 0 dB for it.
    if (!targetText.empty() && targetText[0] == '-') return std::nullopt;
    double target;
    if (!TryStrToFloat(targetText, target)) return std::nullopt;
    return ActualAttenuationText(AttenuationCode(target));
}

TLevelAy GridToLevels(const std::vector<std::string>& targets, const TLevelAy& old) {
    TLevelAy levels;
    for (const std::string& text : targets) {
        double target;
        if (text.empty() || !TryStrToFloat(text, target)) break;
        // The size of the new table is the index of the row being built, so old results are
        // matched by position, not by target: a row whose target was changed still carries its
        // former Re and Im. Rows beyond the old table start from a default entry.
        TLevelEntry e = levels.size() < old.size() ? old[levels.size()] : TLevelEntry{};
        const TLevelEntry fresh = LevelOfTarget(target);
        e.Target = fresh.Target;
        e.Code = fresh.Code;
        e.Actual = fresh.Actual;
        levels.push_back(e);
    }
    return levels;
}

const std::vector<std::string>& AutoFillTargets() {
    static const std::vector<std::string> targets{"50", "40", "30", "20", "15", "10", "8", "6",
                                                  "5",  "4",  "3",  "2",  "1",  "0.5", "0"};
    return targets;
}

std::string FormatAttenuationList(const std::vector<std::string>& targets, const std::vector<std::string>& actuals) {
    std::string text;
    for (size_t i = 0; i < targets.size() && !targets[i].empty(); ++i) {
        // The line end goes before each row but the first, so the text has none after its last
        // row. Two rows read "50;49.968;" CR LF "40;...;" where the locale uses a point.
        if (i > 0) text += LineEnd;
        text += ToLocaleDecimal(targets[i]) + ";" + ToLocaleDecimal(i < actuals.size() ? actuals[i] : "") + ";";
    }
    return text;
}

std::vector<std::string> ParseAttenuationList(const std::string& bytes) {
    std::vector<std::string> targets;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // For a last line without LF, end is the text's size, so start passes it and the loop
        // stops. A line end that closes the text adds no extra empty row.
        start = end + 1;
        std::string target;
        if (!line.empty()) TakeParam(line, target);
        targets.push_back(NormalizeDecimalPoint(target));
    }
    return targets;
}

// ---- Analysis --------------------------------------------------------------------------------

void RemovePhaseProgression(TComplex* values, int32_t n) {
    // A line needs two points; a shorter block stays as it is.
    if (!values || n < 2) return;
    TFloatArray x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    y[0] = ArgComplexOrZero(values[0]);
    for (int32_t i = 1; i < n; ++i) {
        TComplex step{0, 0};
        // The quotient of neighbours gives the phase step without a jump at half a turn. From 170
        // to -170 degrees the step is +20, so the sum runs on to 190. This holds as long as the
        // true phase moves by less than half a turn per point.
        DivComplex(values[i], values[i - 1], step);
        x[size_t(i)] = i;
        y[size_t(i)] = y[size_t(i - 1)] + ArgComplexOrZero(step);
    }
    double slope = 0, offset = 0, maxError = 0;
    if (!FitStraightLine(x, y, slope, offset, maxError)) return;
    for (int32_t i = 0; i < n; ++i) {
        // Offset and slope are both taken out, so the rotated values lie around phase 0 and the
        // block's absolute phase is lost along with its progression.
        const TComplex turn = MakePhasor(-(slope * i + offset));
        TComplex rotated = values[i];
        MulComplex(values[i], turn, rotated);
        values[i] = rotated;
    }
}

TComplex AverageBlock(int32_t block, bool removePhase) {
    TComplex* d = DataSpaceBlock(block);
    const int32_t n = Sweep.NumPoints;
    if (!d || n <= 0) return {0, 0};
    // Phases that run on would make the complex mean cancel: 1 and -1 average to 0 although both
    // have magnitude 1. Only blocks 0 to 3 are rotated; memories and custom spaces are averaged as
    // they stand.
    if (block < 4 && removePhase) {
        RemovePhaseProgression(d, n);
        Display.RedrawRequested = true;
    }
    TComplex sum{0, 0};
    for (int32_t i = 0; i < n; ++i) {
        sum.Re += d[i].Re;
        sum.Im += d[i].Im;
    }
    return {sum.Re / n, sum.Im / n};
}

double RoundTo5Decimals(double x) { return std::round(x * 1e5) * 1e-5; }

namespace {

// Variable names and the data space each mean is taken of.
struct TSweepVariable {
    const char* Name;
    int32_t Block;
};
// The position in this table is also the index into Values, and the constructor registers the
// names in the same order. Its 14 entries put dll at 14 and att_db at 15, so a new entry must move
// DllVariable, AttenuationVariable and VariableCount with it.
constexpr TSweepVariable SweepVariables[14] = {
    {"S21", 0},  {"S11", 1},  {"S12", 2},  {"S22", 3},  {"Mem1", 4}, {"Mem2", 5}, {"Mem3", 6},
    {"Mem4", 7}, {"cus1", 33}, {"cus2", 34}, {"cus3", 35}, {"cus4", 36}, {"cus5", 37}, {"cus6", 38},
};

// On success the error is left untouched. On failure Before receives the text up to the reported
// position, limited to the expression's length; a position of 0 or less gives an empty text.
bool CompileInto(TComplexParser& parser, const std::string& expression, TPowerSweepAnalysis::TCompileError& error) {
    parser.Expression = expression;
    if (parser.Compile(0)) return true;
    const int position = parser.GetErrorPosition();
    error.Before = position > 0 ? expression.substr(0, std::min(size_t(position), expression.size())) : "";
    parser.GetErrorMessage(error.Message);
    return false;
}

}  // namespace

// The order of the AddVariable calls has to match the indices that Evaluate fills: the table
// first, then dll, then att_db.
TPowerSweepAnalysis::TPowerSweepAnalysis() {
    for (const TSweepVariable& v : SweepVariables) Parser.AddVariable(v.Name);
    Parser.AddVariable("dll");
    Parser.AddVariable("att_db");
    Parser.SetNumberOfFunctions(1);
    Guide.AddVariable("x");
    Guide.SetNumberOfFunctions(1);
}

bool TPowerSweepAnalysis::CompileAnalysis(const std::string& expression, TCompileError& error) {
    if (!CompileInto(Parser, expression, error)) return false;
    // Stored only after a successful compile, since ExpressionUses decides from this text which
    // variables Evaluate fills.
    Expression = Lower(expression);
    return true;
}

bool TPowerSweepAnalysis::CompileGuide(const std::string& expression, TCompileError& error) {
    return CompileInto(Guide, expression, error);
}

bool TPowerSweepAnalysis::ExpressionUses(const std::string& variable) const {
    // This is a plain substring search, so a name inside a longer word counts as well. Such a hit
    // makes Evaluate fill one variable more than the expression needs.
    return Expression.find(Lower(variable)) != std::string::npos;
}

// Values outlives the call: a variable the expression does not name keeps what an earlier call
// left there. Averaging with removePhase rotates the sweep's data spaces, but only those among
// blocks 0 to 3 that the expression names.
TComplex TPowerSweepAnalysis::Evaluate(double actualAttenuation, bool removePhase,
                                       const std::optional<TComplex>& dllValue) {
    for (size_t i = 0; i < std::size(SweepVariables); ++i)
        if (ExpressionUses(SweepVariables[i].Name)) Values[i] = AverageBlock(SweepVariables[i].Block, removePhase);
    // An expression that names dll while no value is given is calculated with 0.
    if (ExpressionUses("dll")) Values[DllVariable] = dllValue.value_or(TComplex{0, 0});
    if (ExpressionUses("att_db")) Values[AttenuationVariable] = {actualAttenuation, 0};
    TComplex result{0, 0};
    Parser.Evaluate(0, Values, result);
    return result;
}

// Both failures, no compiled guide and a fault during evaluation, come back as NaN instead of an
// exception, so callers must test the result or a sum made from it.
double TPowerSweepAnalysis::GuideAt(double x) {
    if (!Guide.IsCompiled(0)) return std::nan("");
    GuideArgs[0] = {x, 0};
    TComplex y{0, 0};
    try {
        Guide.Evaluate(0, GuideArgs, y);
    } catch (const EParserError&) {
        return std::nan("");
    }
    return y.Re;
}

// ---- Files -----------------------------------------------------------------------------------

TMeasurementFileKind MeasurementFileKind(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    const size_t slash = fileName.rfind('/');
    // A dot before the last slash belongs to a directory: "run.v2/data" has no extension and gives
    // None.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return TMeasurementFileKind::None;
    const std::string ext = fileName.substr(dot);
    if (ext == ".dat") return TMeasurementFileKind::Dat;
    if (ext == ".txt") return TMeasurementFileKind::Txt;
    if (ext == ".csv") return TMeasurementFileKind::Csv;
    return TMeasurementFileKind::None;
}

std::string FormatMeasurementFile(TMeasurementFileKind kind, const TLevelAy& levels, int32_t lastResult,
                                  double refLevel, bool relativeDisplay) {
    std::string text;
    // The sum is formed in 64 bits so that the largest lastResult cannot overflow. A lastResult of
    // -1 gives 0 entries, and one beyond the table is cut to its size.
    const size_t results = size_t(std::clamp<int64_t>(int64_t(lastResult) + 1, 0, int64_t(levels.size())));
    switch (kind) {
        case TMeasurementFileKind::Dat:
            // The header holds four numbers: reference level, a 0 that ParseMeasurementFile reads
            // and ignores, entry count and last result index. All entries follow, including those
            // without a result, to agree with the count.
            text = RealToStr23(refLevel) + " 0 " + IntToStr(int64_t(levels.size())) + " " + IntToStr(lastResult) + LineEnd;
            for (const TLevelEntry& e : levels) text += WideLine(e);
            break;
        case TMeasurementFileKind::Txt:
            if (!relativeDisplay) text = "/* 0dB level = " + FloatToStr(refLevel) + " dBm" + LineEnd;
            for (size_t i = 0; i < results; ++i) text += WideLine(levels[i]);
            break;
        case TMeasurementFileKind::Csv:
            if (!relativeDisplay) text = "0dB level = ; " + ToLocaleDecimal(FloatToStr(refLevel)) + " ; dBm" + LineEnd;
            for (size_t i = 0; i < results; ++i) {
                // Numbers take the locale's decimal separator here, while the other two kinds are
                // written without that conversion.
                const TLevelEntry& e = levels[i];
                text += ToLocaleDecimal(FloatToStr(e.Actual)) + ";" + ToLocaleDecimal(FloatToStr(e.Re)) + ";" +
                        ToLocaleDecimal(FloatToStr(e.Im)) + LineEnd;
            }
            break;
        case TMeasurementFileKind::None: break;
    }
    return text;
}

std::string FormatMemoryFile(const TLevelAy& memory, double refLevel, double offset) {
    const int64_t count = int64_t(memory.size());
    // Same four-number header as the ".dat" file, but with the offset in second place. An empty
    // memory writes count 0 and last index -1.
    std::string text =
        RealToStr23(refLevel) + " " + RealToStr23(offset) + " " + IntToStr(count) + " " + IntToStr(count - 1) + LineEnd;
    for (const TLevelEntry& e : memory) text += WideLine(e);
    return text;
}

bool ParseMemoryFile(const std::string& bytes, TLevelAy& memory, float& refLevel, float& offset) {
    TTokens t(bytes);
    double ref, off;
    int32_t count, last;
    if (!t.Float(ref) || !t.Float(off) || !t.Int(count) || !t.Int(last)) return false;
    // The count is checked before it sizes the table, so a damaged header cannot ask for a
    // negative or huge allocation. The last index has to be present, but its value is not used.
    if (count < 0 || count > MaxFileLevels) return false;
    // The memory keeps both as singles: a number beyond their range is no level.
    constexpr double singleMax = std::numeric_limits<float>::max();
    if (std::fabs(ref) > singleMax || std::fabs(off) > singleMax) return false;
    // Everything is read into a local table first; the caller's memory, reference level and offset
    // change only after the last number has been accepted.
    TLevelAy read(static_cast<size_t>(count));
    for (TLevelEntry& e : read)
        if (!t.Float(e.Actual) || !t.Float(e.Re) || !t.Float(e.Im)) return false;
    memory = std::move(read);
    refLevel = float(ref);
    offset = float(off);
    return true;
}

bool ParseMeasurementFile(const std::string& bytes, TLevelAy& levels, double& refLevel, int32_t& lastResult) {
    TTokens t(bytes);
    double ref, unused;
    int32_t count, last;
    if (!t.Float(ref) || !t.Float(unused) || !t.Int(count) || !t.Int(last)) return false;
    // A last index of -1 means no results yet; it must stay below the count because it bounds the
    // writes into the table.
    if (count < 0 || count > MaxFileLevels || last < -1 || last >= count) return false;
    // Starting from a copy of the current table keeps Target and Code of the entries that remain.
    // With count 15 and last index 3, four triples are read, and entries 4 to 14 keep their old
    // values or, where new, the defaults.
    TLevelAy read = levels;
    read.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i <= last; ++i) {
        TLevelEntry& e = read[size_t(i)];
        if (!t.Float(e.Actual) || !t.Float(e.Re) || !t.Float(e.Im)) return false;
    }
    levels = std::move(read);
    refLevel = ref;
    lastResult = last;
    return true;
}

// ---- Plot ------------------------------------------------------------------------------------

double XValue(const TLevelEntry& e, bool relativeDisplay, double refLevel) {
    return relativeDisplay ? e.Actual : refLevel - e.Actual;
}

namespace {

// Skips infinities and NaN, so one unusable result does not spoil the whole axis.
void Extend(double v, double& lo, double& hi) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

void Pad(double& lo, double& hi) {
    double d = hi - lo;
    // A single point or a constant series has no width; taking 1 gives it a range of 0.05 to
    // either side instead of an empty axis. A range of 0 to 50 becomes -2.5 to 52.5.
    if (d == 0) d = 1;
    lo -= 0.05 * d;
    hi += 0.05 * d;
}

}  // namespace

namespace {

// The start of the ranges: the defaults, or the first point there is (the first shown or hidden
// memory's while at most one level has a result, else the level table's).
TPlotRanges InitRanges(const TLevelAy& levels, int32_t lastResult, double refLevel, const std::array<TLevelAy, 4>& mems,
                       const std::array<float, 4>& memRefLevels, bool relativeDisplay) {
    TPlotRanges r;
    const TLevelEntry* first = nullptr;
    double ref = refLevel;
    if (lastResult <= 0) {
        for (size_t m = 0; m < 4 && !first; ++m)
            if (!mems[m].empty()) {
                first = &mems[m][0];
                ref = memRefLevels[m];
            }
    } else if (!levels.empty()) {
        first = &levels[0];
    }
    // Collapsing the ranges onto a real point keeps the defaults, such as x from 0 to 50, from
    // being included when the data lie elsewhere.
    if (first) {
        r.XMin = r.XMax = XValue(*first, relativeDisplay, ref);
        r.ReMin = r.ReMax = first->Re;
        r.ImMin = r.ImMax = first->Im;
    }
    return r;
}

// The limit is 64 bits wide so that a memory's size can be passed as lastResult, which lets all of
// its entries count.
void ExtendRanges(TPlotRanges& r, const TLevelAy& series, int64_t lastResult, double refLevel, bool relativeDisplay) {
    for (size_t i = 0; i < series.size(); ++i) {
        Extend(XValue(series[i], relativeDisplay, refLevel), r.XMin, r.XMax);
        if (int64_t(i) > lastResult) continue;
        Extend(series[i].Re, r.ReMin, r.ReMax);
        Extend(series[i].Im, r.ImMin, r.ImMax);
    }
}

void PadRanges(TPlotRanges& r) {
    Pad(r.XMin, r.XMax);
    Pad(r.ReMin, r.ReMax);
    Pad(r.ImMin, r.ImMax);
}

}  // namespace

TPlotRanges ComputePlotRanges(const TLevelAy& levels, int32_t lastResult, double refLevel,
                              const std::array<TLevelAy, 4>& mems, const std::array<float, 4>& memRefLevels,
                              const std::array<bool, 4>& shown, bool relativeDisplay,
                              const std::optional<std::pair<double, double>>& fixedX) {
    TPlotRanges r = InitRanges(levels, lastResult, refLevel, mems, memRefLevels, relativeDisplay);
    ExtendRanges(r, levels, lastResult, refLevel, relativeDisplay);
    for (size_t m = 0; m < 4; ++m)
        if (shown[m]) ExtendRanges(r, mems[m], int64_t(mems[m].size()), memRefLevels[m], relativeDisplay);
    PadRanges(r);
    // Applied after the padding, so the caller's limits are used exactly and not widened.
    if (fixedX) {
        r.XMin = fixedX->first;
        r.XMax = fixedX->second;
    }
    return r;
}

std::optional<double> MemoryOffsetToGuide(const TLevelAy& memory, double refLevel, bool relativeDisplay, double x1,
                                          double x2, TPowerSweepAnalysis& analysis) {
    // With no memory points or no guide the answer is an offset of 0, unlike the empty result
    // below, which leaves the present offset alone.
    if (memory.empty() || !analysis.GuideCompiled()) return 0.0;
    double sum = 0;
    int32_t count = 0;
    for (const TLevelEntry& e : memory) {
        const double x = XValue(e, relativeDisplay, refLevel);
        if (x < x1 || x > x2) continue;
        sum += e.Re - analysis.GuideAt(x);
        ++count;
    }
    // No point in view: nothing to match, the offset stays as it is.
    if (count == 0 || !std::isfinite(sum)) return std::nullopt;
    // The negated mean of Re minus guide. Points at 3 and 5 over a guide at 2 sum to 4, so the
    // offset is -2. One NaN from GuideAt makes the sum NaN, which the check above catches.
    return -sum / count;
}

TGuideFit FitGuideLine(const TLevelAy& levels, int32_t lastResult, double refLevel, bool relativeDisplay, double x1,
                       double x2, bool fixedSlope) {
    // Ok starts as false, so the early returns only have to set the status text.
    TGuideFit fit;
    TFloatArray xs, ys;
    for (int64_t i = 0; i <= lastResult && i < int64_t(levels.size()); ++i) {
        const double x = XValue(levels[size_t(i)], relativeDisplay, refLevel);
        if (x < x1 || x > x2) continue;
        xs.push_back(x);
        ys.push_back(levels[size_t(i)].Re);
    }
    if (xs.size() < 2) {
        fit.Status = "Cannot fit to less than 2 points!";
        return fit;
    }
    // These slopes matter for the fixed-slope fit: a result that follows the level dB for dB falls
    // by 1 per dB of attenuation and rises by 1 per dBm of level.
    double slope = relativeDisplay ? -1 : 1, offset = 0, error = 0;
    const bool ok = fixedSlope ? FitLineFixedSlope(xs, ys, slope, offset, error)
                               : FitStraightLine(xs, ys, slope, offset, error);
    if (!ok || !std::isfinite(slope) || !std::isfinite(offset)) {
        fit.Status = "Error while fitting, aborted.";
        return fit;
    }
    // Cut to 12 digits before the text is built, so the expression and the status line show the
    // same numbers without rounding noise.
    slope = TruncToSignificant(12, slope);
    offset = TruncToSignificant(12, offset);
    error = error < 1e-6 ? 0 : TruncToSignificant(2, error);
    // A negative slope is written as a minus sign and its magnitude, which avoids "+-": offset 3
    // and slope -1 give "3-1*x".
    fit.Expression = FloatToStr(offset) + (slope >= 0 ? "+" + FloatToStr(slope) : "-" + FloatToStr(-slope)) + "*x";
    fit.Status = "Fit(x) = " + fit.Expression + "  |  max. y-error = +/-" + FloatToStr(error);
    fit.Ok = true;
    return fit;
}

}  // namespace quib
