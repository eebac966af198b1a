// tools/ModelFit.cpp
#include "tools/ModelFit.h"

#include "calibration/CalKitModel.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "scripting/parser/ComplexParser.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tools/Simplex.h"

#include <cmath>
#include <exception>
#include <memory>
#include <numbers>
#include <string_view>

namespace quib {

namespace {

// Where a variable's value at a sweep point comes from.
enum class TLoad : uint8_t { None, Frequency, Omega, Laplace, Block, Open, Short, Load, ThruT, ThruR };

// Block is a data space index and counts only for TLoad::Block. The position of an entry in its
// list is also the variable's number in the parser and its index in TEvaluator::Args, so inserting
// an entry shifts all later ones.
struct TVar {
    std::string_view Name;
    TLoad Kind = TLoad::None;
    int16_t Block = 0;
};

// The names all three evaluators share, in their order.
constexpr TVar CommonVars[] = {
    {"f", TLoad::Frequency},      {"w", TLoad::Omega},          {"S21", TLoad::Block, 0},
    {"S11", TLoad::Block, 1},     {"S12", TLoad::Block, 2},     {"S22", TLoad::Block, 3},
    {"Mem1", TLoad::Block, 4},    {"Mem2", TLoad::Block, 5},    {"Mem3", TLoad::Block, 6},
    {"Mem4", TLoad::Block, 7},    {"cus1", TLoad::Block, 33},   {"cus2", TLoad::Block, 34},
    {"cus3", TLoad::Block, 35},   {"cus4", TLoad::Block, 36},   {"cus5", TLoad::Block, 37},
    {"cus6", TLoad::Block, 38},   {"s_open", TLoad::Open},      {"s_short", TLoad::Short},
    {"s_load", TLoad::Load},      {"Mem5", TLoad::Block, 82},   {"Mem6", TLoad::Block, 83},
    {"Mem7", TLoad::Block, 84},   {"Mem8", TLoad::Block, 85},   {"Mem9", TLoad::Block, 86},
    {"Mem10", TLoad::Block, 87},
};
// One GetThruModel call delivers both: s_thru takes its first result and s_thrumatch its second.
constexpr TVar ThruVars[] = {{"s_thru", TLoad::ThruT}, {"s_thrumatch", TLoad::ThruR}};

// The names plot1 to plot10 read data spaces 23 to 32. TVar keeps only a view of a name, so the
// names must be literals or other text that outlives the list.
void AddPlots(std::vector<TVar>& v) {
    static const char* const names[10] = {"plot1", "plot2", "plot3", "plot4", "plot5",
                                          "plot6", "plot7", "plot8", "plot9", "plot10"};
    for (int16_t k = 0; k < 10; ++k) v.push_back({names[k], TLoad::Block, int16_t(23 + k)});
}

// The model's evaluator: sub1..sub20, x1..x10, the common names, Spline, the thru, the plots, s.
const std::vector<TVar>& FitVars() {
    static const std::vector<TVar> vars = [] {
        // Static because the entries hold views into these strings; the array is filled completely
        // before the first view is taken and must not change afterwards. Indices 0 to 19 are sub1
        // to sub20 and 20 to 29 are x1 to x10, positions on which Plan, ModelPoint and SetFitX
        // rely.
        static std::array<std::string, 30> names;
        std::vector<TVar> v;
        for (int k = 0; k < 20; ++k) names[size_t(k)] = Format("sub%d", {k + 1});
        for (int k = 0; k < 10; ++k) names[size_t(20 + k)] = Format("x%d", {k + 1});
        // TLoad::None keeps these out of the per-point loads: the evaluation itself stores the sub
        // results in Args, and SetFitX stores the x values.
        for (const std::string& n : names) v.push_back({n, TLoad::None});
        v.insert(v.end(), std::begin(CommonVars), std::end(CommonVars));
        v.push_back({"Spline", TLoad::Block, FitSplineBlock});
        v.insert(v.end(), std::begin(ThruVars), std::end(ThruVars));
        AddPlots(v);
        v.push_back({"s", TLoad::Laplace});
        return v;
    }();
    return vars;
}

// Leaves out the sub-expressions, the x values, the spline and s. The indices therefore differ
// from those of FitVars: f is variable 0 here and 30 there.
const std::vector<TVar>& TargetVars() {
    static const std::vector<TVar> vars = [] {
        std::vector<TVar> v(std::begin(CommonVars), std::end(CommonVars));
        v.insert(v.end(), std::begin(ThruVars), std::end(ThruVars));
        AddPlots(v);
        return v;
    }();
    return vars;
}

// Unlike the target's list this one can read results of the fit: opt is the model space
// FitModelBlock, so it shows whatever the last model evaluation left there.
const std::vector<TVar>& DistanceVars() {
    static const std::vector<TVar> vars = [] {
        std::vector<TVar> v(std::begin(CommonVars), std::end(CommonVars));
        v.insert(v.end(), std::begin(ThruVars), std::end(ThruVars));
        v.push_back({"spline", TLoad::Block, FitSplineBlock});
        AddPlots(v);
        v.push_back({"opt", TLoad::Block, FitModelBlock});
        return v;
    }();
    return vars;
}

// A variable's source, resolved once by Plan, so that LoadPoint walks only the variables the
// compiled expressions use.
struct TPointLoad {
    int32_t Arg;
    TLoad Kind;
    int16_t Block;
};

// One evaluator with its argument vector and the loads its compiled slots need per point.
struct TEvaluator {
    std::unique_ptr<TComplexParser> Parser;
    TComplexArray Args;
    // A function pointer, so the list is built on the first Create and not while the global
    // evaluators below are being initialised.
    const std::vector<TVar>* (*Vars)() = nullptr;
    int32_t Slots = 1;
    std::vector<TPointLoad> Loads;
    // Cleared by whatever may change the variables in use (compiling, a new fit alias, creating or
    // freeing the parser); Plan then rebuilds Loads.
    bool PlanValid = false;
};

const std::vector<TVar>* FitVarsPtr() { return &FitVars(); }
const std::vector<TVar>* TargetVarsPtr() { return &TargetVars(); }
const std::vector<TVar>* DistanceVarsPtr() { return &DistanceVars(); }

// Slot 0 is the model itself and slots 1 to 20 are the sub-expressions, hence 21 slots.
TEvaluator FitParser{nullptr, {}, &FitVarsPtr, 21, {}, false};
TEvaluator SplineTargetParser{nullptr, {}, &TargetVarsPtr, 1, {}, false};
TEvaluator DistanceParser{nullptr, {}, &DistanceVarsPtr, 1, {}, false};

std::array<std::string, 30> Aliases;
bool AliasesTaken = false;  // Aliases hold the window's (or the settings') aliases

// Per slot of the model: a slot that reads no variable has one value at every point of a pass
// (nothing it reads changes during the pass), so a pass evaluates it once and fills its data
// space in one stream, instead of once per point. Only a constant slot that a higher-numbered
// slot reads stays in the per-point order, so that the higher one sees it as it would.
std::array<bool, 21> SlotConstant{};
std::array<bool, 21> ReadByHigher{};
std::array<bool, 21> ConstantFailed{};
std::array<TComplex, 21> ConstantValue{};
std::vector<int> PointSlots;        // the sub-expressions evaluated at each point, highest first
std::vector<int> StreamedSlots;     // the constant sub-expressions filled after the points
std::vector<int8_t> FailedSlot;     // per point: the slot that failed, -1 none
// Within one minimisation a constant's space, once written at every point, holds that value:
// writing it again at every evaluation would change nothing.
bool InRun = false;
// True when the last fill of the slot's space reached every point; StreamedValue holds the value
// of that fill. Both must agree before a fill may be skipped.
std::array<bool, 21> StreamedFull{};
std::array<TComplex, 21> StreamedValue{};

void Create(TEvaluator& e) {
    // An existing parser keeps its compiled slots and its Args, including the x values, so calling
    // again changes nothing.
    if (e.Parser) return;
    e.Parser = std::make_unique<TComplexParser>();
    for (const TVar& v : *e.Vars()) e.Parser->AddVariable(v.Name);
    e.Parser->SetNumberOfFunctions(e.Slots);
    e.Args.assign(e.Vars()->size(), TComplex{});
    e.PlanValid = false;
}

// Has to run before LoadPoint whenever PlanValid is false, since Loads would otherwise describe
// earlier expressions. For the model it also sorts the sub-expressions into those evaluated per
// point and those streamed.
void Plan(TEvaluator& e) {
    if (e.PlanValid || !e.Parser) return;
    std::vector<int> slots, used;
    for (int k = 0; k < e.Slots; ++k)
        if (e.Parser->IsCompiled(k)) slots.push_back(k);
    e.Parser->GetUsedVariables(slots, used);
    e.Loads.clear();
    const std::vector<TVar>& vars = *e.Vars();
    for (int v : used)
        if (v >= 0 && size_t(v) < vars.size() && vars[size_t(v)].Kind != TLoad::None)
            e.Loads.push_back({v, vars[size_t(v)].Kind, vars[size_t(v)].Block});
    if (&e == &FitParser) {
        // If slot 5 reads sub3, v is 2 and 2 < 4, so ReadByHigher[3] is set. If it reads sub7, v
        // is 6 and nothing is set, because sub7 has already been evaluated at that point.
        ReadByHigher = {};
        for (int k = 0; k < 21; ++k) {
            e.Parser->GetUsedVariables(k, used);
            // A slot without compiled code counts as constant too. One that reads an x value does
            // not, although x stays the same throughout a pass, because its list of used variables
            // is not empty.
            SlotConstant[size_t(k)] = !e.Parser->IsCompiled(k) || used.empty();
            // Variable j - 1 is sub j: slot k reads the lower-numbered subs of the evaluation before.
            for (int v : used)
                if (v >= 0 && v < k - 1) ReadByHigher[size_t(v + 1)] = true;
        }
        PointSlots.clear();
        StreamedSlots.clear();
        // Counting down puts the slots in evaluation order, highest first, so a sub-expression
        // sees the fresh results of those with higher numbers.
        for (int k = FitSubCount; k >= 1; --k)
            (SlotConstant[size_t(k)] && !ReadByHigher[size_t(k)] ? StreamedSlots : PointSlots).push_back(k);
    }
    e.PlanValid = true;
}

// The number of sweep points the data spaces and the frequency grid both hold; 0 when they do
// not match the point count.
size_t PointCount() {
    const int32_t n = Sweep.NumPoints;
    if (n < 1) return 0;
    const size_t points = size_t(n);
    // The data spaces lie one after another, each with one value per point, so 201 points need at
    // least 99 * 201 = 19899 values.
    if (Sweep.DataSpaces.size() < 99 * points || Sweep.Frequencies.size() < points) return 0;
    return points;
}

// With 201 points, point 5 of block 2 is element 2 * 201 + 5 = 407. There is no range check:
// points must come from PointCount and i must be below it.
TComplex& At(int32_t block, size_t i, size_t points) { return Sweep.DataSpaces[size_t(block) * points + i]; }

// Expects a valid plan and i below points. It overwrites only the arguments listed in Loads, so
// sub results and x values stay in Args from point to point.
void LoadPoint(TEvaluator& e, size_t i, size_t points) {
    const double f = Sweep.Frequencies[i];
    const double omega = 2 * std::numbers::pi * f;
    bool thruDone = false;
    TComplex thruT{}, thruR{};
    for (const TPointLoad& l : e.Loads) {
        TComplex& a = e.Args[size_t(l.Arg)];
        switch (l.Kind) {
            case TLoad::None: break;
            case TLoad::Frequency: a = {f, 0}; break;
            case TLoad::Omega: a = {omega, 0}; break;
            case TLoad::Laplace: a = {0, omega}; break;
            case TLoad::Block: a = At(l.Block, i, points); break;
            case TLoad::Open: GetOpenModel(int32_t(i), a); break;
            case TLoad::Short: GetShortModel(int32_t(i), a); break;
            case TLoad::Load: GetLoadModel(int32_t(i), a); break;
            case TLoad::ThruT:
            case TLoad::ThruR:
                // The first thru variable of the point makes the call, and a second one takes its
                // share from the kept results.
                if (!thruDone) {
                    GetThruModel(thruT, thruR, int32_t(i));
                    thruDone = true;
                }
                a = l.Kind == TLoad::ThruT ? thruT : thruR;
                break;
        }
    }
}

// Turns a parser exception into false, so one failing point does not end the whole pass. The
// callers put their own marker into the value.
bool EvaluateSlot(TEvaluator& e, int slot, TComplex& value) {
    try {
        e.Parser->Evaluate(slot, e.Args, value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Evaluates the constant slots of the model once for the pass that follows; False when one of
// them fails (the pass then takes every slot point by point).
bool EvaluateConstants() {
    // Goes on after a failure, because ModelPoint later looks up ConstantFailed for each constant
    // slot it reaches.
    bool ok = true;
    for (int k = 0; k <= FitSubCount; ++k)
        if (SlotConstant[size_t(k)]) {
            ConstantFailed[size_t(k)] = !EvaluateSlot(FitParser, k, ConstantValue[size_t(k)]);
            ok = ok && !ConstantFailed[size_t(k)];
        }
    return ok;
}

// The model at every point into the data spaces and Dest, as ModelPoint does it point by point,
// with the constant sub-expressions streamed into their spaces afterwards: a point that failed
// at slot j has the ones above j written and the ones below not.
void ModelPass(size_t points, int32_t dest) {
    FailedSlot.assign(points, -1);
    // Once is enough, as nothing in the pass overwrites these arguments. Lower slots and the model
    // read sub results from Args and not from the data spaces, which is why those spaces can be
    // filled after the points.
    for (int k : StreamedSlots) FitParser.Args[size_t(k - 1)] = ConstantValue[size_t(k)];
    TComplex value{};
    for (size_t i = 0; i < points; ++i) {
        LoadPoint(FitParser, i, points);
        bool ok = true;
        for (int k : PointSlots) {
            TComplex v{};
            if (SlotConstant[size_t(k)]) v = ConstantValue[size_t(k)];
            else ok = EvaluateSlot(FitParser, k, v);
            if (!ok) {
                // The slots run from high to low, so this number also tells that the lower ones
                // were not reached at this point.
                FailedSlot[i] = int8_t(k);
                break;
            }
            FitParser.Args[size_t(k - 1)] = v;
            At(FitModelBlock + k, i, points) = v;
        }
        if (ok) {
            if (SlotConstant[0]) value = ConstantValue[0];
            else ok = EvaluateSlot(FitParser, 0, value);
            if (ok) At(FitModelBlock, i, points) = value;
            else FailedSlot[i] = 0;
        }
        // The marker's square overflows to infinity, so a failed point inside the summed range
        // makes ComputeFigureOfMerit return 1e100. Only the real part is replaced.
        if (!ok) value.Re = 1e300;
        // The destination is written for failed points too, whereas a failed slot leaves its own
        // space as it was, unless that space is the destination.
        At(dest, i, points) = value;
    }
    for (int k : StreamedSlots) {
        const TComplex v = ConstantValue[size_t(k)];
        TComplex& last = StreamedValue[size_t(k)];
        // Skips the fill only within a minimisation, after a complete fill and with an equal
        // value. A NaN is unequal to itself and is therefore written again each time.
        if (InRun && StreamedFull[size_t(k)] && last.Re == v.Re && last.Im == v.Im) continue;
        TComplex* block = &At(FitModelBlock + k, 0, points);
        bool full = true;
        for (size_t i = 0; i < points; ++i) {
            // A point without failure holds -1 and passes for each k. One that failed at slot 5
            // gets the constant of sub8, which comes before 5 in the order, but not that of sub3.
            if (FailedSlot[i] < k) block[i] = v;
            else full = false;
        }
        StreamedFull[size_t(k)] = full;
        last = v;
    }
}

// One point of the model into the data spaces; Cached uses the constants of EvaluateConstants.
bool ModelPoint(size_t i, size_t points, TComplex& value, bool cached) {
    LoadPoint(FitParser, i, points);
    // Goes from the highest sub-expression down to the model in slot 0. A slot that reads a
    // lower-numbered sub therefore gets the result left in Args by an earlier evaluation, usually
    // that of the previous point.
    for (int k = FitSubCount; k >= 0; --k) {
        TComplex v = k == 0 ? value : TComplex{};
        bool ok;
        if (cached && SlotConstant[size_t(k)]) {
            ok = !ConstantFailed[size_t(k)];
            v = ConstantValue[size_t(k)];
        } else {
            ok = EvaluateSlot(FitParser, k, v);
        }
        if (!ok) {
            // The spaces of slots already done hold their new values, those from the failing slot
            // down keep the old ones, and the imaginary part stays the caller's.
            value.Re = 1e300;
            return false;
        }
        // Stored before the next slot runs, since lower-numbered slots and the model may read it.
        if (k > 0) FitParser.Args[size_t(k - 1)] = v;
        At(FitModelBlock + k, i, points) = v;
        if (k == 0) value = v;
    }
    return true;
}

bool CompileInto(TEvaluator& e, int slot, const std::string& text, int32_t& errorPos, std::string& message) {
    errorPos = 0;
    message.clear();
    if (!e.Parser) return false;
    // The text stays in Expression even if compiling fails; SplineTargetReady looks at it later.
    e.Parser->Expression = text;
    const bool ok = e.Parser->Compile(slot);
    // Cleared on failure as well, so the next evaluation asks the parser again which slots are
    // compiled and what they read.
    e.PlanValid = false;
    if (!ok) {
        errorPos = e.Parser->GetErrorPosition();
        e.Parser->GetErrorMessage(message);
    }
    return ok;
}

void EvaluateOneSlot(TEvaluator& e, int32_t i, TComplex& value) {
    const size_t points = PointCount();
    if (!e.Parser || i < 0 || size_t(i) >= points) {
        value.Re = 1e200;
        return;
    }
    Plan(e);
    LoadPoint(e, size_t(i), points);
    // This marker's square is beyond the range of a double, so ComputeRMSDistance ends up with a
    // sum that is not finite and returns 1e30.
    if (!EvaluateSlot(e, 0, value)) value.Re = 1e200;
}

}  // namespace

// Targets 1 to 14 and 15 to 28 name the same spaces; the second group is compared by magnitude.
// The first eight are spaces 0 to 7 and the rest start at 33: t = 9 gives u = 8 and space 33, and
// so does t = 23. A result of -1, as for 0, means there is no target to compare with.
int32_t FitTargetBlock(int32_t t) {
    int32_t u;
    if (t >= 1 && t <= 14) u = t - 1;
    else if (t >= 15 && t <= 28) u = t - 15;
    else return -1;
    return u > 7 ? u + 25 : u;
}

// For an unknown destination the -1 makes ComputeFigureOfMerit return 0 without evaluating the
// model.
int32_t FitDestinationBlock(int32_t d) {
    switch (d) {
        case 0: return 17;
        case 1: return 14;
        case 2: return FitModelBlock;
        default: return -1;
    }
}

// Maps the index in the alias table to the parser's variable: 0 gives "Sub1", 19 "Sub20", 20 "x1"
// and 29 "x10". Other indices give an empty name.
std::string FitAliasName(int32_t k) {
    if (k >= 0 && k < 20) return Format("Sub%d", {k + 1});
    if (k >= 20 && k < 30) return Format("x%d", {k - 19});
    return {};
}

// Blank text is accepted and stands for no alias. Otherwise the first character must be a letter,
// and a blank is refused wherever it stands: "my_x1" passes, "1x" and "a b" do not.
bool IsValidAlias(const std::string& s) {
    if (RemoveBlanks(s).empty()) return true;
    const std::string u = UpperCaseAscii(s);
    if (u[0] < 'A' || u[0] > 'Z') return false;
    for (char c : u)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

void CreateFitParsers() {
    // The settings are copied only if no alias has been remembered since the last FreeFitParsers,
    // so aliases given before the parsers exist are not overwritten.
    if (!AliasesTaken) {
        for (int k = 0; k < 20; ++k) Aliases[size_t(k)] = Tools.OptimizerSubAliases[size_t(k)];
        for (int k = 0; k < 10; ++k) Aliases[size_t(20 + k)] = Tools.OptAlias[size_t(k)];
        AliasesTaken = true;
    }
    // Has to be noted before Create fills the pointer. Only a fresh parser is given the whole
    // alias table; an existing one gets its changes through SetFitAlias.
    const bool newModel = !FitParser.Parser;
    Create(FitParser);
    Create(SplineTargetParser);
    Create(DistanceParser);
    if (newModel)
        for (int k = 0; k < FitAliasCount; ++k)
            if (IsValidAlias(Aliases[size_t(k)])) FitParser.Parser->SetAlias(FitAliasName(k), RemoveBlanks(Aliases[size_t(k)]));
}

bool FitParsersExist() { return FitParser.Parser && SplineTargetParser.Parser && DistanceParser.Parser; }

void FreeFitParsers() {
    for (TEvaluator* e : {&FitParser, &SplineTargetParser, &DistanceParser}) {
        e->Parser.reset();
        e->Args.clear();
        e->Loads.clear();
        e->PlanValid = false;
    }
    Aliases = {};
    // Lets the next CreateFitParsers take the aliases from the settings again. The x values are
    // gone with Args, so FitX returns 0 until then.
    AliasesTaken = false;
}

int32_t SetFitAlias(int32_t k, const std::string& alias) {
    if (k < 0 || k >= FitAliasCount) return -100;
    // Comes before the parser check, so an alias given without a parser is kept for
    // CreateFitParsers even though this call returns -100.
    RememberFitAlias(k, alias);
    if (!FitParser.Parser) return -100;
    FitParser.PlanValid = false;
    return FitParser.Parser->SetAlias(FitAliasName(k), RemoveBlanks(alias));
}

const std::array<std::string, 30>& FitAliases() { return Aliases; }

void RememberFitAlias(int32_t k, const std::string& alias) {
    if (k < 0 || k >= FitAliasCount) return;
    Aliases[size_t(k)] = alias;
    AliasesTaken = true;
}

bool CompileFitSlot(int32_t slot, const std::string& text, int32_t& errorPos, std::string& message) {
    if (slot < 0 || slot > FitSubCount) return false;
    return CompileInto(FitParser, slot, text, errorPos, message);
}

bool CompileSplineTarget(const std::string& text, int32_t& errorPos, std::string& message) {
    return CompileInto(SplineTargetParser, 0, text, errorPos, message);
}

bool CompileDistanceExpression(const std::string& text, int32_t& errorPos, std::string& message) {
    return CompileInto(DistanceParser, 0, text, errorPos, message);
}

bool SplineTargetReady() {
    // The parser keeps the last text given to it, so a blank one counts as not ready even if slot
    // 0 is compiled.
    return SplineTargetParser.Parser && SplineTargetParser.Parser->IsCompiled(0) && !RemoveBlanks(SplineTargetParser.Parser->Expression).empty();
}

void SetFitX(int32_t n, double value) {
    // x1 is argument 20 and x10 argument 29. Args is empty before the parsers are created, and the
    // value is then dropped.
    if (n < 1 || n > FitXCount || FitParser.Args.size() < size_t(20 + n)) return;
    FitParser.Args[size_t(19 + n)] = {value, 0};
}

double FitX(int32_t n) {
    if (n < 1 || n > FitXCount || FitParser.Args.size() < size_t(20 + n)) return 0;
    return FitParser.Args[size_t(19 + n)].Re;
}

bool EvaluateModelAt(int32_t i, TComplex& value) {
    const size_t points = PointCount();
    if (!FitParser.Parser || i < 0 || size_t(i) >= points) {
        value.Re = 1e300;
        return false;
    }
    Plan(FitParser);
    // Evaluates constant slots afresh, because ConstantValue may date from a pass with other
    // expressions.
    return ModelPoint(size_t(i), points, value, false);
}

double ComputeFigureOfMerit(const TFloatArray& values, const TFitSetup& setup) {
    // Rows tells which x each fitted value belongs to: with Rows {2, 5}, values[0] goes to x2 and
    // values[1] to x5. The x values not listed keep what they had.
    for (size_t m = 0; m < values.size() && m < setup.Rows.size(); ++m) SetFitX(setup.Rows[m], values[m]);
    const int32_t dest = FitDestinationBlock(setup.Destination);
    if (dest < 0) return 0;
    if (!FitParser.Parser) return 1e100;
    const size_t points = PointCount();
    Plan(FitParser);
    if (EvaluateConstants()) {
        ModelPass(points, dest);
    } else {
        TComplex value{};
        for (size_t i = 0; i < points; ++i) {
            // With a failed constant no point can get past that slot, but the sub-expressions
            // evaluated before it still reach their spaces.
            ModelPoint(i, points, value, true);
            At(dest, i, points) = value;
        }
    }

    const int32_t target = FitTargetBlock(setup.Target);
    const bool magnitude = setup.Target >= 15;
    double sum = 0;
    for (size_t i = 0; i < points; ++i) {
        const double f = Sweep.Frequencies[i];
        // The restriction affects only the sum, as the model has already been evaluated at all
        // points. Both limits belong to the range.
        if (setup.Restrict && (f < setup.F1 || f > setup.F2)) continue;
        const TComplex& m = At(dest, i, points);
        if (target < 0) {
            // Without a target the model is compared with zero, so the fit minimises the
            // expression itself.
            sum += m.Re * m.Re + m.Im * m.Im;
        } else {
            const TComplex& t = At(target, i, points);
            if (magnitude) {
                // Only the model's real part counts here. With m = 3 + 4j and t = 3 + 4j the
                // difference is 3 - 5 = -2, which adds 4 to the sum.
                const double d = m.Re - std::hypot(t.Re, t.Im);
                sum += d * d;
            } else {
                const double dr = m.Re - t.Re, di = m.Im - t.Im;
                sum += dr * dr + di * di;
            }
        }
    }
    // A finite large number keeps trials comparable, which a NaN would not: every ordering test
    // with it is false.
    if (!std::isfinite(sum)) sum = 1e100;
    ProcessFitMessages();
    return sum;
}

void EvaluateSplineTargetAt(int32_t i, TComplex& value) { EvaluateOneSlot(SplineTargetParser, i, value); }

void EvaluateDistanceAt(int32_t i, TComplex& value) { EvaluateOneSlot(DistanceParser, i, value); }

double ComputeRMSDistance(const std::string& expression) {
    CreateFitParsers();
    int32_t pos;
    std::string message;
    if (!CompileDistanceExpression(expression, pos, message)) return 1e30;
    const size_t points = PointCount();
    double sum = 0;
    int64_t count = 0;
    TComplex value{};
    for (size_t i = 0; i < points; ++i) {
        const double f = Sweep.Frequencies[i];
        // The distance has its own frequency limits in the settings, separate from those of the
        // fit.
        if (Tools.OptDRestrictF && (f < Tools.OptDF1 || f > Tools.OptDF2)) continue;
        EvaluateDistanceAt(int32_t(i), value);
        sum += value.Re * value.Re + value.Im * value.Im;
        ++count;
    }
    if (!std::isfinite(sum)) return 1e30;
    // Divides by the points actually summed. Distances of 3 and 4 give 25 / 2 = 12.5 and a result
    // of about 3.54; with no point in the range the result is 0.
    if (count > 0) sum /= double(count);
    return std::sqrt(sum);
}

double RunModelFit(TFloatArray& x, const TFloatArray& delta, const TFitSetup& setup) {
    // Each trial leaves its x values in FitParser.Args, so after the run these are the values of
    // the last trial, which need not be the best one.
    const TSimplexCost cost = [&setup](const TFloatArray& v) {
        const double merit = ComputeFigureOfMerit(v, setup);
        FitRun.FigureOfMerit = merit;
        if (Tools.OptRT) FitRun.RealtimePending = true;
        ++FitRun.CallCounter;
        return merit;
    };
    InRun = true;
    // The data spaces may have changed since an earlier run, so the first evaluation has to write
    // each constant space again.
    StreamedFull = {};
    const double merit = MinimizeSimplex(x, delta, 3000, 1e-12, 20, cost, 0);
    InRun = false;
    return merit;
}

void ProcessFitMessages() {
    if (FitHooks.ProcessMessages) FitHooks.ProcessMessages();
}

}  // namespace quib
