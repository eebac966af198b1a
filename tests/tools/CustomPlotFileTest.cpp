// Custom-plot setup files: the written file byte for byte against a golden file, and the reader's
// rules for missing, unconvertible and misplaced keys.
#include "tools/CustomPlotFile.h"

#include "core/ProgramFolder.h"
#include "state/Colors.h"
#include "state/ToolsState.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace quib;
using namespace quib::test;

namespace {

std::string Fixture(const std::string& name) { return std::string(QUIB_TOOLS_FIXTURES) + "/" + name; }

// The settings the golden file holds: every kind of value away from its default.
void FilterSettings() {
    TToolsState& t = Tools;
    t.CPExprX = "f/1e6";
    t.CPExprY = "db(S21)+j*deg(S21)";
    t.CPLabX = "frequency/MHz";
    t.CPLabY = "|S21| / dB";
    t.CPLabZ = "phase / \xB0";
    t.CPLogX = true;
    t.CPLogY = 2;
    t.CPLogZ = 1;
    t.CPColY = clGreen;
    t.CPDrawGrid = false;
    t.CPDrawPoints = true;
    t.CPPreview = true;
    t.CPXNum = true;
    t.CPXFix = true;
    t.CPX0 = 1e6;
    t.CPX1 = 6e7;
    t.CPY0 = -0.125;
    t.CPY1 = 2.5e-12;
    t.CPZNum = true;
    t.CPZFix = true;
    t.CPZ0 = -180;
    t.CPZ1 = 180;
    t.CPGuide = true;
    t.CPGuideExpr = "-3";
    t.CP_PW = 640;
    t.CP_Title = "Filter CPColBack=0";
    t.CP_LineWidth = 3;
}

TEST(CustomPlotFile, WrittenFileMatchesTheGoldenFile) {
    FilterSettings();
    const std::string file = ProgramFolder() + "written.cps";
    std::string error;
    ASSERT_TRUE(WriteCustomPlotSettings(file, &error)) << error;
    EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(Fixture("filter.cps")));
}

// Read into the defaults, every setting of the file comes back as written.
TEST(CustomPlotFile, ReadingTheGoldenFileGivesItsSettings) {
    ASSERT_TRUE(ReadCustomPlotSettings(Fixture("filter.cps")));
    EXPECT_EQ(CustomPlotSettingsText(), ReadFileBytes(Fixture("filter.cps")));
    EXPECT_EQ(Tools.CPColBack, clBtnFace);
    EXPECT_EQ(Tools.CPZ0, -180);
}

// A key that is missing, a value that does not convert, a flag that is not exactly 1, and a key
// that appears only inside another line's text.
TEST(CustomPlotFile, ReaderKeepsWhatTheFileDoesNotSay) {
    const std::string file = ProgramFolder() + "partial.cps";
    WriteFileBytes(file,
                   "CPExprX=n\r\n"
                   "CPLogY=7\r\n"
                   "CPColY=blue\r\n"
                   "CPDrawGrid=2\r\n"
                   "CPDrawPoints=1\n"
                   "CPX0=12abc\r\n"
                   "CP_Title=Title with CPColBack=255 inside\r\n"
                   "CP_LineWidth=-4\r\n");
    Tools.CPColBack = clYellow;
    Tools.CPColY = clRed;
    ASSERT_TRUE(ReadCustomPlotSettings(file));
    EXPECT_EQ(Tools.CPExprX, "n");
    EXPECT_EQ(Tools.CPExprY, "n") << "missing: the default stays";
    EXPECT_EQ(Tools.CPLogY, 7) << "taken unchanged";
    EXPECT_EQ(Tools.CPColY, clRed) << "no number: kept";
    EXPECT_FALSE(Tools.CPDrawGrid) << "2 is not 1";
    EXPECT_TRUE(Tools.CPDrawPoints) << "LF line ends read alike";
    EXPECT_EQ(Tools.CPX0, 1) << "no number: kept";
    EXPECT_EQ(Tools.CP_Title, "Title with CPColBack=255 inside");
    EXPECT_EQ(Tools.CPColBack, clYellow) << "a key inside a title is not the key";
    EXPECT_EQ(Tools.CP_LineWidth, -4) << "bounded where it is drawn";

    EXPECT_FALSE(ReadCustomPlotSettings(ProgramFolder() + "missing.cps"));
}

}  // namespace
