// display/traces/MarkerReadouts.cpp
#include "display/traces/MarkerReadouts.h"

#include "calibration/CalibrationMath.h"
#include "core/ComplexMath.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/TraceLabels.h"
#include "display/traces/MarkerModel.h"
#include "measure/FrequencyMapping.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <numbers>

namespace quib {

namespace {

constexpr const char* CRLF = "\r\n";

// A readout number: five significant digits, shortest text.
std::string Num(double x) { return FloatToStr(TruncToSignificant(5, x)); }

// A value with a unit: the mantissa to five digits, a blank, the SI prefix and the unit.
std::string Unit(double x, const char* unit) {
    TSIValue v;
    SplitSIPrefix(v, x);
    return Num(v.Value) + " " + v.Prefix + unit;
}

// " + i * X" or " - i * |X|" around a formatted imaginary part.
std::string Imag(double x, const char* unit) {
    return x < 0 ? "- i * " + Unit(-x, unit) : "+ i * " + Unit(x, unit);
}

// An inductance or capacitance: at 0 Hz (or any other fault) it has no value.
std::string Reactive(double x, const char* unit) { return std::isfinite(x) ? Unit(x, unit) : std::string("---"); }

// The quality factor of a reactance over a resistance; a lossless element counts as 1E30.
double Quality(double reactance, double resistance) {
    return resistance == 0 ? 1e30 : std::fabs(reactance) / resistance;
}

bool ValidTrace(int32_t t) { return t >= 1 && t <= 6; }
bool ValidMarker(int32_t m) { return m >= 1 && m <= MaxMarkers; }

}  // namespace

std::string ExtendedMarkerReadout(const TComplex& s, double freq, int32_t traceType, int32_t displayType) {
    std::string text;
    text += "S = " + Num(s.Re) + (s.Im < 0 ? " - i * " + Num(-s.Im) : " + i * " + Num(s.Im)) + CRLF;
    const double mag = AbsComplex(s);
    const double phi = ArgComplexDeg(s) * std::numbers::pi / 180;
    text += "S = " + Num(mag) + (phi < 0 ? " * exp(-i * " + Num(-phi) : " * exp( i * " + Num(phi)) + " )" + CRLF;
    text += "| S | = " + Format("%9.3f", {TruncToSignificant(5, DbComplex(s))}) + " dB    Arg(S) = " +
            Num(ArgComplexDeg(s)) + " " + DegreeText() + CRLF;
    if (traceType == 0 || traceType == 2) return text;

    const double omega = 2 * std::numbers::pi * freq;
    const TComplex z0 = displayType == 23 ? Display.RenormZ0 : TComplex{50, 0};
    const double vswr = mag == 1 ? 1e99 : (1 + mag) / (1 - mag);
    text += "VSWR = " + Num(vswr) + CRLF + CRLF;

    TComplex z;
    GammaToZ(s, z0.Re, z);
    z.Im -= z0.Im;
    const double r = z.Re, x = z.Im;
    text += "Z = " + Unit(r, "ohm ") + " " + Imag(x, "ohm ") + CRLF;
    text += "| Z | = " + Unit(AbsComplex(z), "ohm ") + CRLF;
    if (x >= 0)
        text += "Ls = " + Reactive(x / omega, "H") + "      Q = " + Num(Quality(x, r)) + CRLF;
    else
        text += "Cs = " + Reactive(-1 / (omega * x), "F") + "      Q = " + Num(Quality(x, r)) + CRLF;
    text += CRLF;

    TComplex y;
    GammaToY(s, 50, y);
    const double g = y.Re, b = y.Im;
    text += "Y = " + Unit(g, "S   ") + " " + Imag(b, "S   ") + CRLF;
    text += "| Y | = " + Unit(AbsComplex(y), "S ") + CRLF;
    if (b >= 0)
        text += "Cp = " + Reactive(b / omega, "F") + "      Q = " + Num(Quality(b, g));
    else
        text += "Lp = " + Reactive(-1 / (omega * b), "H") + "      Q = " + Num(Quality(b, g));
    return text;
}

std::string MarkerReadoutText(int32_t trace, int32_t marker, bool extInfo) {
    if (!ValidTrace(trace) || !ValidMarker(marker)) return {};
    if (extInfo)
        return ExtendedMarkerReadout(Traces.MarkerData[trace][marker], Traces.MarkerFreq[marker], Traces.TraceType[trace],
                                     Traces.DisplayType[trace]);
    std::string text;
    for (int32_t n = 1; n <= 6; ++n)
        if (Traces.TraceEnabled[n] && Traces.TraceType[n] != 38 + n)
            text += "Trace " + IntToStr(n) + ": " + Traces.MarkerValueText[n][marker] + CRLF;
    return text;
}

double MarkerReadoutFrequency(int32_t marker) {
    if (!ValidMarker(marker)) return 0;
    return std::round(Traces.MarkerFreq[marker] * 10) / 10;
}

bool SteppedSweepFrequency(double f, bool up, double& result) {
    const int32_t n = std::min<int32_t>(Sweep.NumPoints, int32_t(Sweep.Frequencies.size()));
    if (n <= 0) return false;
    const int32_t k = std::clamp<int32_t>(int32_t(std::lround(FrequencyToPointIndex(f))), 0, n - 1);
    if (up && k + 1 < n) {
        result = Sweep.Frequencies[size_t(k + 1)];
        return true;
    }
    if (!up && k > 0) {
        result = Sweep.Frequencies[size_t(k - 1)];
        return true;
    }
    return false;
}

int32_t NeighbourFrequencyMarker(int32_t marker, bool forward) {
    const int32_t step = forward ? 1 : -1;
    for (int32_t m = marker + step; m >= 1 && m <= MaxMarkers; m += step)
        if (Traces.MarkerEnabled[m] && Traces.MarkerKind[m] < 50) return m;
    return 0;
}

char* IndicatorCharOfKind(int32_t kind) {
    switch (kind) {
    case 2: return &Traces.MaxChar;
    case 4: return &Traces.MinChar;
    case 24:
    case 34: return &Traces.LeftChar;
    case 25:
    case 35: return &Traces.RightChar;
    default: return nullptr;
    }
}

std::string IndicatorLabelText(int32_t kind) {
    switch (kind) {
    case 2: return "Max Marker Indicator = ";
    case 4: return "Min Marker Indicator = ";
    case 24:
    case 34: return "Left Marker Indicator = ";
    case 25:
    case 35: return "Right Marker Indicator = ";
    default: return {};
    }
}

// ---- Cursor readout --------------------------------------------------------------------------

TCursorCategory CursorCategory(int32_t f) {
    if (f == 1 || f == 23) return TCursorCategory::Smith;
    if (f == 24) return TCursorCategory::Polar;
    if (f == 25 || f == 26) return TCursorCategory::Radar;
    if (f == 0 || (f >= 2 && f <= 22) || f == 28 || f == 29) return TCursorCategory::Rectangular;
    return TCursorCategory::None;
}

std::string CursorReadoutText(int32_t c, int32_t x, int32_t y, int32_t width, int32_t height, double& cursorX) {
    if (!ValidTrace(c)) return {};
    const TCursorCategory category = CursorCategory(Traces.DisplayType[c]);
    if (category == TCursorCategory::None) return {};
    std::string text = "Cursor Trace" + IntToStr(c) + ":  ";
    const double u = double(x) / std::max(width - 1, 1);
    const double v = double(y) / std::max(height - 1, 1);
    std::string value;

    if (category == TCursorCategory::Rectangular) {
        std::string xText;
        if (Traces.TraceType[c] == 38 + c) {
            cursorX = Display.TStart + u * (Display.TStop - Display.TStart);
            xText = TimeValueToStr(cursorX);
        } else {
            cursorX = FractionToFrequency(u);
            xText = FreqToStr(cursorX);
        }
        const double level = Traces.YRefLevel[c] + Traces.YPerDiv[c] * (Display.yDivs * (1 - v) - Traces.YRefPos[c]);
        FormatTraceValue(c, level, "%11f", value);
        return text + xText + "  " + value;
    }

    TComplex gamma{2 * u - 1, 1 - 2 * v};
    if (category == TCursorCategory::Smith) {
        if (Traces.DisplayType[c] == 23) {
            TComplex back;
            RemoveSeriesReactance(gamma, TReferenceImpedance{Display.RenormZ0.Re, Display.RenormZ0.Im}, back);
            gamma = back;
        }
        text += " S =" + Format("%6.3f", {gamma.Re}) +
                (gamma.Im < 0 ? " -i" + Format("%6.3f", {-gamma.Im}) : " +i" + Format("%6.3f", {gamma.Im}));
        // On the chart's right edge (Gamma = 1) the impedance and admittance have no value: the
        // conversions leave them 0, and the VSWR part is left out.
        if (Display.ZGridOn) {
            TComplex z;
            GammaToZ(gamma, 50, z);
            text += "   Z =" + Format("%7.2f", {z.Re}) + " ohm" + (z.Im < 0 ? " -i" : " +i") +
                    Format("%7.2f", {std::fabs(z.Im)}) + " ohm";
        }
        if (Display.YGridOn) {
            TComplex yy;
            GammaToY(gamma, 50, yy);
            text += "   Y = " + Format("%7.4f", {yy.Re}) + " S" + (yy.Im < 0 ? " -i" : " +i") +
                    Format("%7.4f", {std::fabs(yy.Im)}) + " S";
        }
        if (Display.VSWRCirclesOn) {
            const double r = AbsComplex(gamma);
            if (r != 1) text += "   VSWR = " + Format("%5.1f", {std::fabs((1 + r) / (1 - r))});
        }
        return text;
    }

    const double r = AbsComplex(gamma);
    double phi = category == TCursorCategory::Radar ? ArgComplexDeg(ConjComplex(gamma)) + 90 : ArgComplexDeg(gamma);
    if (category == TCursorCategory::Radar && phi < 0) phi += 360;
    const double level = r * Traces.YPerDiv[c] * Display.rDivs + Traces.YRefLevel[c];
    FormatTraceValue(c, level, "%8.2f ", value);
    return text + "  " + value + Format(" / %5.1f", {phi}) + " " + DegreeText();
}

// ---- LCR readout -----------------------------------------------------------------------------

TLCRValues ComputeLCRValues(const TComplex* gamma, const double* freq, int32_t count, double axisFStart,
                            double axisFStop) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    TLCRValues out;
    // Sums of R, X/w, 1/(wX), G, B/w, -1/(wB); a sum that met a fault stays NaN.
    double sums[6] = {};
    auto add = [&](int k, double v) { sums[k] = std::isfinite(v) && !std::isnan(sums[k]) ? sums[k] + v : NaN; };
    for (int32_t i = 0; i < count; ++i) {
        const double w = 2 * std::numbers::pi * std::max(freq[i], 1e-5);
        TComplex z{NaN, NaN}, y{NaN, NaN};
        // A reflection of exactly 1 or -1 has no finite impedance or admittance.
        if (!(gamma[i].Re == 1 && gamma[i].Im == 0)) GammaToZ(gamma[i], 50, z);
        if (!(gamma[i].Re == -1 && gamma[i].Im == 0)) GammaToY(gamma[i], 50, y);
        add(0, z.Re);
        add(1, z.Im / w);
        add(2, 1 / (w * z.Im));
        add(3, y.Re);
        add(4, y.Im / w);
        add(5, -1 / (w * y.Im));
    }
    if (count <= 0) return {false, NaN, NaN, NaN, NaN, NaN, NaN, NaN};
    for (double& s : sums) s /= count;
    const auto [avgR, avgXw, avgInvWX, avgG, avgBw, avgInvWB] = std::tuple(sums[0], sums[1], sums[2], sums[3], sums[4], sums[5]);
    out.LCRQ = avgR == 0 ? NaN : std::fabs((axisFStart + axisFStop) * std::numbers::pi * avgXw / avgR);
    out.LCRCapacitive = avgBw > 0;
    const double rp = avgG == 0 || !std::isfinite(1 / avgG) ? NaN : 1 / avgG;
    out.LCRRs = avgR;
    out.LCRRp = rp;
    if (out.LCRCapacitive) {
        out.LCRCp = avgBw;
        out.LCRCs = -avgInvWX;
        out.LCRLs = out.LCRLp = NaN;
    } else {
        out.LCRLs = avgXw;
        out.LCRLp = avgInvWB;
        out.LCRCs = out.LCRCp = NaN;
    }
    return out;
}

TLCRValues ComputeLCRValuesOfSpace(int32_t space) {
    const int32_t n = Sweep.NumPoints;
    const int32_t first = std::max(Display.ZoomStartIndex, 0);
    const int32_t count = std::min(Display.DispPoints, n - first);
    const int64_t base = int64_t(space) * n + first;
    if (space < 0 || count <= 0 || base + count > int64_t(Sweep.DataSpaces.size()) ||
        first + count > int32_t(Sweep.Frequencies.size()))
        return ComputeLCRValues(nullptr, nullptr, 0, 0, 0);
    return ComputeLCRValues(&Sweep.DataSpaces[size_t(base)], &Sweep.Frequencies[size_t(first)], count, Display.DispFStart,
                            Display.DispFStop);
}

std::string LCRReadoutText(const TLCRValues& v, int32_t digits) {
    digits = std::clamp(digits, 0, 5);
    const std::string pattern = Format("%%%d.%df ", {digits + 4, digits});
    const double scale = std::pow(10.0, digits);
    const std::string end = "\n\r";
    // The value line, or the invalid text when the value is no finite number.
    auto line = [&](const char* head, double x, const char* unit, const std::string& invalid) {
        if (!std::isfinite(x)) return invalid;
        TSIValue si;
        SplitSIPrefix(si, x);
        std::string text = head;
        FormatTo(text, pattern, {std::round(si.Value * scale) / scale});
        text += si.Prefix;
        text += unit;
        return text;
    };
    std::string text;
    if (v.LCRCapacitive) {
        text += line("C-  = ", v.LCRCs, "F", "Cs = invalid") + end;
        text += line("R-  = ", v.LCRRs, "Ohm", "Rs = invalid") + end + end;
        text += line("C|| = ", v.LCRCp, "F", "Cp = invalid") + end;
        text += line("R|| = ", v.LCRRp, "Ohm", "Rp = invalid") + end + end;
        text += std::isfinite(v.LCRQ) ? "Q   = " + Format("%6.0f ", {v.LCRQ}) : "Q   = invalid" + end;
    } else {
        text += line("L-  = ", v.LCRLs, "H", "Ls = invalid") + end;
        text += line("R-  = ", v.LCRRs, "Ohm", "Rs = invalid") + end + end;
        text += line("L|| = ", v.LCRLp, "H", "Lp = invalid") + end;
        text += line("R|| = ", v.LCRRp, "Ohm", "Rp = invalid") + end + end;
        text += std::isfinite(v.LCRQ) ? "Q   = " + Format("%6.0f ", {v.LCRQ}) : std::string("Q  = invalid");
    }
    return text;
}

}  // namespace quib
