// scripting/calc/CalcWorkspace.h
#pragma once
#include "scripting/calc/VoComplexParser.h"
#include "state/FloatTypes.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quib {

// The complex calculator without its window: the workspace of named variables and the
// statements that define, evaluate and delete them. The window (scripting/FCalc.h) derives from
// TCalcSession and shows what it writes; the realtime evaluator runs single statements through
// ExecuteLine.

enum VarMode { vmVals, vmExpr };               // holds a value / holds a formula
enum EvalState { esExpired, esPending, esEvald };  // per statement: not yet, under way, done

// The rows of the workspace's list, one per variable in workspace order: name and value text.
class TWorkspaceListView {
public:
    virtual ~TWorkspaceListView() = default;
    virtual void AppendRow(const std::string& name, const std::string& value) = 0;
    virtual void SetRowValue(int32_t row, const std::string& value) = 0;
    virtual void DeleteRow(int32_t row) = 0;
    virtual void ClearRows() = 0;
};

// The workspace. The five arrays always have the same length; a variable's position is its
// index for the expression engine.
class TVariableControl {
public:
    explicit TVariableControl(TWorkspaceListView* listView = nullptr) : ListView(listView) {}

    TWorkspaceListView* ListView;
    std::vector<std::string> Names;  // exact case
    std::vector<TComplex> Values;
    std::vector<VarMode> Modes;
    std::vector<std::string> ExprTexts;  // empty for immediate variables
    std::vector<EvalState> EvalStates;

    // The first variable called Name (exact), -1 when there is none.
    int32_t IndexOf(const std::string& name) const;
    // Stores a value (an expression variable becomes an immediate one); a new name gets a new
    // entry and row.
    void SetValue(const std::string& name, const TComplex& value);
    // Stores a formula, evaluated anew by every statement that uses it; its value is not a
    // number until then.
    void SetExpression(const std::string& name, const std::string& exprText);
    // Removes the variable and its row; an unknown name changes nothing. A second entry of the
    // same name fails with "Database corrupt.".
    void DeleteVariable(const std::string& name);
    // An empty workspace and an empty list.
    void Clear();
};

// Ends the statements of one Eval without a message box: the error was written to the history
// (while the window is active). The text is that error.
class ECalcAbort : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A letter (A-Z, a-z), then letters and digits only.
bool IsValidCalcName(const std::string& name);

class TCalcSession {
public:
    explicit TCalcSession(TWorkspaceListView* listView = nullptr) : CalcWorkspace(listView) {}
    virtual ~TCalcSession() = default;

    TVariableControl CalcWorkspace;
    Expression LastCompiled;  // the last statement's formula
    std::string LastInput;    // the last Eval's text, for the Up key
    TComplex LastAnswer;
    std::string LastError;    // the syntax report of the last statement, empty when none

    // One statement (the realtime evaluator's): LastError cleared, then Text trimmed through
    // ProcessStatement unless it is blank. ECalcAbort leaves it.
    void ExecuteLine(const std::string& text);
    // The Eval command: LastInput := Text; every ";" ends a statement as a line break does; the
    // non-blank lines run in order. False when an evaluation error stopped them (the command
    // box then keeps its text).
    bool EvaluateBatch(const std::string& text);
    // "name = formula", "name := formula" or a formula alone (name "ans").
    void ProcessStatement(const std::string& s);
    // Compiles and evaluates Text against the workspace; a text that does not compile is tried
    // as a command word ("help", "exit", "clear", "reset") and else reported with a caret under
    // the error. Throws ECalcAbort on an evaluation error.
    bool EvaluateText(const std::string& text, TComplex& value);
    void EvaluateDependencies(const Expression& compiled);
    void EvaluateVariable(int32_t index);
    void WriteHelp();
    void ResetWorkspace() { CalcWorkspace.Clear(); }
    void ClearHistoryWhenActive();

protected:
    enum class THistoryColor { Echo, Result, Example, Error };  // blue, black, green, red
    // Appends one block of text (line breaks CR LF) to the history.
    virtual void WriteHistory(const std::string& text, THistoryColor color) {
        (void)text;
        (void)color;
    }
    virtual void ClearHistory() {}
    // "exit": the window closes.
    virtual void CloseCalculator() {}

private:
    // History output happens only while the window is active.
    void Output(const std::string& text, THistoryColor color);
};

}  // namespace quib
