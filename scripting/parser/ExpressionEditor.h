// scripting/parser/ExpressionEditor.h
#pragma once
#include "scripting/parser/MthFile.h"

#include <array>
#include <cstdint>
#include <string>

namespace quib {

// The expression editor without its window ("Enter Expression", scripting/FParser.h): the
// texts of its fields, its error labels and highlights, and the rules that check, compile and
// store them into the custom traces' parser (CustomParser, which must exist) and the program
// state. The custom trace edited is Traces.CustomTraceNumber (1..6), the display trace that
// shows it Traces.CustomTraceOwner (0 when the editor was not opened for a trace). The window
// copies its controls into Fields before an operation and shows the editor's state after it.

// A control an operation wants the focus in.
enum class TEditorControl { None, Formula, Alias, Sub };
struct TEditorFocus {
    TEditorControl Control = TEditorControl::None;
    int32_t Index = 0;  // alias entry 0..23 or sub-expression 0..9
};

// True for an empty text; otherwise, upper-cased, a letter A..Z followed by A..Z, 0..9 and "_".
bool IsValidAliasName(const std::string& s);

// One ready-made formula of the editor's menu. Rows preset Sub1.. with an alias and a formula
// (nullptr: the formula stays as it is).
struct TExpressionTemplate {
    const char* Item;     // the menu item's caption
    const char* Formula;  // Windows-1252; "\xB7" multiplies
    struct TRow {
        const char* Alias;
        const char* Formula;
    };
    std::array<TRow, 4> Rows;
    int RowCount;
    const char* Caption;
    bool CopyToClipboard;
};
extern const std::array<TExpressionTemplate, 8> ExpressionTemplates;

class TExpressionEditor {
public:
    TExpressionSet Fields;
    std::string Error1, Error2;  // the two error labels
    bool FormulaHighlighted = false;
    std::array<bool, EditorAliasCount> AliasHighlighted{};
    std::array<bool, 10> SubHighlighted{};
    TEditorFocus Focus;  // the last request; the window takes it and resets it

    bool ErrorFlag = false;  // set by a failed check, cleared when an alias changes
    bool Loading = false;    // the alias edits are being filled: their changes are no edits
    int32_t CutIndex = 0;    // the row (1..10) remembered by "cut...", 0 none
    std::string CutAlias, CutFormula;
    int32_t Tag = 0;         // 0: the next activation loads everything from the program state

    // Repeated aliases (blanks removed, any case) and then every alias of Scripting.CustomAliases
    // as CustomParser takes it; when all pass, CompileAll.
    bool ValidateAliases();
    // Refills the noise data space, compiles Sub1..Sub10 in order and then the formula; the first
    // error stops it and shows the text up to the error and the parser's message.
    bool CompileAll();
    // With valid aliases: the formula, the sub-expressions and the caption into the program state.
    void StoreAll();
    // CompileAll, StoreAll and the trace hints; the result of CompileAll.
    bool CompileAndStore();
    // An alias edit changed: the 24 aliases go to Scripting.CustomAliases and into the parser
    // until the first invalid name.
    void AliasChanged();
    // The caption changed: True when the main window's caption of the display trace is to show
    // it (the editor was opened for a trace); then the source name is updated too.
    bool CaptionChanged();
    // The first activation loads and compiles everything; False when it was not the first.
    bool Activate();
    std::string WindowCaption() const;
    // "ok": False (nothing happens) while the aliases are invalid; else the texts are stored and
    // the close processing runs.
    bool Commit();
    // What closing stores: the caption ("Cus" + n when empty), the formula, the trace hint.
    void CloseProcessing();
    // The main window's status text after closing: "Trace" + display trace + ": " + formula.
    std::string StatusText() const;
    // The sub-expression commands on row K (1..10).
    void InsertRow(int32_t k);
    void DeleteRow(int32_t k);
    void CutRow(int32_t k);
    void PasteRow(int32_t k);
    void SwapRow(int32_t k);
    // Formula, sub-expressions, aliases and caption back to "1" and empty.
    void ClearThis();
    // The same for every custom trace: all six formulas "1" and captions "Cus1" .. "Cus6".
    void ClearAll();
    // Puts template Index into the fields and compiles and stores it; True when its formula is
    // to be copied to the clipboard.
    bool ApplyTemplate(int32_t index);
    // A formula file read over the fields, aliases taken over and checked; False when the file
    // does not exist (nothing changes then).
    bool LoadFile(const std::string& fileName);

private:
    void SetRow(int32_t k, const std::string& alias, const std::string& formula);
    void FinishRowCommand(bool aliasesChanged);
};

}  // namespace quib
