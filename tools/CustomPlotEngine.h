// tools/CustomPlotEngine.h
#pragma once
#include "scripting/parser/ComplexParser.h"
#include "state/FloatTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

// The evaluation behind the custom plotting tool: three formulas over a variable set of their
// own, evaluated at every sweep point into four point arrays (x, the real and imaginary part of
// z = a + j b, and the guide line), and the ranges of the three axes.

// The plot's variables in argument order: the formulas name them, the evaluation fills them.
inline constexpr std::array<std::string_view, 82> CustomPlotVariables{
    "f",         "w",         "s",         "S21",       "S11",       "S12",       "S22",       "Mem1",
    "Mem2",      "Mem3",      "Mem4",      "Gated",     "a_",        "b_",        "c_",        "M21",
    "M11",       "M12",       "M22",       "SS",        "SL",        "Clock",     "n",         "s_11",
    "s_12",      "s_13",      "s_21",      "s_22",      "s_23",      "s_31",      "s_32",      "s_33",
    "p1",        "p2",        "p3",        "p4",        "cus1",      "cus2",      "cus3",      "cus4",
    "cus5",      "cus6",      "delay_s21", "delay_s11", "delay_s12", "delay_s22", "delay_mem1", "delay_mem2",
    "delay_mem3", "delay_mem4", "x",        "sub2",      "sub3",      "sub4",      "sub5",      "sub6",
    "t",         "m_open",    "m_short",   "m_load",    "m_thru",    "m_thrumatch", "u11",    "u21",
    "u12",       "u22",       "ad1",       "ad2",       "ad3",       "ad4",       "ad5",       "ad6",
    "n_top",     "noise",     "cphase_s21", "cphase_s11", "cphase_s12", "cphase_s22", "cphase_mem1",
    "cphase_mem2", "cphase_mem3", "cphase_mem4"};

// The formula slots.
inline constexpr int CustomPlotSlotX = 0;
inline constexpr int CustomPlotSlotY = 1;
inline constexpr int CustomPlotSlotGuide = 2;

// The outcome of compiling one formula: on failure the formula up to the place of the error and
// the compiler's message.
struct TPlotCompileResult {
    bool Ok = false;
    std::string ErrorPrefix;
    std::string Message;
};

struct TPlotRange {
    double Min = 0;
    double Max = 0;
};

// The three axes' ranges: x, the left axis (a) and the right axis (b).
struct TCustomPlotRanges {
    TPlotRange X, Left, Right;
};

class TCustomPlotEngine {
public:
    TCustomPlotEngine();

    // Compiles Text into Slot. A formula that does not compile leaves the slot's last program in
    // use, so the plot keeps showing what compiled last.
    TPlotCompileResult Compile(int slot, const std::string& text);
    bool IsCompiled(int slot) const { return Parser.IsCompiled(slot); }

    // Fills the point arrays from the sweep's data (Sweep.NumPoints points): at every point the
    // variables the formulas read, then x, z and the guide. A variable whose source is missing
    // keeps the value it had; a formula that fails at a point leaves that point's array entry
    // as it was. Nothing happens while the text compiled last is empty.
    void EvaluatePoints();

    // The ranges of the current arrays under the plot settings of Tools (logarithmic axes,
    // fixed ranges). The automatic right axis always reaches up to 0 at least. A logarithmic axis is kept
    // positive point by point, in the order of the points: a maximum not above 0 becomes 1, then
    // a minimum not above 0 becomes the maximum times 1e-5.
    TCustomPlotRanges ComputeRanges() const;

    const std::vector<float>& XValues() const { return X; }
    const std::vector<float>& AValues() const { return A; }
    const std::vector<float>& BValues() const { return B; }
    const std::vector<float>& GuideValues() const { return Guide; }
    // The argument vector, one value per variable, as the last point left it.
    const TComplexArray& Arguments() const { return Args; }

private:
    TComplexParser Parser;
    std::array<std::string, 3> Programs;  // the text each slot compiled last
    TComplexArray Args;
    std::vector<float> X, A, B, Guide;
};

}  // namespace quib
