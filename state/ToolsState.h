// state/ToolsState.h
#pragma once
#include "state/Colors.h"
#include "state/FloatTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// One level of the power sweep's level table.
struct TLevelEntry {
    int32_t Code = 0;   // 14-bit TX attenuator code
    double Target = 0;  // dB
    double Actual = 0;  // dB
    double Re = 0;
    double Im = 0;
};
using TLevelAy = std::vector<TLevelEntry>;

// One compiled line of the specification tester's table.
struct TSpecLine {
    int32_t Source = 0;    // data-space block the line reads
    uint8_t Command = 0;   // command code 0..58 (tools/SpecLines.h)
    double Param1 = 0;     // the parameters and limits as typed (frequencies in MHz)
    double Param2 = 0;
    double LowerLimit = 0;
    double UpperLimit = 0;
};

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

    // The limit tester shows its result ("SpecSResult=") or pass/fail ("SpecSPF=") after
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
    // The tester's last legend ("SpecStr=") and result line ("DataStr="; "*" first for a pass,
    // a blank for a failure).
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

    // The crystal analyzer: source, reference impedance (ohm), table column widths.
    int32_t CrystalSource = 0;
    double CrystalZ0 = 50;
    std::array<int32_t, 15> CrystColWidth{50, 104, 104, 104, 104, 104, 104, 104, 104, 104, 104, 104, 104, 104, 104};

    // The power sweep utility ("PowerLevels=", "PSweepExpr=" .. "PS_linewidth="): the level
    // table, result and guide expressions, options, plot range and colours ([1..4] of the
    // memory curves), memory curves shown, page, warning, the analysis library and its
    // channel, the curve width, and the column widths of its two tables.
    TLevelAy PSweepLevels;
    // The last level with a result (-1: none), the four memories of results with the 0 dB
    // reference level (dBm) each was measured at and the offset added when it is drawn; all kept
    // in "PSweep.dat". Index 0..3 for memories 1..4.
    int32_t PSweepLastResult = -1;
    std::array<TLevelAy, 4> PSweepMems;
    std::array<float, 4> PSweepMemOffset{};
    std::array<float, 4> PSweepMemRefLevel{-17, -17, -17, -17};
    std::string PSweepExpr = "db(S21)";
    bool PSweepNotNorm = true;
    bool PSweepPhaseRemove = true;
    int32_t PSweepResult = 0;
    int32_t PSSweepPOpts = 7;
    std::string PSweepGExpr = "0-x";
    std::string PSSweepCapRe = "Re(Result)";
    std::string PSSweepCapIm = "Im(Result)";
    double PSSweepX1 = -40;
    double PSSweepX2 = 10;
    TColor PSXColor = clGreen;
    TColor PSColorR = clBlue;
    TColor PSColorI = clRed;
    TColor PSColGuide = clFuchsia;
    std::array<TColor, 5> PSMemColorR{clBlack, clWhite, clYellow, clGreen, clBlack};
    std::array<TColor, 5> PSMemColorI{clBlack, clWhite, clYellow, clGreen, clBlack};
    std::array<bool, 5> PSMem{};
    int32_t PSweepTab = 0;
    bool PSWarning = true;
    bool PSWasMaximized = false;
    std::string PS_dll;
    int32_t PS_dll_chan = 1;
    int32_t PS_linewidth = 1;
    std::array<int32_t, 3> PowerColWidth{30, 200, 200};
    std::array<int32_t, 4> ResultColWidth{30, 70, 70, 70};

    // The specification tester ("SpecLog=" .. "SpecDLL="): logging and its folder, timed
    // repetition (time in the unit "SpecTU": 0 s, 1 min, 2 h), the specification library.
    bool SpecLog = false;
    std::string SpecLogPath;
    bool SpecTimed = false;
    double SpecTime = 2;
    int32_t SpecTU = 0;
    bool SpecStopTimer = false;
    std::string SpecDLL;

    // The tester's compiled table (line A first), the start of the current measurement or
    // timed run (days since 1899-12-30), and the result of the last INMIN or INMAX line of the
    // run, the reference of DRMAX (kept from one measurement to the next).
    std::vector<TSpecLine> SpecLines;
    double SpecStartTime = 0;
    double LastInsertionGain = 0;
    // The specification library: bound or not, and the names of the custom evaluations
    // cust0..cust9 (the library may rename them).
    bool SpecLibraryLoaded = false;
    std::array<std::string, 10> CustomEvalNames{"cust0", "cust1", "cust2", "cust3", "cust4",
                                                "cust5", "cust6", "cust7", "cust8", "cust9"};
    // What an OPTIM line hands the model-fitting tool, read from one of the tester's four
    // optimizer data sets (entry k - 1 for variable xk), and the variable names last taken
    // from the fitting tool.
    std::array<double, 10> OptVarValues{};
    std::array<double, 10> OptVarDeltas{};
    std::array<bool, 10> OptVarFlags{};
    std::string OptExpression;
    int32_t OptTarget = 0;
    std::array<std::string, 10> OptVarNames;

    // The model-fitting tool ("OptMode=" .. "OptSN=", the spline nodes and their check boxes).
    // Non-zero stops a running minimisation before its next trial point: Esc in the model-fitting
    // window sets it, every optimisation clears it before it starts.
    uint8_t OptimizerAbort = 0;
    // The call limit of the last minimisation (its argument), kept after the run.
    int32_t SimplexCallLimit = 5000;
    int32_t OptMode = 0;
    int32_t OptFrom = 2;
    int32_t OptTo = 1;
    std::string OptImage;   // the model picture's full path
    // The descriptive text shown instead of a picture; "\r" breaks its lines.
    std::string OptIText = "Right-click to load\ra descriptive text\ror picture!";
    bool OptRestrictF = false;
    double OptF1 = 0;
    double OptF2 = 1.3e9;
    bool OptRT = false;     // "Realtime Update (slow!)"
    std::array<std::string, 10> OptAlias{"l", "r"};
    std::array<double, 10> OptD{1e-9, 0.1};
    std::array<bool, 10> OptFit{true, true};  // "Opt<n>=": parameter n is fitted
    int32_t OptSplitter = -1;
    bool OptStayOnTop = false;
    std::string OptSExpr = "S11";
    std::string OptDistExpr = "s11-spline";
    int32_t OptSMode = 0;
    double OptYP0 = 0;      // boundary values at the first and last node of the Y and Z splines
    double OptYPn = 0;
    double OptZP0 = 0;
    double OptZPn = 0;
    int32_t OptSplineOrder = 2;
    bool OptSRestrictF = false;
    double OptSF1 = 0;
    double OptSF2 = 1.3e9;
    bool OptDRestrictF = false;
    double OptDF1 = 0;
    double OptDF2 = 1.3e9;
    // The spline nodes: frequency and the two values of each ("OptSN=" of them).
    TFloatArray OptSF = TFloatArray(5);
    TFloatArray OptSY = TFloatArray(5);
    TFloatArray OptSZ = TFloatArray(5);
    bool CFY = true;        // the boundary check boxes of the Y and Z spline
    bool CFZ = true;

    // The custom plotting tool ("CPExprX=" .. "CP_LineWidth=").
    std::string CPExprX = "f";
    std::string CPExprY = "n";
    std::string CPLabX = "frequency/Hz";
    std::string CPLabY = "point";
    std::string CPLabZ;
    bool CPLogX = false;
    int32_t CPLogY = 1;
    int32_t CPLogZ = 0;
    TColor CPColX = clBlue;
    TColor CPColY = clBlue;
    TColor CPColz = clRed;
    TColor CPColBack = clBtnFace;
    bool CPDrawGrid = true;
    bool CPDrawPoints = false;
    bool CPDrawLines = true;
    bool CPWasMaximized = false;
    bool CPPreview = false;
    bool CPXNum = false;
    bool CPXFix = false;
    double CPX0 = 1;
    double CPX1 = 2;
    bool CPYNum = false;
    bool CPYFix = false;
    double CPY0 = 1;
    double CPY1 = 2;
    bool CPZNum = false;
    bool CPZFix = false;
    double CPZ0 = 1;
    double CPZ1 = 2;
    bool CPGuide = false;
    std::string CPGuideExpr = "1-x";
    TColor CPColGuide = clGreen;
    int32_t CP_PW = 700;
    std::string CP_Title = "Title";
    TColor CP_TColor = clBlack;
    int32_t CP_LineWidth = 1;

    // The Allan deviation plot.
    bool APWasMaximized = false;
    TColor allan_col = clBlue;
    TColor allan_back_col = clBtnFace;
    bool allan_grid = true;
    int32_t allan_linewidth = 1;

    void Reset() { *this = TToolsState{}; }
};

inline TToolsState Tools;

}  // namespace quib
