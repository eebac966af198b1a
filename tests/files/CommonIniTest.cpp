/*
 * Checks that the settings writer and reader agree with each other and with a stored golden file.
 * FormatCommonIni turns the global state records into text and ReadCommonIni puts a file back into
 * the same records, so tests set fields, write, read and look at the fields again. Round trips
 * cover the keys in bulk, and a table of edited golden texts covers the rules for missing, damaged
 * or out-of-range lines. The expectations rest on the initial program state, so a changed default
 * shows up here as well.
 */
#include "files/CommonIni.h"

#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "state/TraceState.h"
#include "tests/files/SettingsFixtures.h"
#include "tests/support/ProgramState.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace quib {
namespace {

using namespace quib::test;

TEST(CommonIni, InitialStateGivesTheGoldenFile) {
    const std::string text = FormatCommonIni();
    ExpectGolden(text, "golden-QUCommon.ini");
    // What the format fixes, seen in the golden file itself.
    EXPECT_EQ(text.rfind("IniFiletype=1\r\nIStateComment=\r\nScreenDepth=-16\r\n", 0), 0u);
    // Reals come in more than one form. RealZ0 has no blank and three exponent digits,
    // ShorteningFactor has a leading blank and four. Each line is looked up by its key and
    // compared whole, so a change of form fails even if the number is the same.
    for (const char* line : {"RealZ0=5.00000000000000E+001", "ShorteningFactor= 6.60000000000000E-0001",
                             "FStart=1000000.00", "FStop=60000000.00", "GridLineWidth1", "MulVersionString=QUIB3_v3",
                             "CPColBack=-16777201", "AnnoC7=Annotation7", "F10_LM23=255"})
        EXPECT_EQ(LineOf(text, KeyOfLine(line)), line);
}

TEST(CommonIni, EveryKeyIsReadBackInItsForm) {
    // Keys whose value the reader does not simply store: the layout version, settings with a
    // range, the counts of lists (changing them changes the lines that follow), a band file
    // that must exist, hexadecimal text, and the version lines the writer always writes anew.
    const std::set<std::string> keep{"IniFiletype=", "SweepType=", "RefMarker=", "TRefMarker=", "PhiRefMarker=",
                                     "CursorOn=", "NumReSmithLines=", "NumImSmithLines=", "NumVCircs=", "NumQCircs=",
                                     "NumLLCStandards=", "PowerLevels=", "OptSN=", "bandfile=", "OptIText=",
                                     "VersionString=", "MulVersionString="};
    // The values outside the keep list are changed before reading. A key the reader misses would
    // leave its initial value in the state, and the second formatting would then differ from this
    // text in that line.
    const std::string other = WithOtherValues(FormatCommonIni(), keep);
    ASSERT_TRUE(ReadCommonIni(SettingsFileOf(other)));
    ExpectSameLines(FormatCommonIni(), other);
}

TEST(CommonIni, ListsTakeTheirCountsFromTheFile) {
    Tools.PSweepLevels.assign(2, {});
    Calibration.LLCStandards.assign(1, {});
    Calibration.LLCStandards[0].Name = "C1";
    Calibration.LLCStandards[0].CNom = 1e-12;
    Display.VSWRCircles = {1.5, 2, 3};
    Tools.OptSF = {1e6, 2e6};
    Tools.OptSY = {0.5, 0.25};
    Tools.OptSZ = {3, 4};
    const std::string written = FormatCommonIni();
    // The reset puts the lists back to their initial sizes. Without it the values set above would
    // still be there, and the checks would pass even if nothing had been read.
    test::ResetProgramState();
    ASSERT_TRUE(ReadCommonIni(SettingsFileOf(written)));
    EXPECT_EQ(Tools.PSweepLevels.size(), 2u);
    ASSERT_EQ(Calibration.LLCStandards.size(), 1u);
    EXPECT_EQ(Calibration.LLCStandards[0].Name, "C1");
    EXPECT_DOUBLE_EQ(Calibration.LLCStandards[0].CNom, 1e-12);
    EXPECT_EQ(Display.VSWRCircles, (TFloatArray{1.5, 2, 3}));
    EXPECT_EQ(Tools.OptSF, (TFloatArray{1e6, 2e6}));
    EXPECT_EQ(Tools.OptSZ, (TFloatArray{3, 4}));
    // Comparing the whole text again also covers what is not checked singly above, such as OptSY.
    ExpectSameLines(FormatCommonIni(), written);
}

// A file of the older layout (before "IniFiletype=" and the low-loss standards): display format
// 18 and above moved up by one, sources above 26 by six; the lines after the old file's end keep
// their settings.
TEST(CommonIni, OlderLayoutIsConverted) {
    // A value other than the default, so that "kept" can be told from "reset to the default" after
    // the read.
    Calibration.CVF = 0.5;
    ASSERT_TRUE(ReadCommonIni(SettingsFixturePath("QUCommon-layout0.ini")));
    // By the rule above, 19 comes from a stored 18 and 17 stays as it is. For the sources 33 is 27
    // + 6, 36 is 30 + 6, and 26 is the last number that does not move.
    EXPECT_EQ(Traces.DisplayType[1], 19);
    EXPECT_EQ(Traces.DisplayType[2], 17);
    EXPECT_EQ(Traces.TraceType[1], 33);
    EXPECT_EQ(Traces.TraceType[2], 26);
    EXPECT_EQ(Traces.TraceType[3], 36);
    EXPECT_DOUBLE_EQ(Sweep.FStart, 5e6);
    EXPECT_EQ(Traces.MaxChar, 'M');
    EXPECT_DOUBLE_EQ(Calibration.CVF, 0.5);
}

TEST(CommonIni, ReadingRules) {
    // Taken before any case touches the state, so it holds the initial values.
    const std::string golden = FormatCommonIni();
    // A case has four parts: its name, an edit of the golden text, a preparation of the state
    // before the read and the check after it. The preparation usually sets a value that differs
    // from both the default and the file, because only then does the check show whether the reader
    // stored, kept or reset the field.
    const std::vector<TReadingCase> cases = {
        {"a layout of another version keeps the display formats",
         [](const std::string& t) { return WithLine(WithLine(t, "IniFiletype=", "IniFiletype=2"), "DisplayType1=", "DisplayType1=30"); },
         [] { Traces.DisplayType[1] = 4; }, [] { EXPECT_EQ(Traces.DisplayType[1], 4); }},
        {"a format or source out of range is not taken",
         [](const std::string& t) { return WithLine(WithLine(t, "DisplayType1=", "DisplayType1=36"), "TraceType2=", "TraceType2=-1"); },
         [] {}, [] { EXPECT_EQ(Traces.DisplayType[1], 0); EXPECT_EQ(Traces.TraceType[2], 1); }},
        {"a scale of 0 or below per division becomes 1",
         [](const std::string& t) {
             // Zero and a negative scale both end as 1. Trace 1 is not edited and still reads 10,
             // which shows that the correction works per trace.
             return WithLine(WithLine(t, "YPerDiv3=", "YPerDiv3=0.00000000000000E+000"), "YPerDiv2=", "YPerDiv2=-5.00000000000000E+000");
         },
         [] {}, [] { EXPECT_EQ(Traces.YPerDiv[3], 1); EXPECT_EQ(Traces.YPerDiv[2], 1); EXPECT_EQ(Traces.YPerDiv[1], 10); }},
        {"an enabled trace always has its check box",
         [](const std::string& t) { return WithLine(WithLine(t, "NumGraphs=", "NumGraphs=5"), "CheckBoxes=", "CheckBoxes=2"); },
         [] {},
         [] {
             // Both keys are bit masks with bit 0 for trace 1, and element 0 of the arrays is
             // unused. NumGraphs=5 is binary 101 and enables traces 1 and 3. CheckBoxes=2 names
             // trace 2 alone, and the enabled traces are added to it.
             EXPECT_EQ(Traces.TraceEnabled, (std::array<bool, 7>{false, true, false, true, false, false, false}));
             EXPECT_EQ(Traces.TraceCheckBoxShown, (std::array<bool, 7>{false, true, true, true, false, false, false}));
         }},
        {"averaging and peak hold together is neither",
         [](const std::string& t) { return WithLine(t, "Average=", "Average=3"); },
         [] { Traces.AveragingOn = true; }, [] { EXPECT_FALSE(Traces.AveragingOn); EXPECT_FALSE(Traces.PeakHoldOn); }},
        {"without the low-loss standards' count the reading stops there",
         [](const std::string& t) { return WithLine(WithLine(WithLine(t, "NumLLCStandards=", ""), "CVF=", "CVF= 9.00000000000000E-0001"), "MaxChar=", "MaxChar=77"); },
         [] { Calibration.CVF = 0.5; Tools.PSweepExpr = "db(S11)"; },
         [] {
             // The file says 0.9, but this line lies behind the stop, so the prepared 0.5 remains.
             // The expression before the stop has already been replaced: what was read up to there
             // stays in force.
             EXPECT_DOUBLE_EQ(Calibration.CVF, 0.5);
             EXPECT_EQ(Tools.PSweepExpr, "db(S21)");  // group 19, before the stop
             EXPECT_EQ(Traces.MaxChar, 'M');
         }},
        {"a missing caption stays, a long one is cut to eight characters",
         [](const std::string& t) { return WithLine(WithLine(t, "ParserCaption2=", ""), "ParserCaption3=", "ParserCaption3=TenLetters"); },
         [] { Traces.CustomTraceCaptions[2] = "Mine"; },
         [] { EXPECT_EQ(Traces.CustomTraceCaptions[2], "Mine"); EXPECT_EQ(Traces.CustomTraceCaptions[3], "TenLette"); }},
        {"the display state's mark is taken off the comment",
         [](const std::string& t) { return WithLine(t, "IStateComment=", "IStateComment=Disp.State: bench setup"); },
         [] {}, [] { EXPECT_EQ(Files.StateComment, "bench setup"); }},
        {"the current column widths are written only; the stored ones are read",
         [](const std::string& t) { return WithLine(t, "CrystColWidth0=", "CrystColWidth0=77"); },
         [] {}, [] { EXPECT_EQ(Tools.CrystColWidth[0], 50); }},
        {"the stored column widths",
         [](const std::string& t) {
             // The key occurs twice in the file and WithLine changes the first occurrence, as the
             // case before shows. The second one has to be found by counting.
             std::vector<std::string> lines = SettingsLines(t);
             int seen = 0;
             for (std::string& line : lines)
                 if (KeyOfLine(line) == "CrystColWidth0=" && ++seen == 2) line = "CrystColWidth0=77";
             return JoinSettingsLines(lines);
         },
         [] {}, [] { EXPECT_EQ(Tools.CrystColWidth[0], 77); }},
        {"the same key twice: a real first, a check box second",
         [](const std::string& t) {
             // The first OptYP0 line becomes the real 2.5 and the second becomes the check box 0.
             // A reader that looked each key up from the top of the file would take the same line
             // for both.
             const std::string once = WithLine(t, "OptYP0=", "OptYP0= 2.50000000000000E+0000");
             std::vector<std::string> lines = SettingsLines(once);
             int seen = 0;
             for (std::string& line : lines)
                 if (KeyOfLine(line) == "OptYP0=" && ++seen == 2) line = "OptYP0=0";
             return JoinSettingsLines(lines);
         },
         [] {}, [] { EXPECT_DOUBLE_EQ(Tools.OptYP0, 2.5); EXPECT_FALSE(Tools.CFY); EXPECT_TRUE(Tools.CFZ); }},
        {"annotations without their lines go to their default places and captions",
         [](const std::string& t) { return WithLine(WithLine(WithLine(t, "AnnoT3=", ""), "AnnoC5=", ""), "AnnoS1=", ""); },
         [] { Display.Annotations[3].Top = 5; Display.Annotations[5].Caption = "mine"; Display.Annotations[1].Shown = true; },
         [] {
             // Unlike a trace caption, which keeps its value when its line is missing, an
             // annotation goes back to a default, and the caption default carries its index.
             EXPECT_EQ(Display.Annotations[3].Top, 90);
             EXPECT_EQ(Display.Annotations[5].Caption, "Annotation5");
             EXPECT_FALSE(Display.Annotations[1].Shown);
         }},
        {"cursor readout on trace 0 is off", [](const std::string& t) { return WithLine(t, "CursorOn=", "CursorOn=0"); },
         [] { Traces.CursorTrace = 2; }, [] { EXPECT_EQ(Traces.CursorTrace, -1); }},
        {"cursor readout on trace 4", [](const std::string& t) { return WithLine(t, "CursorOn=", "CursorOn=4"); }, [] {},
         [] { EXPECT_EQ(Traces.CursorTrace, 4); }},
        {"missing keys that fall back instead of keeping",
         [](const std::string& t) { return WithLine(WithLine(t, "PMSize=", ""), "OptRestrictF=", ""); },
         [] { Traces.Print.MarkerSize = 20; Tools.OptRestrictF = true; },
         [] { EXPECT_EQ(Traces.Print.MarkerSize, 8); EXPECT_FALSE(Tools.OptRestrictF); }},
        {"a power level without its line keeps its level",
         [](const std::string& t) {
             return WithLine(t, "PowerLevels=",
                             "PowerLevels=3\r\nPowerLev0=-1.00000000000000E+0001\r\nPowerLev1=-2.00000000000000E+0001");
         },
         [] { Tools.PSweepLevels.assign(3, {}); Tools.PSweepLevels[2].Target = -7; },
         [] {
             // The count is 3 but the file has lines for two levels. The third entry survives with
             // -7, so setting the list's size must not clear entries that already exist.
             ASSERT_EQ(Tools.PSweepLevels.size(), 3u);
             EXPECT_EQ(Tools.PSweepLevels[1].Target, -20);
             EXPECT_EQ(Tools.PSweepLevels[2].Target, -7);
         }},
        {"without the node count neither the nodes nor the check boxes are read",
         [](const std::string& t) { return WithLine(t, "OptSN=", ""); },
         [] { Tools.OptSF = {7}; Tools.OptSY = {8}; Tools.OptSZ = {9}; Tools.CFY = false; },
         [] { EXPECT_EQ(Tools.OptSF, TFloatArray{7}); EXPECT_FALSE(Tools.CFY); }},
        {"a count beyond any list keeps the list",
         [](const std::string& t) { return WithLine(WithLine(t, "NumReSmithLines=", "NumReSmithLines=100000"), "OptSN=", "OptSN=-3"); },
         [] {}, [] { EXPECT_EQ(Display.ReSmithLines.size(), 3u); EXPECT_EQ(Tools.OptSF.size(), 5u); }},
        {"a data client acquires every S-parameter", [](const std::string& t) { return t; },
         [] { App.DataClientMode = true; }, [] { EXPECT_EQ(Sweep.EnfSweep, 15); }},
        {"retrieving the memory spaces implies saving them",
         [](const std::string& t) { return WithLine(t, "MemAuto=", "MemAuto=2"); },
         [] { Files.AutosaveMemorySpaces = false; },
         [] { EXPECT_TRUE(Files.AutosaveMemorySpaces); EXPECT_TRUE(Files.AutoretrieveMemorySpaces); }},
        {"a key whose own line is missing takes the later key's value",
         [](const std::string& t) { return WithLine(WithLine(t, "GridColor=", ""), "SmithGridColor=", "SmithGridColor=4711"); },
         [] {}, [] { EXPECT_EQ(Display.GridColor, 4711u); EXPECT_EQ(Display.SmithGridColor, 4711u); }},
        {"older clock-multiplier tables are offered for replacement at start",
         [](const std::string& t) { return WithLine(t, "MulVersionString=", "MulVersionString=QUIB3_v2"); },
         [] { App.StartingUp = true; }, [] { EXPECT_EQ(App.MultiplierUpdateMask, 4); }},
        {"... but not later", [](const std::string& t) { return WithLine(t, "MulVersionString=", "MulVersionString=QUIB3_v2"); },
         [] { App.StartingUp = false; }, [] { EXPECT_EQ(App.MultiplierUpdateMask, 0); }},
        {"a transparent screen paints the key colour",
         [](const std::string& t) { return WithLine(WithLine(t, "TransScr=", "TransScr=1"), "BackColor=", "BackColor=255"); },
         [] {}, [] { EXPECT_EQ(Display.BackColor, 255u); EXPECT_EQ(Display.DiagramBackColor, 65793u); }},
        {"the diagrams show the whole sweep range",
         [](const std::string& t) { return WithLine(WithLine(t, "FStart=", "FStart=5000000.00"), "FStop=", "FStop=7000000.50"); },
         [] { Display.DispFStart = 1; }, [] { EXPECT_EQ(Sweep.FStart, 5e6); EXPECT_EQ(Display.DispFStart, 5e6); EXPECT_EQ(Display.DispFStop, 7000000.5); }},
        {"an integer that does not convert whole gives its leading digits, an empty one 0; a flag keeps",
         [](const std::string& t) {
             // HGrid is switched off beforehand because a lenient reading of "1x" would turn it
             // on. Integers accept the leading digits, so "12ab" gives 12, while a flag needs the
             // whole text to convert.
             return WithLine(WithLine(WithLine(t, "yDivs=", "yDivs=12ab"), "xDivs=", "xDivs="), "HGrid=", "HGrid=1x");
         },
         [] { Display.HGrid = false; },
         [] { EXPECT_EQ(Display.yDivs, 12); EXPECT_EQ(Display.xDivs, 0); EXPECT_FALSE(Display.HGrid); }},
        {"no display mode switch for a colour depth", [](const std::string& t) { return WithLine(t, "ScreenDepth=", "ScreenDepth=24"); },
         [] {}, [] { EXPECT_EQ(Files.ScreenDepth, 24); }},
    };
    // Each edit receives the golden text by const reference and returns a new one, so changes do
    // not add up from case to case.
    RunReadingCases(cases, golden, [](const std::string& f) { return ReadCommonIni(f); });
}

TEST(CommonIni, MissingFileChangesNothing) {
    // The initial start is 1 MHz, as the golden file shows. A reader that fell back to defaults
    // for a missing file would be caught by the 3 MHz set here.
    Sweep.FStart = 3e6;
    EXPECT_FALSE(ReadCommonIni(ProgramFolder() + "nothing.ini"));
    EXPECT_EQ(Sweep.FStart, 3e6);
}

}  // namespace
}  // namespace quib
