// The data import tool's engine: clean-ups, the column split, the grid, the value formats, and
// imports of hostile tables that either give data or a clear refusal that changes nothing.
#include "files/AsciiImport.h"

#include "core/InstrumentLevels.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "scripting/parser/ComplexParser.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/ComplexExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quib;

namespace {

TEST(AsciiImport, CleanUps) {
    std::vector<std::string> lines{"1,5;2,25", "f=1\x96" "2 \x97" "3x", "1 234 567", "12  34", " 5 6"};
    ReplaceDecimalCommas(lines);
    EXPECT_EQ(lines[0], "1.5;2.25");
    CorrectNonNumericals(lines);
    EXPECT_EQ(lines[0], "1.5 2.25");
    EXPECT_EQ(lines[1], "  1-2 -3 ");
    EXPECT_EQ(RemoveSingleBlanks("1 234 567"), "1234567");
    EXPECT_EQ(RemoveSingleBlanks("12  34"), "12  34");
    EXPECT_EQ(RemoveSingleBlanks(" 5 6"), "56");
    EXPECT_EQ(RemoveSingleBlanks("a b c d"), "abcd");
}

TEST(AsciiImport, FileAndClipboardLines) {
    EXPECT_EQ(FileImportLines("1 2\r\n \t\r\n3 4\n\n5 6"), (std::vector<std::string>{"1 2", "3 4", "5 6"}));
    EXPECT_EQ(ClipboardImportLines("1 2\n\n3 4\n"), (std::vector<std::string>{"1 2", "", "3 4"}));
    EXPECT_EQ(ImportLineDisplayText("1\t2"), "1 2");
}

TEST(AsciiImport, SplitDropsRaggedAndWordyLines) {
    const std::vector<std::string> lines{
        "1e6;0.5;-0.2",          // ";" separates
        "2e6 0.4",               // one column short
        "3e6 abc 0.1",           // a word in a needed column
        "",                      // no token: no row
        "\"4e6\" 0.3 0.2 extra", // quoted token, a column beyond the needed ones
        "5e6\t0.1\t0.0",
    };
    const std::vector<TDataAy> rows = SplitRows(lines, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Values, (std::vector<double>{1e6, 0.5, -0.2}));
    EXPECT_EQ(rows[1].Values, (std::vector<double>{4e6, 0.3, 0.2}));
    EXPECT_EQ(rows[2].Values, (std::vector<double>{5e6, 0.1, 0.0}));
    EXPECT_TRUE(SplitRows(lines, 0).empty());
    // A column count no line can hold makes no room for it.
    EXPECT_TRUE(SplitRows(lines, 2000000000).empty());
}

TEST(AsciiImport, ColumnsNeededByFormat) {
    EXPECT_EQ(ImportColumnsNeeded(true, 1, 2, 0), 3);   // Real/Imag: two columns
    EXPECT_EQ(ImportColumnsNeeded(true, 5, 2, 4), 5);   // the frequency column is further
    EXPECT_EQ(ImportColumnsNeeded(false, 5, 2, 3), 2);  // frame: no frequency column
}

TEST(AsciiImport, GridOfAFrequencyColumn) {
    struct Case { TFloatArray f; int32_t grid; } cases[] = {
        {{1e6, 2e6, 3e6, 4e6}, 1},
        {{1e6, 10e6, 100e6, 1000e6}, 2},
        {{1.1e6, 1.2e6, 1.3e6, 1.4e6}, 1},
        // First and last steps agree, the middle one does not: a list, not a linear grid.
        {{1e6, 2e6, 3e6, 5e6, 6e6, 7e6}, 3},
        {{5e6, 6e6}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectImportGrid(c.f), c.grid) << c.f.size();
}

TEST(AsciiImport, ValueFormats) {
    const TDataAy row{{1e6, 20, 90}, true};
    struct Case { int32_t format, column; TComplex value; } cases[] = {
        {0, 2, {20, 90}},
        {1, 2, {0, 20}},                 // 20 at 90 degrees
        {2, 2, {0, 10}},                 // 20 dB at 90 degrees
        {3, 2, {20, 0}},
        {4, 2, {10, 0}},                 // 20 dB
    };
    for (const Case& c : cases) {
        TComplex v;
        ASSERT_TRUE(ConvertImportValue(row, c.column, c.format, v)) << c.format;
        EXPECT_NEAR(v.Re, c.value.Re, 1e-12) << c.format;
        EXPECT_NEAR(v.Im, c.value.Im, 1e-12) << c.format;
    }
    TComplex v;
    EXPECT_FALSE(ConvertImportValue(row, 0, 4, v));   // no column 0
    EXPECT_FALSE(ConvertImportValue(row, 3, 0, v));   // a second column beyond the row
    EXPECT_FALSE(ConvertImportValue(TDataAy{{1e6, 1e300}, true}, 2, 4, v));  // overflow
}

TEST(AsciiImport, SortByFirstToken) {
    std::vector<std::string> lines{"3e6 c", "1e6 a", "x y", "2e6 b"};
    SortRisingFrequency(lines);
    // A line whose first token is no number keeps its neighbours where they are.
    EXPECT_EQ(lines, (std::vector<std::string>{"1e6 a", "3e6 c", "x y", "2e6 b"}));
    std::vector<std::string> numbers{"5", "4", "3", "2", "1"};
    SortRisingFrequency(numbers);
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST(AsciiImport, DestinationNames) {
    EXPECT_EQ(ImportDestinationOfName("S11"), 1);
    EXPECT_EQ(ImportDestinationOfName("mem4"), 7);
    EXPECT_EQ(ImportDestinationOfName("Plot1"), 8);
    EXPECT_EQ(ImportDestinationOfName("plot5"), -1);
}

class AsciiImportInto : public ::testing::Test {
protected:
    void SetUp() override {
        App.StartingUp = true;  // no USB segments for the new grids
        Sweep.SweepType = 1;
        Sweep.NumPoints = 5;
        Sweep.FStart = 1e6;
        Sweep.FStop = 5e6;
        AllocatePointArrays();
        FillFrequencyGrid();
        PrepareImportParser(Parser);
        Compile("c");
    }
    void Compile(const std::string& expression) {
        Parser.Expression = expression;
        ASSERT_TRUE(Parser.Compile(0));
    }
    TComplexParser Parser;
};

TEST_F(AsciiImportInto, OneLineIntoAPlotSpaceLeavesTheSweep) {
    TImportRequest r;
    r.Format = 0;
    r.DataColumn = "2";
    r.Destination = 9;  // Plot2
    const TImportOutcome o = ImportLines({"1e6;0.5;-0.2"}, r, Parser);
    ASSERT_TRUE(o.Imported) << o.Status;
    EXPECT_EQ(o.Status, "Conversion successful. 1 lines converted");
    ASSERT_EQ(Sweep.PlotSpaces[1].size(), 1u);
    EXPECT_EQ(Sweep.PlotSpaces[1][0].Freq, 1e6);
    test::ExpectComplexNear(Sweep.PlotSpaces[1][0].Value, {0.5, -0.2}, 1e-15);
    EXPECT_EQ(Sweep.NumPoints, 5);
    EXPECT_EQ(Sweep.FStop, 5e6);
    // The plot space shows resampled on the sweep's grid.
    test::ExpectComplexNear(DataSpaceBlock(24)[3], {0.5, -0.2}, 1e-12);
}

TEST_F(AsciiImportInto, ReflectionTakesTheGridAndSwitchesPortExtensionsOff) {
    Calibration.PortExtOn = true;
    Compile("c*2");
    TImportRequest r;
    r.Format = 3;  // Mag
    r.Destination = 1;  // S11
    const TImportOutcome o = ImportLines({"1e6 0.1", "2e6 0.2", "3e6 0.3"}, r, Parser);
    ASSERT_TRUE(o.Imported) << o.Status;
    EXPECT_FALSE(Calibration.PortExtOn);
    EXPECT_EQ(Sweep.NumPoints, 3);
    EXPECT_EQ(Sweep.Frequencies, (TFloatArray{1e6, 2e6, 3e6}));
    EXPECT_DOUBLE_EQ(DataSpaceBlock(1)[2].Re, 0.6);
    ASSERT_EQ(Calibration.UndeembeddedS[1].size(), 3u);
    EXPECT_DOUBLE_EQ(Calibration.UndeembeddedS[1][1].Re, 0.4);
}

TEST_F(AsciiImportInto, ExpressionSeesFrequency) {
    Compile("1/c+f/1e6");
    TImportRequest r;
    r.Format = 3;
    r.Destination = 8;
    ASSERT_TRUE(ImportLines({"2e6 4"}, r, Parser).Imported);
    test::ExpectComplexNear(Sweep.PlotSpaces[0][0].Value, {2.25, 0}, 1e-12);
}

TEST_F(AsciiImportInto, FrameGivesTheFrequencies) {
    TImportRequest r;
    r.FreqFromFrame = true;
    r.FrameStart = "1";
    r.FrameStop = "1000";
    r.FrameUnit = 2;  // MHz
    r.FrameGrid = 1;  // log
    r.Format = 4;
    r.DataColumn = "1";
    r.Destination = 10;
    ASSERT_TRUE(ImportLines({"0", "20", "40", "60"}, r, Parser).Imported);
    ASSERT_EQ(Sweep.PlotSpaces[2].size(), 4u);
    EXPECT_NEAR(Sweep.PlotSpaces[2][1].Freq, 10e6, 1e-3);
    EXPECT_NEAR(Sweep.PlotSpaces[2][3].Value.Re, 1000, 1e-9);
    EXPECT_EQ(Sweep.PlotSweepType[2], 2);
    // One line cannot be spaced.
    EXPECT_FALSE(ImportLines({"0"}, r, Parser).Imported);
}

// A hostile table: ragged rows, words where numbers belong, columns and counts far beyond
// reason. Each either gives data or a refusal that says why and changes nothing.
TEST_F(AsciiImportInto, HostileTablesGiveDataOrAClearRefusal) {
    const TComplex before = DataSpaceBlock(0)[2] = {7, 7};
    const auto unchanged = [&] {
        EXPECT_EQ(Sweep.NumPoints, 5);
        test::ExpectComplexNear(DataSpaceBlock(0)[2], {before.Re, before.Im}, 0);
        EXPECT_TRUE(Sweep.PlotSpaces[0].empty());
    };
    TImportRequest r;
    r.Format = 0;
    r.Destination = 0;
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        TImportRequest request;
        std::string status;
        std::string box;
    };
    TImportRequest farColumn = r;
    farColumn.DataColumn = "2000000000";
    TImportRequest noInteger = r;
    noInteger.DataColumn = "2x";
    TImportRequest badFreqColumn = r;
    badFreqColumn.FreqColumn = "0";
    TImportRequest dbValue = r;
    dbValue.Format = 4;
    TImportRequest inGHz = r;
    inGHz.FreqColumnUnit = 3;
    TImportRequest badFrame = r;
    badFrame.FreqFromFrame = true;
    badFrame.FrameStart = "one";
    const std::vector<Case> cases{
        {"only words", {"freq re im", "a b c"}, r, "Conversion Error! Not enough columns or delete odd lines.", ""},
        {"no lines", {}, r, "Conversion Error! Not enough columns or delete odd lines.", ""},
        {"column far away", {"1 2 3"}, farColumn, "Conversion Error! Not enough columns or delete odd lines.", ""},
        {"column no integer", {"1 2 3"}, noInteger, "", "'2x' is not a valid integer value"},
        {"frequency column 0", {"1 2 3"}, badFreqColumn, "Error: Frequency column not available!", ""},
        {"frame start no number", {"1 2 3", "2 3 4"}, badFrame, "Error: Illegal numeric input!", ""},
        {"number beyond any double", {"1e6 1e999 0"}, r, "Conversion Error! Not enough columns or delete odd lines.", ""},
        {"overflowing dB value", {"1e6 1e300"}, dbValue, "ERROR: invalid numeric value or overflow!", ""},
        {"overflowing frequency", {"1e300 1 0"}, inGHz, "ERROR: invalid numeric value or overflow!", ""},
    };
    for (const Case& c : cases) {
        const TImportOutcome o = ImportLines(c.lines, c.request, Parser);
        EXPECT_FALSE(o.Imported) << c.what;
        EXPECT_EQ(o.Status, c.status) << c.what;
        EXPECT_EQ(o.ErrorBox, c.box) << c.what;
        unchanged();
    }

    // More lines than a data space can hold.
    std::vector<std::string> many(size_t(GetMaxDataPoints()) + 1, "1e6 0.5 0");
    const TImportOutcome tooMany = ImportLines(many, r, Parser);
    EXPECT_FALSE(tooMany.Imported);
    EXPECT_EQ(tooMany.ErrorBox, "Max. allowed number of Datapoints = " + std::to_string(GetMaxDataPoints()));
    unchanged();

    // The ragged table with some good lines: they are the data.
    const TImportOutcome mixed =
        ImportLines({"# header", "1e6 0.1 0.2", "2e6 0.3", "3e6 text 0.1", "4e6 0.5 0.6 7 8 9"}, r, Parser);
    ASSERT_TRUE(mixed.Imported) << mixed.Status;
    EXPECT_EQ(Sweep.NumPoints, 2);
    EXPECT_EQ(Sweep.Frequencies, (TFloatArray{1e6, 4e6}));
    test::ExpectComplexNear(DataSpaceBlock(0)[1], {0.5, 0.6}, 0);
}

}  // namespace
