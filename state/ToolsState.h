// state/ToolsState.h
#pragma once
#include <array>
#include <string>

namespace quib {

// Program-wide settings of the analysis tools.
struct TToolsState {
    // The model-fitting tool's model expression and its sub-expressions Sub1..Sub20
    // ("OptExpr=", "Opt" + k + "Sub=").
    std::string OptExpr = "z2s(i*w*l+r)";
    std::array<std::string, 20> OptSub{"1", "1", "1", "1", "1", "1", "1", "1", "1", "1",
                                       "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"};

    // The names the user gave the sub-expressions (entry k - 1 for Sub k); empty: none.
    std::array<std::string, 20> OptimizerSubAliases;

    // The values of the model's variables x1..x10 ("OptVal" + n + "=").
    std::array<double, 10> OptVal{1e-8, 1, 1, 1, 1, 1, 1, 1, 1, 1};

    // The port reference impedances (ohms) the three-port data in blocks 14..22 refer to; every
    // successful data-file load leaves 50 ohms.
    std::array<double, 3> ThreePortRefImpedance{50, 50, 50};

    // The specification tester shows its result ("SpecSResult=") or pass/fail ("SpecSPF=") after
    // each single sweep.
    bool SpecSResult = false;
    bool SpecSPF = false;
    // What else the main window's result label shows ("SpecSCmt=" the comment "SpecSComment=",
    // "SpecSLegend=" the legend), how much of the result ("SpecSRShort=": 0 all, 1 without its
    // first character, 2 after its ":"), and "SpecSFixedCol=": no pass / fail colour.
    bool SpecSCmt = false;
    std::string SpecSComment;
    bool SpecSLegend = false;
    int32_t SpecSRShort = 0;
    bool SpecSFixedCol = false;
    // The tester's last legend and result ("*" first for a pass, a blank for a failure).
    std::string SpecLegendText;
    std::string SpecResultText;

    // External tools 1..4 ("Tool<n>On=", "Tool<n>Name=", "Tool<n>Path=", "Tool<n>Argument=",
    // "Tool<n>AutoSave="); with AutoSave every complete sweep's two-port data goes to
    // "default.s2p" in the folder of the tool's path.
    struct TExternalTool {
        bool On = false;
        std::string Name;
        std::string Path;
        std::string Argument;
        bool AutoSave = false;
    };
    std::array<TExternalTool, 5> ToolTable{};
    // The integrated tools offered in the tools menu ("MatcherOn=", "CalculatorOn=").
    bool MatcherOn = true;
    bool CalculatorOn = true;
    // "PSWarning=": the power sweep warns before it changes the mode and the calibration.
    bool PSWarning = true;

    void Reset() { *this = TToolsState{}; }
};

inline TToolsState Tools;

}  // namespace quib
