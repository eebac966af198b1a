// tools/PowerSweep.h
#pragma once
#include "scripting/parser/ComplexParser.h"
#include "state/FloatTypes.h"
#include "state/ToolsState.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quib {

// The power sweep's GUI-free part: the TX attenuator's arithmetic, the level table and its list
// files, the analysis of one sweep (averages of the data spaces, the user's expression), and the
// measurement and memory files. The window (tools/UPSweep.h) runs the sequence.

// Tools.PSweepResult: the analysis gives a real result (its real part) or a complex one.
inline constexpr int32_t PSweepRealResult = 0;
inline constexpr int32_t PSweepComplexResult = 1;

// ---- Attenuator ------------------------------------------------------------------------------

// The 14-bit TX attenuator: code 16383 is 0 dB, code 0 switches the output off.
inline constexpr int32_t FullScaleCode = 16383;
// Code 0 stands for an infinite attenuation, kept as this many dB.
inline constexpr double OffAttenuation = 200;

// round(10^(-Target/20) * 16383). A target below 0 dB would need a code beyond the attenuator's
// 14 bits: it gets full scale, 0 dB.
int32_t AttenuationCode(double targetDb);
// -20 log10(Code / 16383); OffAttenuation for code 0.
double CodeAttenuation(int32_t code);
// The grid's "Actual Attenuation/dB": to 0.001 dB, or "inf" for code 0.
std::string ActualAttenuationText(int32_t code);
// The entry of a target: code and actual attenuation, no result.
TLevelEntry LevelOfTarget(double targetDb);
// "Actual Attenuation/dB" for the target text typed into a row; empty when the row keeps what it
// shows (a text that starts with "-" or is no number).
std::optional<std::string> ActualCellOf(const std::string& targetText);

// The rows of the attenuation grid from row 1 down to the first target that is empty or no
// number, as the level table: results are kept for the entries that existed.
TLevelAy GridToLevels(const std::vector<std::string>& targets, const TLevelAy& old);
// The targets "auto-fill list" puts in rows 1 to 15.
const std::vector<std::string>& AutoFillTargets();

// Attenuation list file: per row (up to the first empty target) "target;actual;" with the
// locale's decimal separator, CR LF between lines; reading gives one target text per line (an
// empty line an empty row).
std::string FormatAttenuationList(const std::vector<std::string>& targets, const std::vector<std::string>& actuals);
std::vector<std::string> ParseAttenuationList(const std::string& bytes);

// ---- Analysis --------------------------------------------------------------------------------

// Rotates the values of a block back by the least-squares line through their unwrapped phases
// (a sweep at one frequency whose phase runs on from point to point).
void RemovePhaseProgression(TComplex* values, int32_t n);
// The mean of data space Block over the sweep, after removing the phase progression of the
// blocks 0..3 when asked (which changes them in place and asks for a redraw).
TComplex AverageBlock(int32_t block, bool removePhase);
// round(X * 1e5) * 1e-5.
double RoundTo5Decimals(double x);

// The analysis expression over S21, S11, S12, S22, Mem1..Mem4, cus1..cus6, dll and att_db, and
// the guide line's over x.
class TPowerSweepAnalysis {
public:
    static constexpr int VariableCount = 16;
    static constexpr int DllVariable = 14;
    static constexpr int AttenuationVariable = 15;

    TPowerSweepAnalysis();

    struct TCompileError {
        std::string Before;  // the expression's text up to the error
        std::string Message;
    };
    // Compiles one expression; False with Error filled when it cannot be compiled.
    bool CompileAnalysis(const std::string& expression, TCompileError& error);
    bool CompileGuide(const std::string& expression, TCompileError& error);
    bool GuideCompiled() const { return Guide.IsCompiled(0); }

    // Whether the analysis expression (as last compiled) names Variable: its lower-case name
    // anywhere in the lower-cased text.
    bool ExpressionUses(const std::string& variable) const;
    // Fills the variables the expression uses from the current sweep (the dll variable from
    // DllValue when given) and evaluates it. Throws EParserError.
    TComplex Evaluate(double actualAttenuation, bool removePhase, const std::optional<TComplex>& dllValue);
    // Re(guide(x)); not a number when it cannot be evaluated.
    double GuideAt(double x);

    TComplexArray Values = TComplexArray(VariableCount);

private:
    TComplexParser Parser;
    TComplexParser Guide;
    std::string Expression;  // lower-cased
    TComplexArray GuideArgs = TComplexArray(1);
};

// ---- Files -----------------------------------------------------------------------------------

enum class TMeasurementFileKind { None, Dat, Txt, Csv };
// By the extension, compared exactly: ".dat", ".txt", ".csv".
TMeasurementFileKind MeasurementFileKind(const std::string& fileName);
// "save measurement data": the level table with the results of entries 0..LastResult, the
// reference level line only where the relative display is off (".txt", ".csv"; ".dat" always).
std::string FormatMeasurementFile(TMeasurementFileKind kind, const TLevelAy& levels, int32_t lastResult,
                                  double refLevel, bool relativeDisplay);
// "save memory data to file": reference level and offset, count and last index, then actual,
// re and im per entry.
std::string FormatMemoryFile(const TLevelAy& memory, double refLevel, double offset);

// The largest table a file may describe.
inline constexpr int32_t MaxFileLevels = 100000;

// "load data from file to Mem": the whole file or nothing.
bool ParseMemoryFile(const std::string& bytes, TLevelAy& memory, float& refLevel, float& offset);
// "load data from file to Measurement": the level table sized to the file's count (kept entries
// keep their other fields), results of entries 0..last index read. The whole file or nothing.
bool ParseMeasurementFile(const std::string& bytes, TLevelAy& levels, double& refLevel, int32_t& lastResult);

// ---- Plot ------------------------------------------------------------------------------------

// The x coordinate of an entry: the actual attenuation with the relative display on, else the
// reference level (dBm) less it.
double XValue(const TLevelEntry& e, bool relativeDisplay, double refLevel);

struct TPlotRanges {
    double XMin = 0, XMax = 50, ReMin = 0, ReMax = 1, ImMin = 0, ImMax = 1;
};
// What the plot spans: the measurement (x over the whole table, results over 0..LastResult) and
// every shown memory with data, widened by 5 % each side; a fixed x range replaces x.
TPlotRanges ComputePlotRanges(const TLevelAy& levels, int32_t lastResult, double refLevel,
                              const std::array<TLevelAy, 4>& mems, const std::array<float, 4>& memRefLevels,
                              const std::array<bool, 4>& shown, bool relativeDisplay,
                              const std::optional<std::pair<double, double>>& fixedX);

// The offset that moves memory M's points in [X1, X2] onto the guide line on average; empty
// (the offset stays) when no point of it lies there.
std::optional<double> MemoryOffsetToGuide(const TLevelAy& memory, double refLevel, bool relativeDisplay, double x1,
                                          double x2, TPowerSweepAnalysis& analysis);

// A straight guide line through the measurement's points in [X1, X2]: with FixedSlope its slope
// is -1 (relative display) or +1. The text for the guide expression and the status line.
struct TGuideFit {
    bool Ok = false;
    std::string Status;      // the status line, also for a failure
    std::string Expression;  // offset "+" slope "*x", or offset "-" |slope| "*x"
};
TGuideFit FitGuideLine(const TLevelAy& levels, int32_t lastResult, double refLevel, bool relativeDisplay, double x1,
                       double x2, bool fixedSlope);

}  // namespace quib
