// scripting/calc/CalcWorkspace.cpp
#include "scripting/calc/CalcWorkspace.h"

#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "scripting/calc/CmplxDef.h"
#include "state/ScriptingState.h"

#include <limits>

namespace quib {

namespace {

// The caret line of a syntax report: three blanks, a dash per character before the error, "^".
std::string CaretFormat(int32_t errorPos) { return "??? %s\r\n   " + std::string(size_t(std::max(errorPos, 0)), '-') + "^"; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// ---- TVariableControl --------------------------------------------------------------------------

int32_t TVariableControl::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < Names.size(); ++i)
        if (Names[i] == name) return int32_t(i);
    return -1;
}

void TVariableControl::SetValue(const std::string& name, const TComplex& value) {
    const int32_t i = IndexOf(name);
    if (i >= 0) {
        Values[size_t(i)] = value;
        Modes[size_t(i)] = vmVals;
        ExprTexts[size_t(i)].clear();
        if (Scripting.CalcWindowActive && ListView) ListView->SetRowValue(i, FormatComplex(value));
        return;
    }
    Names.push_back(name);
    Values.push_back(value);
    Modes.push_back(vmVals);
    ExprTexts.emplace_back();
    EvalStates.push_back(esExpired);
    if (ListView) ListView->AppendRow(name, FormatComplex(value));
}

void TVariableControl::SetExpression(const std::string& name, const std::string& exprText) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int32_t i = IndexOf(name);
    if (i >= 0) {
        Values[size_t(i)] = {nan, nan};
        Modes[size_t(i)] = vmExpr;
        ExprTexts[size_t(i)] = exprText;
        if (Scripting.CalcWindowActive && ListView) ListView->SetRowValue(i, exprText);
        return;
    }
    Names.push_back(name);
    Values.push_back({nan, nan});
    Modes.push_back(vmExpr);
    ExprTexts.push_back(exprText);
    EvalStates.push_back(esExpired);
    if (ListView) ListView->AppendRow(name, exprText);
}

void TVariableControl::DeleteVariable(const std::string& name) {
    const int32_t i = IndexOf(name);
    if (i < 0) return;
    for (size_t k = size_t(i) + 1; k < Names.size(); ++k)
        if (Names[k] == name) throw ECalcError("Database corrupt.");
    const auto at = [i](auto& v) { v.erase(v.begin() + i); };
    at(Names);
    at(Values);
    at(Modes);
    at(ExprTexts);
    at(EvalStates);
    if (ListView) ListView->DeleteRow(i);
}

void TVariableControl::Clear() {
    Names.clear();
    Values.clear();
    Modes.clear();
    ExprTexts.clear();
    EvalStates.clear();
    if (ListView) ListView->ClearRows();
}

bool IsValidCalcName(const std::string& name) {
    if (name.empty() || !IsAsciiLetter(name[0])) return false;
    for (char c : name)
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// ---- TCalcSession ------------------------------------------------------------------------------

void TCalcSession::Output(const std::string& text, THistoryColor color) {
    if (Scripting.CalcWindowActive) WriteHistory(text, color);
}

void TCalcSession::ClearHistoryWhenActive() {
    if (Scripting.CalcWindowActive) ClearHistory();
}

void TCalcSession::ExecuteLine(const std::string& text) {
    LastError.clear();
    const std::string statement = Trim(text);
    if (!statement.empty()) ProcessStatement(statement);
}

bool TCalcSession::EvaluateBatch(const std::string& text) {
    LastInput = text;
    std::string lines = text;
    for (char& c : lines)
        if (c == ';') c = '\n';
    size_t start = 0;
    while (start <= lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        const std::string statement = Trim(lines.substr(start, end - start));
        start = end + 1;
        if (statement.empty()) continue;
        try {
            ProcessStatement(statement);
        } catch (const ECalcAbort&) {
            return false;
        } catch (const ECalcError& e) {
            // A workspace fault outside an evaluation ends the batch the same way.
            Output(e.what(), THistoryColor::Error);
            return false;
        }
    }
    return true;
}

void TCalcSession::ProcessStatement(const std::string& s) {
    Output(Format(">> %s", {s}), THistoryColor::Echo);
    std::string name = "ans", formula = s;
    bool expression = false;
    const size_t eq = s.find('=');
    if (eq != std::string::npos) {
        expression = eq > 0 && s[eq - 1] == ':';
        name = Trim(s.substr(0, expression ? eq - 1 : eq));
        formula = Trim(s.substr(eq + 1));
    }
    if (!IsValidCalcName(name)) {
        Output(Format("%s is not a valid variable name", {name}), THistoryColor::Error);
        return;
    }
    if (formula.empty()) {
        CalcWorkspace.DeleteVariable(name);
        return;
    }
    if (expression) {
        CalcWorkspace.SetExpression(name, formula);
        return;
    }
    TComplex value;
    if (!EvaluateText(formula, value)) return;
    CalcWorkspace.SetValue(name, value);
    Output(Format("\r\n%s =\r\n\r\n     %s\r\n", {name, FormatComplex(value)}), THistoryColor::Result);
    LastAnswer = value;
}

bool TCalcSession::EvaluateText(const std::string& text, TComplex& value) {
    CompileCalcExpression(text, CalcWorkspace.Names, LastCompiled);
    if (!LastCompiled.HasError) {
        try {
            EvaluateDependencies(LastCompiled);
            EvalCalcExpression(LastCompiled, CalcWorkspace.Values, value);
            return true;
        } catch (const std::exception& e) {
            Output(e.what(), THistoryColor::Error);
            throw ECalcAbort(e.what());
        }
    }
    // Command words act only where they do not parse: a variable called help is evaluated.
    if (text == "help") {
        WriteHelp();
    } else if (text == "exit") {
        ClearHistoryWhenActive();
        CloseCalculator();
    } else if (text == "clear") {
        ClearHistoryWhenActive();
    } else if (text == "reset") {
        ResetWorkspace();
    } else {
        const std::string report = Format(CaretFormat(LastCompiled.ErrorPos) + "\r\nError: %s\r\n",
                                          {text, CalcErrorMessage(LastCompiled.ErrorCode, LastCompiled.ErrorPos)});
        Output(report, THistoryColor::Error);
        LastError = report;
    }
    return false;
}

void TCalcSession::EvaluateDependencies(const Expression& compiled) {
    std::vector<int32_t> used;
    ListUsedVariables(compiled, CalcWorkspace.Names, used);
    for (EvalState& s : CalcWorkspace.EvalStates) s = esExpired;
    for (int32_t i : used)
        if (CalcWorkspace.Modes[size_t(i)] == vmExpr && CalcWorkspace.EvalStates[size_t(i)] == esExpired) EvaluateVariable(i);
}

void TCalcSession::EvaluateVariable(int32_t index) {
    TVariableControl& w = CalcWorkspace;
    const size_t self = size_t(index);
    w.EvalStates[self] = esPending;
    Expression compiled;
    CompileCalcExpression(w.ExprTexts[self], w.Names, compiled);
    if (compiled.HasError)
        throw ECalcError(Format(CaretFormat(compiled.ErrorPos) + "\r\nError while evaluating %s. %s\r\n",
                                {w.ExprTexts[self], w.Names[self], CalcErrorMessage(compiled.ErrorCode, compiled.ErrorPos)}));
    std::vector<int32_t> used;
    ListUsedVariables(compiled, w.Names, used);
    for (int32_t i : used) {
        if (w.Modes[size_t(i)] != vmExpr) continue;
        switch (w.EvalStates[size_t(i)]) {
        case esExpired: EvaluateVariable(i); break;
        case esPending: throw ECalcError("??? Error: Circular reference in " + w.Names[size_t(i)]);
        case esEvald: break;
        }
    }
    TComplex value;
    EvalCalcExpression(compiled, w.Values, value);
    w.Values[self] = value;
    w.EvalStates[self] = esEvald;
}

void TCalcSession::WriteHelp() {
    using C = THistoryColor;
    const std::pair<const char*, C> lines[] = {
        {"", C::Result},
        {"Complex Calculator v1 - Examples", C::Result},
        {"", C::Result},
        {" Evaluation of simple expressions", C::Result},
        {"  sqrt(2)", C::Example},
        {"  e^(j*pi)+1", C::Example},
        {"", C::Result},
        {" Definition of simple variables (immediate evaluation) - use \"=\"", C::Result},
        {"  x = 1", C::Example},
        {"  a = 1; b = 2; c = 3", C::Example},
        {"", C::Result},
        {" Definition of expression variables - use \":=\"", C::Result},
        {"  x1 := a+b", C::Example},
        {"  x2 := a-b", C::Example},
        {"", C::Result},
    };
    for (const auto& [text, color] : lines) Output(text, color);
}

}  // namespace quib
