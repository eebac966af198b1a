// The specification tester's texts: the legend and result line of the main window, the log
// file (name, head, rows) and the results export, against golden files.
#include "tools/SpecLog.h"

#include "core/ProgramFolder.h"
#include "state/CoreState.h"
#include "tools/SpecLines.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quib;
using namespace quib::test;

namespace {

const std::string Fixtures = QUIB_TOOLS_FIXTURES;
// One text for each line of FourLines, already padded. The functions under test take them as
// given, so nothing is evaluated here.
const std::vector<std::string> Results{"   -0.1234", "   2.500", "  1.2E-003", "n.a."};

TSpecLine Line(int32_t source, int32_t command, double p1, double p2, double lo, double hi) {
    return {source, uint8_t(command), p1, p2, lo, hi};
}

// A fixed time instead of the clock keeps the file name and the log's bytes repeatable. The
// one-digit hour, minute and second and the 42 ms test the zero padding, as in 09_05_07_042.
TSpecLogHead Head() {
    TSpecLogHead head;
    head.ProgramVersion = "3.1.4";
    head.DateText = "11.03.2023";
    head.Hour = 9;
    head.Minute = 5;
    head.Second = 7;
    head.Millisecond = 42;
    head.Title = "Band filter/14";
    head.Identifier = "BF";
    head.Comments = "c1\r\nc2";
    head.DataSetDescriptions = {"set 0", "set 1", "set 2", "set 3"};
    return head;
}

// Four lines: a measurement, a fitted variable, an OPTIM run of data set 1 and a renamed
// custom evaluation.
void FourLines() {
    // scX1 + 1 is the second fitted variable, which is why its name goes into OptVarNames[1].
    Tools.SpecLines = {Line(0, scInMin, 13.5, 14.7, -3, 1), Line(87, scX1 + 1, 8, 3, 0, 1),
                       Line(0, scOptim, 3, 1, 0, 0.01), Line(1, scCust0, 0, 0, -1, 1)};
    Tools.OptVarNames[1] = "res";
    Tools.CustomEvalNames[0] = "gain";
}

TEST(SpecLog, LegendStandsAboveTheLastCharacterOfEachResult) {
    // A result of 10 characters gets nine blanks and its letter, then the blank that separates the
    // results in the data line, so both lines keep the same columns.
    EXPECT_EQ(BuildSpecLegend({std::string(10, 'x'), std::string(20, 'y')}),
              "P     #: " + std::string(9, ' ') + "A " + std::string(19, ' ') + "B ");
    EXPECT_EQ(BuildSpecLegend({}), "P     #: ");
    EXPECT_EQ(BuildSpecDataLine(true, 12, {"  1.0", "n.a."}), "*    12:   1.0 n.a. ");
    // The number is right-aligned in five places after the mark and a blank. 100000 has six
    // digits, is written whole and makes the prefix one character longer.
    EXPECT_EQ(BuildSpecDataLine(false, 100000, {}), "  100000: ");
}

TEST(SpecLog, FileNameIsAnIdentifierOfTitleDateAndTime) {
    EXPECT_EQ(SpecLogFileName("Band filter/14", "11.03.2023", 9, 5, 7, 42),
              "SpecLog_Band_filter_14_11_03_2023_09_05_07_042.txt");
    // An empty title leaves a single underscore after SpecLog, not two.
    EXPECT_EQ(SpecLogFileName("", "2023-03-11", 23, 59, 59, 999), "SpecLog_2023_03_11_23_59_59_999.txt");
}

TEST(SpecLog, ASeriesWritesTheGoldenLog) {
    FourLines();
    const std::string folder = ProgramFolder() + "logs/";
    std::filesystem::create_directories(folder);
    // Empty at first: row 1 makes the name and hands it back here, and row 2 needs it to find the
    // same file.
    std::string name;
    TSpecLogWrite first = WriteSpecLog(folder, name, Head(), true, 1, Results);
    EXPECT_EQ(name, "SpecLog_Band_filter_14_11_03_2023_09_05_07_042.txt");
    EXPECT_EQ(first.Status, "Logging to file \"" + name + "\".");
    EXPECT_EQ(first.Error, "");
    const TSpecLogWrite second = WriteSpecLog(folder, name, Head(), false, 2, Results);
    // Only the row that starts a log announces the file.
    EXPECT_EQ(second.Status, "");
    EXPECT_EQ(second.Error, "");
    EXPECT_EQ(ReadFileBytes(folder + name), ReadFileBytes(Fixtures + "/golden.log"));
}

TEST(SpecLog, NothingIsWrittenWithoutItsFolderOrFile) {
    FourLines();
    std::string name = "SpecLog_gone.txt";
    EXPECT_EQ(WriteSpecLog(ProgramFolder() + "no-such-folder", name, Head(), true, 1, Results).Status,
              "Error: Logging Directory does not exist!");
    EXPECT_EQ(name, "SpecLog_gone.txt");
    // Row 2 continues a log that must already exist, so a missing file is reported and not
    // created.
    EXPECT_EQ(WriteSpecLog(ProgramFolder(), name, Head(), true, 2, Results).Status, "Error: Log File does not exist!");
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + name));
    // An empty setting logs into the program folder; a backslash separates folders.
    EXPECT_EQ(SpecLogFolder(""), ProgramFolder());
    EXPECT_EQ(SpecLogFolder("/tmp\\logs"), "/tmp/logs/");
}

TEST(SpecLog, AFailedWriteIsReported) {
    FourLines();
    // A folder holds the log's name: neither the new file nor a row can be written there.
    const std::string name0 = "SpecLog_Band_filter_14_11_03_2023_09_05_07_042.txt";
    // A folder of that name blocks the write whatever rights the test runs with, which a read-only
    // file would not do for root.
    std::filesystem::create_directories(ProgramFolder() + name0);
    std::string name;
    const TSpecLogWrite first = WriteSpecLog(ProgramFolder(), name, Head(), true, 1, Results);
    // The status names the file even though the write failed; the failure is told apart by Error,
    // which holds the full path.
    EXPECT_EQ(first.Status, "Logging to file \"" + name0 + "\".");
    EXPECT_NE(first.Error.find(ProgramFolder() + name0), std::string::npos) << first.Error;
}

TEST(SpecLog, ExportWritesTheGoldenCsv) {
    // Set here so that the comparison does not depend on the separator left in the shared state.
    Core.LocaleDecimalSeparator = ',';
    const std::vector<TSpecResultRow> rows{{"drop1.s1p", "1", Results}, {"", "2", Results}};
    EXPECT_EQ(SpecResultsCsv(rows), ReadFileBytes(Fixtures + "/golden.csv"));
}

}  // namespace
