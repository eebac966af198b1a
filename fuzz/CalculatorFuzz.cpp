// Any bytes as calculator input, over a small sweep with data, markers and a time axis. First
// as one formula against a workspace with awkward values: a refusal must name a known error at
// a position inside the text, a compiled record must be well formed and list only variables of
// the workspace, and its evaluation may fail only with the calculator's own error. Then as a
// batch of statements (";" separates them) in a calculator session, which defines, redefines
// and deletes variables and evaluates expression variables through their dependencies.
#include "scripting/calc/CalcWorkspace.h"
#include "scripting/calc/CmplxDef.h"
#include "scripting/calc/VoComplexParser.h"
#include "state/DisplayState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/ProgramState.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace quib;

namespace {

void PrepareData() {
    test::ResetProgramState();
    Sweep.NumPoints = 3;
    Sweep.FStart = 1e6;
    Sweep.FStop = 3e6;
    Sweep.Frequencies = {1e6, 2e6, 3e6};
    Sweep.DataSpaces.assign(99 * 3, TComplex{0.5, -0.25});
    Sweep.DataSpaces[1] = {0, 0};
    Sweep.DataSpaces[2] = {-3, 1e-300};
    Display.TStart = 0;
    Display.TStop = 2e-9;
    Traces.MarkerEnabled[1] = true;
    Traces.MarkerFreq[1] = 1.5e6;
    Traces.MarkerData[2][1] = {7, 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareData();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::string> names{"x", "y", "pi", "z", "w"};
    const std::vector<TComplex> values{{0, 0}, {1e300, -1e300}, {-1, 0}, {inf, nan}, {1e-310, 2}};

    Expression e;
    CompileCalcExpression(text, names, e);
    if (e.Code.empty() || e.Code.back() != 0 || e.Code.size() > size_t(CalcMaxCode) + 1) std::abort();
    if (e.Numbers.size() > 256) std::abort();
    if (e.HasError) {
        if (e.ErrorCode < 1 || e.ErrorCode > 7) std::abort();
        if (e.ErrorPos < 0 || size_t(e.ErrorPos) > size) std::abort();
        if (CalcErrorMessage(e.ErrorCode, e.ErrorPos).rfind("Error on char ", 0) != 0) std::abort();
    } else {
        std::vector<int32_t> used;
        ListUsedVariables(e, names, used);
        for (int32_t i : used)
            if (i < 0 || size_t(i) >= names.size()) std::abort();
        try {
            TComplex r;
            EvalCalcExpression(e, values, r);
            FormatComplex(r);
        } catch (const ECalcError&) {
            // a refused evaluation is a result, not a finding
        }
    }

    TCalcSession session;
    Scripting.CalcWindowActive = true;
    session.EvaluateBatch(text);
    const TVariableControl& w = session.CalcWorkspace;
    const size_t n = w.Names.size();
    if (w.Values.size() != n || w.Modes.size() != n || w.ExprTexts.size() != n || w.EvalStates.size() != n) std::abort();
    return 0;
}
