// scripting/parser/ExpressionEditor.cpp
#include "scripting/parser/ExpressionEditor.h"

#include "core/NumberFormat.h"
#include "core/Random.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "core/TraceLabels.h"
#include "scripting/parser/CustomParser.h"
#include "state/DisplayState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <cmath>
#include <numbers>

namespace quib {

const std::array<TExpressionTemplate, 8> ExpressionTemplates{{
    {"T-Check",
     "abs(s11*conj(s21)+s12*conj(s22))/(sqrt((1-abs(s11)^2-abs(s12)^2)*(1-abs(s21)^2-abs(s22)^2)))",
     {},
     0,
     "T-Ck",
     true},
    {"z2s(Z_line)", "z2s(sqrt((s11*s11-s21*s21+1+2*s11)/(s11*s11-s21*s21+1-2*s11))*50)", {}, 0, "gZl", true},
    {"exp(-gamma*length)",
     "- ((s11^2 - 2\xB7s11 - s21^2 + 1)\xB7sqrt((s11^2 + 2\xB7s11 - s21^2 + 1)/(s11^2 - 2\xB7s11 - s21^2 + 1)) +s11^2 - "
     "s21^2 - 1)/(2\xB7s21)",
     {},
     0,
     "e-gl",
     true},
    {"vf from exp(-gamma*length) in cust1", "-w*l/(cphase_cus1*c0)", {{{"l", nullptr}}}, 1, "vf", false},
    {"Z_line from two measurements",
     "z2s(sqrt(((Z1 - R1)\xB7R2\xB7Z2 - (Z2 - R2)\xB7R1\xB7Z1)/(Z1 - Z2 - R1 + R2)))",
     {{{"R1", "50"}, {"Z1", "s2z(mem1)"}, {"R2", "25"}, {"Z2", "s2z(mem2)"}}},
     4,
     "sZL",
     true},
    {"Embed 1-port", "t11+s11*t21*t12/(1-t22*s11)", {{{"t11", "0"}, {"t21", "1"}, {"t12", "1"}, {"t22", "0"}}}, 4, "e11", true},
    {"De-Embed 1-port",
     "(s11-t11)/(s11*t22-t11*t22+t21*t12)",
     {{{"t11", "0"}, {"t21", "1"}, {"t12", "1"}, {"t22", "0"}}},
     4,
     "d11",
     true},
    {"Clear Expression", "1", {}, 0, "", false},
}};

namespace {

int32_t TraceNumber() { return Traces.CustomTraceNumber; }
bool ValidTrace(int32_t n) { return n >= 1 && n <= 6; }
std::string DefaultCaption(int32_t n) {
    std::string caption = "Cus";
    return caption.append(IntToStr(n));
}
const std::string One = "1";

// The text up to the character at which the parser found its error.
std::string TextBeforeError(const std::string& text, int position) {
    return text.substr(0, size_t(std::max(0, std::min(position, int(text.size())))));
}

// One value per point: a magnitude uniform in [0, 1) at an angle uniform in [0, 2 pi).
void RefillNoise() {
    const int32_t n = Sweep.NumPoints;
    if (n < 1 || Sweep.DataSpaces.size() < 99 * size_t(n)) return;
    for (size_t i = 0; i < size_t(n); ++i) {
        const double r = RandomFloat();
        const double phi = RandomFloat() * 2 * std::numbers::pi;
        Sweep.DataSpaces[98 * size_t(n) + i] = {r * std::cos(phi), r * std::sin(phi)};
    }
}

}  // namespace

bool IsValidAliasName(const std::string& s) {
    if (s.empty()) return true;
    const std::string u = UpperCaseAscii(s);
    if (u[0] < 'A' || u[0] > 'Z') return false;
    for (char c : u)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

bool TExpressionEditor::ValidateAliases() {
    Error1.clear();
    Error2.clear();
    for (int p = 0; p < EditorAliasCount; ++p) {
        const std::string a = RemoveBlanksUpper(Fields.Aliases[size_t(p)]);
        for (int q = p + 1; q < EditorAliasCount && !a.empty(); ++q) {
            if (a != RemoveBlanksUpper(Fields.Aliases[size_t(q)])) continue;
            ErrorFlag = true;
            Focus = {TEditorControl::Alias, q};
            Error2 = "Illegal multiple use of alias name";
            AliasHighlighted[size_t(p)] = true;
            return false;
        }
        AliasHighlighted[size_t(p)] = false;
    }
    for (size_t m = 0; m < AliasableNames.size(); ++m) {
        const std::string& alias = Scripting.CustomAliases[m];
        if (IsValidAliasName(alias) && CustomParser && CustomParser->SetAlias(AliasableNames[m], alias) >= 0) continue;
        ErrorFlag = true;
        if (m < size_t(EditorAliasCount)) {
            Focus = {TEditorControl::Alias, int32_t(m)};
            AliasHighlighted[m] = true;
        }
        Error2 = "Illegal alias";
        return false;
    }
    return CompileAll();
}

bool TExpressionEditor::CompileAll() {
    RefillNoise();
    Error1.clear();
    Error2.clear();
    if (!CustomParser) return false;
    TComplexParser& parser = *CustomParser;
    for (int k = 1; k <= 10; ++k) {
        parser.Expression = RemoveControlChars(Fields.SubExpressions[size_t(k - 1)]);
        if (!parser.Compile(CustomSubSlot(k))) {
            Error1 = "Sub" + IntToStr(k) + ":  " + TextBeforeError(parser.Expression, parser.GetErrorPosition());
            parser.GetErrorMessage(Error2);
            SubHighlighted[size_t(k - 1)] = true;
            return false;
        }
        SubHighlighted[size_t(k - 1)] = false;
    }
    bool ok = true;
    const int32_t n = TraceNumber();
    if (ValidTrace(n)) {
        parser.Expression = RemoveControlChars(Fields.Formula);
        if (parser.Compile(CustomTraceSlot(n))) {
            Error2 = "no Errors";
            FormulaHighlighted = false;
        } else {
            Error1 = TextBeforeError(parser.Expression, parser.GetErrorPosition());
            parser.GetErrorMessage(Error2);
            FormulaHighlighted = true;
            ok = false;
        }
    }
    Display.RedrawRequested = true;
    return ok;
}

void TExpressionEditor::StoreAll() {
    if (!ValidateAliases()) return;
    const int32_t n = TraceNumber();
    if (ValidTrace(n)) Scripting.CustomExpressions[size_t(n - 1)] = Fields.Formula;
    for (size_t k = 0; k < 10; ++k) Scripting.CustomExpressions[6 + k] = Fields.SubExpressions[k];
    if (ValidTrace(n)) Traces.CustomTraceCaptions[size_t(n)] = Fields.Caption.empty() ? DefaultCaption(n) : Fields.Caption.substr(0, 8);
}

bool TExpressionEditor::CompileAndStore() {
    const bool compiled = CompileAll();
    StoreAll();
    SetTraceHint(0);
    return compiled;
}

void TExpressionEditor::AliasChanged() {
    if (Loading) return;
    ErrorFlag = false;
    Error1.clear();
    Error2.clear();
    for (size_t m = 0; m < size_t(EditorAliasCount); ++m) Scripting.CustomAliases[m] = Fields.Aliases[m];
    for (size_t m = 0; m < size_t(EditorAliasCount); ++m) {
        const std::string& alias = Fields.Aliases[m];
        if (!IsValidAliasName(alias)) {
            ErrorFlag = true;
            Focus = {TEditorControl::Alias, int32_t(m)};
            AliasHighlighted[m] = true;
            Error2 = "Illegal variable name";
            break;
        }
        // Whether the parser takes it is checked when the aliases are validated.
        if (CustomParser) CustomParser->SetAlias(AliasableNames[m], alias);
        AliasHighlighted[m] = false;
    }
    // The sub-expressions' source names follow their aliases (TraceSourceName).
}

bool TExpressionEditor::CaptionChanged() {
    const int32_t n = TraceNumber();
    if (Traces.CustomTraceOwner == 0 || !ValidTrace(n)) return false;
    Traces.CustomTraceCaptions[size_t(n)] = (Fields.Caption.empty() ? DefaultCaption(n) : Fields.Caption).substr(0, 8);
    return true;
}

bool TExpressionEditor::Activate() {
    if (Tag != 0) return false;
    const int32_t n = TraceNumber();
    if (ValidTrace(n)) Fields.Formula = Scripting.CustomExpressions[size_t(n - 1)];
    Loading = true;
    for (size_t m = 0; m < size_t(EditorAliasCount); ++m) Fields.Aliases[m] = Scripting.CustomAliases[m];
    Loading = false;
    ValidateAliases();
    for (size_t k = 0; k < 10; ++k) Fields.SubExpressions[k] = Scripting.CustomExpressions[6 + k];
    CompileAll();
    Fields.Caption = ValidTrace(n) ? Traces.CustomTraceCaptions[size_t(n)] : std::string();
    Error1.clear();
    Error2.clear();
    Tag = 1;
    return true;
}

std::string TExpressionEditor::WindowCaption() const {
    return "Enter Expression " + IntToStr(TraceNumber()) + " for trace " + IntToStr(Traces.CustomTraceOwner) + ":";
}

bool TExpressionEditor::Commit() {
    if (!ValidateAliases()) return false;
    const int32_t n = TraceNumber();
    if (ValidTrace(n)) Scripting.CustomExpressions[size_t(n - 1)] = Fields.Formula;
    for (size_t k = 0; k < 10; ++k) Scripting.CustomExpressions[6 + k] = Fields.SubExpressions[k];
    CloseProcessing();
    return true;
}

void TExpressionEditor::CloseProcessing() {
    const int32_t n = TraceNumber();
    if (Fields.Caption.empty()) Fields.Caption = DefaultCaption(n);
    if (ValidTrace(n)) {
        Scripting.CustomExpressions[size_t(n - 1)] = Fields.Formula;
        Traces.CustomTraceCaptions[size_t(n)] = Fields.Caption.substr(0, 8);
    }
    SetTraceHint(Traces.CustomTraceOwner);
    Display.RedrawRequested = true;
    Tag = 0;
}

std::string TExpressionEditor::StatusText() const {
    return "Trace" + IntToStr(Traces.CustomTraceOwner) + ": " + Fields.Formula;
}

// ---- Sub-expression rows ------------------------------------------------------------------------

void TExpressionEditor::SetRow(int32_t k, const std::string& alias, const std::string& formula) {
    Fields.Aliases[size_t(SubAliasEntry(k))] = alias;
    Fields.SubExpressions[size_t(k - 1)] = formula;
}

// The alias edits changed as if typed (their change handler runs), then everything is stored.
void TExpressionEditor::FinishRowCommand(bool aliasesChanged) {
    if (aliasesChanged) AliasChanged();
    StoreAll();
    SetTraceHint(0);
}

void TExpressionEditor::InsertRow(int32_t k) {
    if (k < 1 || k > 9 || !RemoveBlanks(Fields.Aliases[size_t(SubAliasEntry(10))]).empty()) return;
    for (int32_t j = 10; j > k; --j) SetRow(j, Fields.Aliases[size_t(SubAliasEntry(j - 1))], Fields.SubExpressions[size_t(j - 2)]);
    SetRow(k, "", "1");
    FinishRowCommand(true);
}

void TExpressionEditor::DeleteRow(int32_t k) {
    if (k < 1 || k > 10) return;
    for (int32_t j = k; j < 10; ++j) SetRow(j, Fields.Aliases[size_t(SubAliasEntry(j + 1))], Fields.SubExpressions[size_t(j)]);
    SetRow(10, "", "1");
    FinishRowCommand(true);
}

void TExpressionEditor::CutRow(int32_t k) {
    if (k < 1 || k > 10) return;
    CutIndex = k;
    CutAlias = Fields.Aliases[size_t(SubAliasEntry(k))];
    CutFormula = Fields.SubExpressions[size_t(k - 1)];
    FinishRowCommand(false);
}

void TExpressionEditor::PasteRow(int32_t k) {
    // Pasting a row onto itself would empty it: the remembered texts are that row's own.
    if (k < 1 || k > 10 || CutIndex < 1 || k == CutIndex || !RemoveBlanks(Fields.Aliases[size_t(SubAliasEntry(k))]).empty())
        return;
    SetRow(k, CutAlias, CutFormula);
    SetRow(CutIndex, "", "1");
    CutIndex = k;
    FinishRowCommand(true);
}

void TExpressionEditor::SwapRow(int32_t k) {
    if (k < 1 || k > 10 || CutIndex < 1) return;
    const std::string alias = Fields.Aliases[size_t(SubAliasEntry(k))];
    const std::string formula = Fields.SubExpressions[size_t(k - 1)];
    SetRow(k, CutAlias, CutFormula);
    SetRow(CutIndex, alias, formula);
    CutIndex = k;
    FinishRowCommand(true);
}

void TExpressionEditor::ClearThis() {
    Fields.Formula = One;
    Fields.SubExpressions.fill(One);
    Fields.Aliases.fill("");
    Fields.Caption.clear();
    FinishRowCommand(true);
    Display.RedrawRequested = true;
}

void TExpressionEditor::ClearAll() {
    if (CustomParser) {
        CustomParser->ClearFunctions();
        // The other traces' formulas become "1" as well: they must evaluate as such, not as
        // slots without a program.
        CustomParser->SetNumberOfFunctions(CustomSlotCount);
        CustomParser->Expression = One;
        for (int trace = 1; trace <= 6; ++trace) CustomParser->Compile(CustomTraceSlot(trace));
    }
    Fields.Formula = One;
    for (size_t i = 0; i < 6; ++i) Scripting.CustomExpressions[i] = One;
    Fields.SubExpressions.fill(One);
    Fields.Aliases.fill("");
    Fields.Caption.clear();
    for (int32_t n = 1; n <= 6; ++n) Traces.CustomTraceCaptions[size_t(n)] = DefaultCaption(n);
    FinishRowCommand(true);
    Display.RedrawRequested = true;
}

bool TExpressionEditor::ApplyTemplate(int32_t index) {
    if (index < 0 || index >= int32_t(ExpressionTemplates.size())) return false;
    const TExpressionTemplate& t = ExpressionTemplates[size_t(index)];
    Fields.Formula = t.Formula;
    for (int r = 0; r < t.RowCount; ++r) {
        const int32_t k = r + 1;
        Fields.Aliases[size_t(SubAliasEntry(k))] = t.Rows[size_t(r)].Alias;
        if (t.Rows[size_t(r)].Formula) Fields.SubExpressions[size_t(k - 1)] = t.Rows[size_t(r)].Formula;
    }
    if (t.RowCount > 0) AliasChanged();
    CompileAll();
    StoreAll();
    SetTraceHint(0);
    Fields.Caption = t.Caption;
    CaptionChanged();
    return t.CopyToClipboard;
}

bool TExpressionEditor::LoadFile(const std::string& fileName) {
    if (!CheckFileExists(fileName)) return false;
    if (!ReadMthFile(fileName, TraceNumber(), Fields)) return false;
    for (size_t m = 0; m < size_t(EditorAliasCount); ++m) Scripting.CustomAliases[m] = Fields.Aliases[m];
    ValidateAliases();
    Display.RedrawRequested = true;
    return true;
}

}  // namespace quib
