// display/traces/LabelRefresh.cpp
#include "display/traces/LabelRefresh.h"

#include "calibration/PortExtensions.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "display/traces/MarkerEditing.h"
#include "display/traces/MarkerModel.h"
#include "display/traces/TraceModel.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "state/TraceState.h"

#include <algorithm>

namespace quib {

namespace {

bool Shown(int32_t n) { return n >= 1 && n <= 6 && Traces.TraceEnabled[size_t(n)]; }
int32_t FormatOf(int32_t n) { return Traces.DisplayType[size_t(n)]; }

}  // namespace

void AppendLine(const std::string& text, std::string& s) { s = s.empty() ? text : s + "\r\n" + text; }

TSpecLabel SpecLabelContent() {
    const TToolsState& t = Tools;
    TSpecLabel label;
    if (t.SpecSCmt) AppendLine(t.SpecSComment, label.Text);
    if (t.SpecSLegend) AppendLine(t.SpecLegendText, label.Text);
    const std::string& result = t.SpecResultText;
    if (t.SpecSResult) {
        switch (t.SpecSRShort) {
        case 0:
            AppendLine(result, label.Text);
            break;
        case 1:
            AppendLine(TrimLeadingBlanks(result.empty() ? result : result.substr(1)), label.Text);
            break;
        case 2: {
            // The text after the first ":" without its last character (the full stop).
            const size_t colon = result.find(':');
            std::string rest = colon == std::string::npos ? result : result.substr(colon + 1);
            if (!rest.empty()) rest.pop_back();
            AppendLine(TrimLeadingBlanks(rest), label.Text);
            break;
        }
        default:
            break;
        }
    }
    if (t.SpecSPF && !result.empty()) {
        if (result[0] == '*') AppendLine("PASS", label.Text);
        if (result[0] == ' ') AppendLine("FAIL", label.Text);
    }
    if (!label.Text.empty() && t.SpecSPF && !result.empty() && !t.SpecSFixedCol) {
        if (result[0] == '*') label.Color = TColor(32768);
        if (result[0] == ' ') label.Color = TColor(255);
    }
    return label;
}

void UpdateTraceUnits() {
    for (int32_t n = 1; n <= 6; ++n) {
        const int32_t f = FormatOf(n);
        Display.TraceUnit[size_t(n)] = f >= 0 && f <= 35 ? FormatUnitText(f).substr(0, 16) : "";
    }
}

bool RefLabelShown(int32_t trace) {
    if (!Shown(trace)) return false;
    const int32_t f = FormatOf(trace);
    return f != 1 && !(f >= 23 && f <= 27);
}

bool DivLabelShown(int32_t trace) {
    if (!Shown(trace)) return false;
    const int32_t f = FormatOf(trace);
    return f != 1 && f != 23 && f != 27;
}

std::array<bool, 7> CaptionColumnsShown() {
    std::array<bool, 7> shown{};
    if (std::none_of(Traces.MarkerEnabled.begin() + 1, Traces.MarkerEnabled.end(), [](bool b) { return b; }))
        return shown;
    for (int32_t n = 1; n <= 6; ++n)
        shown[size_t(n)] = Shown(n) && Traces.TraceMarkersEnabled[size_t(n)] && FormatOf(n) != 27;
    shown[0] = std::any_of(shown.begin() + 1, shown.end(), [](bool b) { return b; });
    return shown;
}

std::array<std::string, 7> MarkerReadoutColumns() {
    std::array<std::string, 7> columns;
    const TDisplayState& d = Display;
    for (int32_t m = 1; m <= MaxMarkers && Traces.MarkerEnabled[size_t(m)]; ++m) {
        const int32_t kind = Traces.MarkerKind[size_t(m)];
        const bool radar = d.RadarShown && kind >= 200 && kind <= 223;
        const bool frequency = d.FreqReadoutShown && kind <= 37;
        const bool time = d.TimeShown && (kind == 100 || kind == 102 || kind == 103);
        if (radar || frequency || time) columns[0] += CaptionXPiece(m);
        for (int32_t t = 1; t <= 6; ++t) {
            if (!Shown(t) || !Traces.TraceMarkersEnabled[size_t(t)]) continue;
            const std::string& value = Traces.MarkerValueText[size_t(t)][size_t(m)];
            const std::string& delta = Traces.MarkerDeltaText[size_t(t)][size_t(m)];
            std::string& column = columns[size_t(t)];
            if (Traces.TraceType[size_t(t)] == t + 38) {
                if (kind == 100 || kind == 102) column += value;
                if (kind == 103) column += delta;
                continue;
            }
            if (d.FreqShown && Traces.MarkerSymbols[size_t(t)][size_t(m)].Visible && MarkerSymbolAllowed(t, m) &&
                FormatOf(t) != 27 && kind < 100)
                column += kind == 3 ? delta : value;
            if (d.RadarShown && IsRadarMarkerShown(t, m) && kind < 300) column += kind == 203 ? delta : value;
        }
        for (std::string& column : columns) column += "\r\n";
    }
    for (std::string& column : columns)
        while (column.size() >= 2 && column.compare(column.size() - 2, 2, "\r\n") == 0) column.resize(column.size() - 2);
    return columns;
}

std::string TimeAxisLabelText(bool stop) {
    const int32_t unit = std::clamp(Core.TimeUnitIndex, 0, 5);
    const double t = stop ? Display.TStop : Display.TStart;
    return std::string(stop ? "Stop Time= " : "Start Time= ") + FloatToStr(RoundToDecade(-12, t / TimeUnitFactors[unit])) +
           " " + TimeUnitNames[unit];
}

bool PortExtDelaysShown() {
    const TCalibrationState& c = Calibration;
    return c.PortExtOn && c.PortExtShowDelays && c.PortExtMode == 0;
}

std::string PortExtDelaysText() {
    const auto delay = [](double seconds) {
        TSIValue v;
        SplitSIPrefix(v, seconds);
        return FloatToStr(TruncToSignificant(4, v.Value)) + " " + v.Prefix + "s";
    };
    return "Dly1=" + delay(Calibration.PortExtDelay1) + "\r\nDly2=" + delay(Calibration.PortExtDelay2);
}

bool PortExtLabelShown() { return Calibration.PortExtOn; }

std::string PortExtLabelText(const std::string& current) {
    std::string text = current;
    GetPortExtLabel(text);
    return text;
}

std::string RenormZ0LabelText(bool imaginary) {
    if (imaginary) return "+ " + Format("%8.1f", {Display.RenormZ0.Im}) + " Ohm";
    return "Z0 = " + Format("%8.1f", {Display.RenormZ0.Re}) + " Ohm ";
}

std::optional<std::string> FrequencyStepHint(const std::string& centreHint) {
    if (Sweep.SweepType != 1) return std::nullopt;
    const double step =
        Display.FREQADAPTEDGRID ? Display.AdaptedGridStep : (Sweep.FStop - Sweep.FStart) / std::max(Display.xDivs, 1);
    TSIValue v;
    SplitSIPrefix(v, step);
    return FloatToStr(TruncToSignificant(3, v.Value)) + " " + v.Prefix + "Hz/    " + centreHint;
}

}  // namespace quib
