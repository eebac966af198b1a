// The specification file: the text written for a table with an OPTIM line and its data sets,
// byte for byte, the same file read back, and the files a user or another program may hand
// the reader.
#include "tools/SpecFile.h"

#include "core/ProgramFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

using namespace quib;
using namespace quib::test;

namespace {

const std::string Golden = std::string(QUIB_TOOLS_FIXTURES) + "/golden.spec";

// The filled fields give the round trip something to get wrong: a line break inside the comments,
// a source in capitals that comes back in small letters, and a tenth value and tick beside the
// first ones. golden.spec holds exactly these values, so a change here needs the same change
// there.
TSpecDocument GoldenDocument() {
    TSpecDocument doc;
    doc.Title = "Band filter 14 MHz";
    doc.Identifier = "BF-14/2";
    doc.Comments = "first line\r\nsecond line";
    doc.Cells[0] = {"s21", "inmin", "13.5", "14.7", "-3", "1"};
    doc.Cells[1] = {"s21", "fcent", "-3", "0", "14", "14.2"};
    doc.Cells[2] = {"S11", "rzavg", "14", "14.2", "", "60"};  // an empty limit before a filled one
    // The OPTIM line is what makes SpecFileText write the data sets; without one the text ends
    // after the table.
    doc.Cells[3] = {"s21", "optim", "3", "1", "0", "0.01"};
    for (int n = 0; n < OptimizerDataSetCount; ++n) doc.DataSets[size_t(n)].Description = "set " + std::to_string(n);
    TOptimizerDataSet& set = doc.DataSets[1];
    set.Expression = "x1*s21+x2";
    set.Target = 15;
    set.Values[9] = " 2.500000000000E+000";
    set.Deltas[0] = "1.0E-003";
    set.Optimize[0] = set.Optimize[9] = true;
    return doc;
}

std::string Home() { return ProgramFolder(); }

// Writer and reader are each held against the stored bytes, so a mistake that both share cannot
// cancel out as it could in a pure round trip.
TEST(SpecFile, WritesTheGoldenFileAndReadsItBack) {
    const TSpecDocument doc = GoldenDocument();
    EXPECT_EQ(SpecFileText(doc), ReadFileBytes(Golden));

    TSpecDocument read;
    ASSERT_TRUE(ReadSpecFile(Golden, read));
    EXPECT_EQ(read.Title, doc.Title);
    EXPECT_EQ(read.Identifier, doc.Identifier);
    EXPECT_EQ(read.Comments, doc.Comments);
    // Words come back lower-cased; the quoted empty cell keeps its place.
    EXPECT_EQ(read.Cells[2], (std::array<std::string, 6>{"s11", "rzavg", "14", "14.2", "", "60"}));
    EXPECT_EQ(read.Cells[3], doc.Cells[3]);
    // Four lines were filled, so the fifth comes back empty.
    EXPECT_TRUE(read.Cells[4][0].empty());
    const TOptimizerDataSet& set = read.DataSets[1];
    EXPECT_EQ(set.Description, "set 1");
    EXPECT_EQ(set.Expression, "x1*s21+x2");
    EXPECT_EQ(set.Target, 15);
    // Numbers are shown as the data set page shows them.
    EXPECT_EQ(set.Values[0], " 1.000000000000E+000");
    EXPECT_EQ(set.Values[9], " 2.500000000000E+000");  // #OptEV110= is not taken for #OptEV11=
    EXPECT_EQ(set.Deltas[0], "1.0E-003");
    // This delta was left at its default, a plain 1, and comes back in the form with an exponent.
    EXPECT_EQ(set.Deltas[1], "1.0E+000");
    EXPECT_EQ(set.Optimize, (std::array<bool, 10>{true, false, false, false, false, false, false, false, false, true}));
    // The OPTIM line names set 1, yet set 2 is in the file too.
    EXPECT_EQ(read.DataSets[2].Description, "set 2");
}

TEST(SpecFile, CellsWithBlanksStayOneCell) {
    TSpecDocument doc;
    doc.Cells[0] = {"s21", "inmin", "1 2", "3\t4", "", ""};
    const std::string text = SpecFileText(doc);
    // Five blanks join the six cells, so the two empty ones at the end leave two bare blanks
    // before the line end. The line end in front belongs to the header and ties the match to a
    // whole table line.
    EXPECT_NE(text.find("\r\ns21 inmin \"1 2\" \"3\t4\"  \r\n"), std::string::npos) << text;
    TSpecDocument read;
    ReadSpecText(text, read);
    EXPECT_EQ(read.Cells[0], doc.Cells[0]);
}

TEST(SpecFile, TablesWithoutOptimLineWriteNoDataSetsAndKeepThoseLoaded) {
    TSpecDocument doc;
    doc.Cells[0] = {"s21", "inmin", "1", "2", "3", "4"};
    const std::string text = SpecFileText(doc);
    // The three header keys are written even when they are empty, and the table stops after its
    // last filled line.
    EXPECT_EQ(text, "#Title=\r\n#Identifier=\r\n#Comments=\r\ns21 inmin 1 2 3 4\r\n");
    TSpecDocument read;
    // Set before reading, to show that a text without data set keys does not reset the sets
    // already loaded.
    read.DataSets[0].Expression = "kept";
    ReadSpecText(text, read);
    EXPECT_EQ(read.DataSets[0].Expression, "kept");
}

TEST(SpecFile, ReadingRules) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void(const TSpecDocument&)> check;
    } cases[] = {
        {"an empty line is an empty table line",
         "s21 inmin 1 2 3 4\r\n\r\ns21 inmax 1 2 3 4\r\n",
         [](const TSpecDocument& d) {
             EXPECT_EQ(d.Cells[0][1], "inmin");
             // The empty line takes up row 1, so the INMAX line lands in row 2.
             EXPECT_EQ(d.Cells[1][0], "");
             EXPECT_EQ(d.Cells[2][1], "inmax");
         }},
        {"quoted words keep their case, missing words are empty",
         "\"S21\" INMIN 1\n",
         [](const TSpecDocument& d) {
             EXPECT_EQ(d.Cells[0], (std::array<std::string, 6>{"S21", "inmin", "1", "", "", ""}));
         }},
        {"without key lines the texts and data sets stay",
         "s21 time 0 0 0 0\n",
         [](const TSpecDocument& d) {
             EXPECT_EQ(d.Title, "old title");
             EXPECT_EQ(d.DataSets[3].Expression, "old");
         }},
        {"the first 40 table lines",
         [] {
             std::string s;
             // Numbering the lines shows which ones survive: 45 go in, row 39 holds the 40th, and
             // the five after it do not overwrite it.
             for (int k = 0; k < 45; ++k) s += "s21 value " + std::to_string(k) + " 0 0 0\n";
             return s;
         }(),
         [](const TSpecDocument& d) { EXPECT_EQ(d.Cells[39][2], "39"); }},
        {"values that do not convert and a list index outside the list are passed over",
         "#OptSrc0=29\n#OptSrc1=-1\n#OptSrc2=28\n#OptEV01=1e\n#OptD01=x\n#OptC01=yes\n#OptEx0=\n",
         [](const TSpecDocument& d) {
             EXPECT_EQ(d.DataSets[0].Target, 0);
             EXPECT_EQ(d.DataSets[1].Target, 0);
             // 28 is still taken as an index, while 29 and -1 leave the default 0.
             EXPECT_EQ(d.DataSets[2].Target, 28);
             EXPECT_EQ(d.DataSets[0].Values[0], "1");
             EXPECT_EQ(d.DataSets[0].Deltas[0], "1");
             // The tick was preset, so the word "yes" must not be read as clearing it.
             EXPECT_TRUE(d.DataSets[0].Optimize[0]);
             EXPECT_EQ(d.DataSets[0].Expression, "");
             EXPECT_EQ(d.Title, "old title");
         }},
        {"a key counts only at the start of its line",
         "#Comments=see #Title=wrong\n#Identifier=id\n",
         [](const TSpecDocument& d) {
             EXPECT_EQ(d.Title, "old title");
             EXPECT_EQ(d.Identifier, "id");
             EXPECT_EQ(d.Comments, "see #Title=wrong");
         }},
        {"NUL bytes and an endless line",
         std::string("s21\0inmin 1 2 3 4\n", 18) + std::string(200000, 'x') + "\n#Title=t\n",
         [](const TSpecDocument& d) {
             // The line with the NUL takes up row 0 only, and the run of 200000 characters is cut
             // to 65536 in row 1. Reading goes on at the next line, so the title key is still
             // found.
             EXPECT_EQ(d.Cells[1][0].size(), 64u * 1024);
             EXPECT_EQ(d.Title, "t");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh document, preset with values that differ from the defaults, so
        // that a field left alone can be told from one that was reset.
        TSpecDocument doc;
        doc.Title = "old title";
        doc.DataSets[3].Expression = "old";
        doc.DataSets[0].Optimize[0] = true;
        ReadSpecText(c.text, doc);
        c.check(doc);
    }
}

TEST(SpecFile, AFileThatCannotBeOpenedChangesNothing) {
    TSpecDocument doc;
    doc.Cells[0] = {"s21", "inmin", "1", "2", "3", "4"};
    EXPECT_FALSE(ReadSpecFile(Home() + "missing.spec", doc));
    // On Linux a folder can be opened for reading and fails only when it is read, so it needs its
    // own check beside the missing file.
    EXPECT_FALSE(ReadSpecFile(Home(), doc));  // a folder
    EXPECT_EQ(doc.Cells[0][1], "inmin");
}

}  // namespace
