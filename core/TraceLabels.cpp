// core/TraceLabels.cpp
#include "core/TraceLabels.h"

#include "core/MainWindowView.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"
#include "state/ScriptingState.h"
#include "state/ToolsState.h"

#include <algorithm>
#include <cmath>

namespace quib {

// The scale texts of one axis for trace t; nothing for a side without a (valid) trace.
static void BuildScaleTexts(int32_t t, std::vector<std::string>& texts) {
    // Trace numbers and formats come from the settings file: anything outside the tables means
    // no scale on that side.
    if (t < 1 || t > 6) return;
    const int32_t format = Traces.DisplayType[t];
    if (format < 0 || format >= static_cast<int32_t>(Display.FormatPrefixBase.size())) return;
    // The prefix table covers exponents -8..8 (10^-24 .. 10^24); the sum is widened because the
    // readout step comes from the settings file too.
    const int32_t e = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t(Display.FormatPrefixBase[format]) + Traces.YMult[t], -8, 8));
    const double scale = std::pow(10.0, 3.0 * e);
    const int32_t divisions = Display.yDivs;
    const double perDiv = Traces.YPerDiv[t];
    const double top = (divisions - Traces.YRefPos[t]) * perDiv + Traces.YRefLevel[t];
    const std::string suffix = std::string(SIPrefixText(size_t(e + 8))) + Display.TraceUnit[t];
    for (size_t i = 0; i < texts.size(); ++i) {
        const double v = TruncToSignificant(6, (top - static_cast<double>(i) * perDiv) / scale);
        texts[i] = FloatToStr(v) + suffix;
    }
}

void BuildScaleLabelTexts() {
    // The division count may come from a damaged settings file: the texts stay bounded.
    const size_t count = static_cast<size_t>(std::clamp(Display.yDivs, 0, 1000)) + 1;
    Display.LeftScaleTexts.assign(count, std::string());
    Display.RightScaleTexts.assign(count, std::string());
    BuildScaleTexts(Display.LeftScaleTrace, Display.LeftScaleTexts);
    BuildScaleTexts(Display.RightScaleTrace, Display.RightScaleTexts);
}

static QString TwoDigitText(double x) { return QString::fromLatin1(FloatToStr(TruncToSignificant(2, x))); }

static void BuildLabels(const TFloatArray& values, const QString& prefix, std::array<std::vector<QString>, 3>& labels) {
    for (auto& list : labels) list.clear();
    for (double v : values) {
        labels[0].push_back(TwoDigitText(v));
        labels[1].push_back(prefix + TwoDigitText(v * 50) + QChar(0x03A9));
        labels[2].push_back(prefix + TwoDigitText(v * 1000 / 50) + QStringLiteral("mS"));
    }
}

void BuildSmithLabels() {
    BuildLabels(Display.ReSmithLines, QString(), Display.ReSmithLabels);
    BuildLabels(Display.ImSmithLines, QStringLiteral("i"), Display.ImSmithLabels);
}

std::string TraceHintText(int32_t trace) {
    std::string hint = "Trace " + IntToStr(trace);
    if (trace < 1 || trace > 6) return hint;
    const int32_t c = Traces.TraceType[trace];
    if (IsCustomTraceCode(c))
        hint += ": Cust. " + IntToStr(c - 32) + ": " + Scripting.CustomExpressions[c - 33];
    else if (c == 51)
        hint += ": Optimizer expr.: " + Tools.OptExpr;
    else if (c >= 52 && c <= 71)
        hint += ": Opt. subexpr. " + IntToStr(c - 51) + ": " + Tools.OptSub[c - 52];
    else if (IsCustomSubexprCode(c))
        hint += ": Cust. subexpr. " + IntToStr(c - 71) + ": " + Scripting.CustomExpressions[c - 72 + 6];
    return hint;
}

void SetTraceHint(int32_t trace) {
    TMainWindowView* view = MainWindowView();
    if (!view || trace < 0 || trace > 6) return;
    const int32_t first = trace == 0 ? 1 : trace;
    const int32_t last = trace == 0 ? 6 : trace;
    for (int32_t n = first; n <= last; ++n) view->SetTraceCaptionHint(n, TraceHintText(n));
}

bool IsCustomTraceCode(int32_t code) { return code >= 33 && code <= 38; }
bool IsCustomSubexprCode(int32_t code) { return code >= 72 && code <= 81; }
bool IsOptimizerSourceCode(int32_t code) { return code >= 51 && code <= 71; }

// A value of trace t (1..6) as its labels show it: scaled to the trace's SI prefix step, with
// the prefix and the unit; empty for a trace or format outside the tables.
static std::string TraceValueText(int32_t t, double value) {
    if (t < 1 || t > 6) return {};
    const int32_t format = Traces.DisplayType[t];
    if (format < 0 || format >= static_cast<int32_t>(Display.FormatPrefixBase.size())) return {};
    const int32_t e = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t(Display.FormatPrefixBase[format]) + Traces.YMult[t], -8, 8));
    return FloatToStr(value / std::pow(10.0, 3.0 * e)) + SIPrefixText(size_t(e + 8)) + Display.TraceUnit[t];
}

bool FormatTraceValue(int32_t trace, double value, std::string_view pattern, std::string& text) {
    if (trace < 1 || trace > 6) return false;
    const int32_t format = Traces.DisplayType[trace];
    if (format < 0 || format >= static_cast<int32_t>(Display.FormatPrefixBase.size())) return false;
    const int64_t e = int64_t(Display.FormatPrefixBase[format]) + Traces.YMult[trace];
    if (e < -8 || e > 8) return false;
    text = Format(pattern, {value / std::pow(10.0, 3.0 * double(e))}) + SIPrefixText(size_t(e + 8)) + Display.TraceUnit[trace];
    return true;
}

std::string TraceReferenceText(int32_t trace) {
    const std::string value = TraceValueText(trace, trace >= 1 && trace <= 6 ? Traces.YRefLevel[trace] : 0);
    return value.empty() ? value : "<Ref" + IntToStr(trace) + "\r\n " + value;
}

std::string TraceDivisionText(int32_t trace) {
    const std::string value = TraceValueText(trace, trace >= 1 && trace <= 6 ? Traces.YPerDiv[trace] : 0);
    if (value.empty()) return value;
    const int32_t format = Traces.DisplayType[trace];
    // A polar or radar scale has no reference label: its centre level follows on a second line.
    if (format >= 24 && format <= 26) return value + "/\n\r>" + TraceValueText(trace, Traces.YRefLevel[trace]);
    return value + "/";
}

}  // namespace quib
