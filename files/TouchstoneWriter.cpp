#include "files/TouchstoneWriter.h"

#include "core/ComplexMath.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CoreState.h"

#include <algorithm>
#include <numbers>

namespace quib {

namespace {

constexpr double DegreesPerRadian = 180 / std::numbers::pi;

int32_t UnitOf(int32_t unitIndex) {
    return std::clamp<int32_t>(unitIndex, 0, 3);
}

void AppendF11(std::string& out, double x) {
    AppendFixed(out, x, 11, 7);
}

// The frequency field: "%11.7f" and a blank, its leading blanks moved behind the number.
void AppendFrequencyField(std::string& out, double freq) {
    out += FormatFixedLeft(" ", freq);
}

// The two numbers of a value in the chosen format, the angle within one turn.
void ValuePair(const TComplex& z, int32_t format, double& first, double& second) {
    switch (format) {
        case TouchstoneMA:
            first = AbsComplex(z);
            second = ArgComplex(z) * DegreesPerRadian;
            break;
        case TouchstoneDB:
            first = DbComplex(z);
            second = ArgComplex(z) * DegreesPerRadian;
            break;
        default:
            first = z.Re;
            second = z.Im;
            break;
    }
}

// Pairs of the values, each number followed by a blank except, when LastBare, the very last.
void AppendPairs(std::string& out, std::initializer_list<const TComplex*> values, int32_t format,
                 bool lastBare) {
    size_t k = 0;
    const size_t numbers = 2 * values.size();
    for (const TComplex* z : values) {
        double a, b;
        ValuePair(*z, format, a, b);
        AppendF11(out, a);
        out += ' ';
        AppendF11(out, b);
        k += 2;
        if (!(lastBare && k == numbers)) out += ' ';
    }
}

bool Refuse(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// The head of the current sweep's files in the unit of the sweep dialog.
TTouchstoneHead SweepHead(const std::string& comment, bool upperCaseUnit, int32_t format) {
    TTouchstoneHead head;
    head.SweepType = Sweep.SweepType;
    head.Comment = comment;
    head.UnitIndex = Core.fUnit;
    head.UpperCaseUnit = upperCaseUnit;
    head.Format = format;
    return head;
}

bool GridAvailable() {
    return Sweep.NumPoints > 0 && Sweep.Frequencies.size() >= size_t(Sweep.NumPoints);
}

}  // namespace

std::string ListTypeLine(int32_t sweepType) {
    const char* name = sweepType == 2 ? "Log" : sweepType == 3 ? "List" : "Lin";
    return std::string("! ListType=") + name;
}

std::string OptionLine(int32_t unitIndex, bool upperCaseUnit, int32_t format) {
    const std::string unit = FreqUnitNames[UnitOf(unitIndex)];
    const char* letters = format == TouchstoneMA ? "MA" : format == TouchstoneDB ? "DB" : "RI";
    return "# " + (upperCaseUnit ? UpperCaseAscii(unit) : unit) + " S " + letters + " R 50";
}

std::vector<std::string> ZeroSpanLines() {
    return {
        "! SweepTime=" + RealToStr23(Sweep.NumPoints * Sweep.TimePerPointMs / 1000) + " s",
        "! Clock=" + RealToStr23(Core.DDS1Clock / 1e6) + " MHz",
        "! LO_Mult=" + IntToStr(Core.DDS1Mult),
        "! RF_Mult=" + IntToStr(Core.DDS2Mult),
        "! PreMult=" + RealToStr23(Core.Premultiplier),
    };
}

void AppendTouchstoneHead(std::string& out, const TTouchstoneHead& head) {
    out += ListTypeLine(head.SweepType);
    out += LineEnd;
    if (!head.Comment.empty()) {
        out += "!!";
        out += head.Comment;
        out += LineEnd;
    }
    for (const std::string& line : head.ExtraLines) {
        out += line;
        out += LineEnd;
    }
    out += OptionLine(head.UnitIndex, head.UpperCaseUnit, head.Format);
    out += LineEnd;
}

void AppendOnePortLines(std::string& out, const double* freqHz, const TComplex* values, size_t count,
                        double unitFactor, int32_t format) {
    double phase = 0;
    TComplex ratio{1, 0};  // kept when a quotient cannot be formed
    out.reserve(out.size() + count * 40);
    for (size_t i = 0; i < count; ++i) {
        AppendFrequencyField(out, freqHz[i] / unitFactor);
        if (format == TouchstoneRI) {
            AppendF11(out, values[i].Re);
            out += ' ';
            AppendF11(out, values[i].Im);
            out += ' ';
        } else {
            if (i == 0) {
                phase = ArgComplex(values[0]) * DegreesPerRadian;
            } else {
                DivComplex(values[i], values[i - 1], ratio);
                phase += ArgComplex(ratio) * DegreesPerRadian;
            }
            AppendF11(out, format == TouchstoneDB ? DbComplex(values[i]) : AbsComplex(values[i]));
            out += ' ';
            AppendF11(out, phase);
        }
        out += LineEnd;
    }
}

void AppendTwoPortLines(std::string& out, const double* freqHz, const TComplex* s11, const TComplex* s21,
                        const TComplex* s12, const TComplex* s22, size_t count, double unitFactor,
                        int32_t format) {
    out.reserve(out.size() + count * 112);
    for (size_t i = 0; i < count; ++i) {
        AppendFrequencyField(out, freqHz[i] / unitFactor);
        AppendPairs(out, {s11 + i, s21 + i, s12 + i, s22 + i}, format, true);
        out += LineEnd;
    }
}

void AppendThreePortLines(std::string& out, const double* freqHz, const TComplex* const s[9], size_t count,
                          double unitFactor, int32_t format) {
    out.reserve(out.size() + count * 240);
    for (size_t i = 0; i < count; ++i) {
        AppendFrequencyField(out, freqHz[i] / unitFactor);
        for (int r = 0; r < 3; ++r) {
            AppendPairs(out, {s[3 * r] + i, s[3 * r + 1] + i, s[3 * r + 2] + i}, format, false);
            out += LineEnd;
        }
    }
}

void AppendBackgroundOnePortLines(std::string& out, const double* freq, const TComplex* values,
                                  size_t count) {
    out.reserve(out.size() + count * 40);
    for (size_t i = 0; i < count; ++i) {
        AppendF11(out, freq[i]);
        out += ' ';
        AppendF11(out, values[i].Re);
        out += ' ';
        AppendF11(out, values[i].Im);
        out += ' ';
        out += LineEnd;
    }
}

bool WriteS2PFile(const std::string& fileName, const std::string& comment, int32_t format,
                  std::string* error) {
    const size_t n = size_t(std::max(Sweep.NumPoints, 0));
    if (!GridAvailable() || Sweep.S2PForward.size() < 2 * n || Sweep.S2PReverse.size() < 2 * n)
        return Refuse(error, "no two-port data");
    std::string text;
    AppendTouchstoneHead(text, SweepHead(comment, true, format));
    const TComplex* forward = Sweep.S2PForward.data();
    const TComplex* reverse = Sweep.S2PReverse.data();
    AppendTwoPortLines(text, Sweep.Frequencies.data(), forward + n, forward, reverse, reverse + n, n,
                       FreqUnitFactors[UnitOf(Core.fUnit)], format);
    return WriteFileAtomically(fileName, text, error);
}

bool WriteS3PFile(const std::string& fileName, const std::string& comment, int32_t format,
                  std::string* error) {
    const TComplex* s[9];
    for (int k = 0; k < 9; ++k) s[k] = DataSpaceBlock(14 + k);
    if (!GridAvailable() || !s[8]) return Refuse(error, "no three-port data");
    std::string text;
    AppendTouchstoneHead(text, SweepHead(comment, true, format));
    AppendThreePortLines(text, Sweep.Frequencies.data(), s, size_t(Sweep.NumPoints),
                         FreqUnitFactors[UnitOf(Core.fUnit)], format);
    return WriteFileAtomically(fileName, text, error);
}

bool WriteS2PToFolder(const std::string& path, const std::string& name) {
    const std::string folder = ExtractFilePath(path);
    if (!FolderExists(folder) || !GridAvailable() || !DataSpaceBlock(3)) return false;
    std::string text;
    AppendTouchstoneHead(text, SweepHead("", true, TouchstoneRI));
    AppendTwoPortLines(text, Sweep.Frequencies.data(), DataSpaceBlock(1), DataSpaceBlock(0),
                       DataSpaceBlock(2), DataSpaceBlock(3), size_t(Sweep.NumPoints),
                       FreqUnitFactors[UnitOf(Core.fUnit)], TouchstoneRI);
    return WriteFileAtomically(folder + name, text);
}

bool WriteTraceS1PFile(const std::string& fileName, const std::string& comment, int32_t offset,
                       int32_t format, std::string* error) {
    const size_t n = size_t(std::max(Sweep.NumPoints, 0));
    if (!GridAvailable() || offset < 0 || Sweep.DataSpaces.size() < size_t(offset) + n)
        return Refuse(error, "no data to export");
    TTouchstoneHead head = SweepHead(comment, false, format);
    if (Sweep.FStart == Sweep.FStop && App.InstrumentType > BuiltInModel1 &&
        App.ControlMode == ControlModeUSB)
        head.ExtraLines = ZeroSpanLines();
    std::string text;
    AppendTouchstoneHead(text, head);
    AppendOnePortLines(text, Sweep.Frequencies.data(), Sweep.DataSpaces.data() + offset, n,
                       FreqUnitFactors[UnitOf(Core.fUnit)], format);
    return WriteFileAtomically(fileName, text, error);
}

bool WritePlotS1PFile(const std::string& fileName, const std::string& comment, int32_t row, int32_t format,
                      std::string* error) {
    if (row < 0 || row >= int32_t(Sweep.PlotSweepType.size()) || Sweep.PlotSpaces[size_t(row)].empty())
        return Refuse(error, "no data to export");
    const TMemArray& plot = Sweep.PlotSpaces[size_t(row)];
    std::vector<double> freq(plot.size());
    std::vector<TComplex> values(plot.size());
    for (size_t i = 0; i < plot.size(); ++i) {
        freq[i] = plot[i].Freq;
        values[i] = plot[i].Value;
    }
    TTouchstoneHead head = SweepHead(comment, false, format);
    head.SweepType = Sweep.PlotSweepType[size_t(row)];
    std::string text;
    AppendTouchstoneHead(text, head);
    AppendOnePortLines(text, freq.data(), values.data(), plot.size(), FreqUnitFactors[UnitOf(Core.fUnit)],
                       format);
    return WriteFileAtomically(fileName, text, error);
}

}  // namespace quib
