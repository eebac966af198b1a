#include "files/CalFile.h"
#include "tests/files/CalFileSample.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quib {
namespace {

using test::CalFixture;
using test::SampleCalFile;

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find("\r\n", pos);
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

size_t LineIndex(const std::vector<std::string>& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return i;
    ADD_FAILURE() << "no line starts with " << prefix;
    return 0;
}

TEST(CalFileFormat, WriterGivesTheGoldenFile) {
    EXPECT_EQ(FormatCalFile(SampleCalFile()), CalFixture("golden-v10.cal"));
}

TEST(CalFileFormat, ReadingTheGoldenFileGivesItsValuesBack) {
    const std::string golden = CalFixture("golden-v10.cal");
    for (const std::string& text : {golden, [&] {
             std::string lf;  // the same file with bare line feeds
             for (char c : golden)
                 if (c != '\r') lf += c;
             return lf;
         }()}) {
        TCalFile f;
        const TCalFileReading reading = ParseCalFile(text, f);
        ASSERT_TRUE(reading.Complete) << reading.Reason << " at line " << reading.Line;
        EXPECT_EQ(FormatCalFile(f), golden);
        // What the text itself does not show directly.
        EXPECT_EQ(f.Version, 10);
        EXPECT_EQ(f.CalStandardModel, 2);
        EXPECT_TRUE(f.PortExtOn);
        EXPECT_EQ(f.PortExtMode, 1);
        EXPECT_TRUE(f.PortExtEmbed);
        EXPECT_TRUE(f.LLCStandards.at(0).InUse);
        EXPECT_EQ(f.LLCStandards[0].Measured[1].size(), 0u);
        EXPECT_EQ(f.LLCStandards[0].Measured[2].at(0).Im, 0.875);
        const TSPL& s = f.Splines.at(0);
        EXPECT_EQ(s.Changed, 1);
        EXPECT_EQ(s.Points2.at(1).X, 3e6);  // the second component shares the abscissa
        EXPECT_EQ(s.Coeffs1.size(), 2u);
        EXPECT_EQ(f.Directions[1].Measured, 7u);
        EXPECT_TRUE(f.Directions[1].Isolation.empty());
        EXPECT_EQ(f.Directions[0].Load.at(2).Im, 0.003);
        EXPECT_EQ(f.SegmentUnits, (std::vector<double>{1e6, 1e3}));
    }
}

TEST(CalFileFormat, EveryOlderVersionReadsItsOwnRecords) {
    for (int v = 0; v <= 9; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        TCalFile f;
        const TCalFileReading reading = ParseCalFile(CalFixture("version" + std::to_string(v) + ".cal"), f);
        ASSERT_TRUE(reading.Complete) << reading.Reason << " at line " << reading.Line;
        EXPECT_EQ(f.Version, v);
        const TCalFileRecords has = CalFileRecords(v);
        EXPECT_EQ(f.CalExtModelExpr[2], has.ReflectModels ? "0.01" : "0");
        EXPECT_EQ(f.CalExtModelDelay[2], has.ReflectModels ? 4e-12 : 0);
        EXPECT_EQ(f.Comment, has.CommentAndLLC ? "old comment" : "");
        EXPECT_EQ(f.CalTThru, has.ThruModel ? 0.98 : 1);
        EXPECT_EQ(f.CalDelThru, has.ThruModel ? 2e-11 : 0);
        EXPECT_EQ(f.CalStdName, has.KitNames ? "Old.ckf" : "");
        // Files with a thru model but without the load inductance had none.
        EXPECT_EQ(f.L_Load, has.LLoad ? 2e-9 : 0);
        EXPECT_EQ(f.DelayLoad, has.DelayLoad ? 3e-12 : 0);
        EXPECT_EQ(f.Splines.size(), has.Splines ? 1u : 0u);
        // Everything else is there in every version.
        EXPECT_EQ(f.R_Load, 50);  // version 0 stored 0, which means the 50 ohm default
        EXPECT_EQ(f.C_Load, 2e-15);
        EXPECT_EQ(f.DisplayCalOption, 1);
        EXPECT_EQ(f.AcquisitionCalOption, 2);
        EXPECT_EQ(f.PortExtDelay2, 2e-10);
        EXPECT_EQ(f.PortExtTimeUnit, 4);  // 7 in the file
        EXPECT_TRUE(f.PortExtOn);
        EXPECT_EQ(f.PortExtMode, 1);
        EXPECT_EQ(f.TLineLength1, 18.37);  // the networks came with version 10
        EXPECT_EQ(f.Directions[0].Measured, 7u);
        EXPECT_EQ(f.Directions[0].Load.at(1).Re, 0.002);
        EXPECT_EQ(f.Directions[1].Measured, 0u);
        EXPECT_EQ(f.ListFreqs.at(1), 2e6);
    }
}

TEST(CalFileFormat, ListedSweepKeepsItsSegmentUnitsOnlyWhenTheyMatchTheBorders) {
    const std::string text = CalFixture("version3.cal");
    TCalFile f;
    ASSERT_TRUE(ParseCalFile(text, f).Complete);
    EXPECT_EQ(f.SweepType, 3);
    EXPECT_EQ(f.ListSegmentEnds, std::vector<int32_t>{0});
    EXPECT_EQ(f.SegmentUnits, (std::vector<double>{1e3, 1e6}));

    std::vector<std::string> lines = SplitLines(text);
    lines.resize(lines.size() - 3);
    lines.push_back("1");  // one unit for two segments: a list of another editor state
    lines.push_back(" 1.00000000000000E+0003");
    ASSERT_TRUE(ParseCalFile(JoinLines(lines), f).Complete);
    EXPECT_TRUE(f.SegmentUnits.empty());
}

TEST(CalFileFormat, FileCutShortIsIncomplete) {
    // An older writer could stop inside the border list; only a listed sweep reads on from there.
    for (const char* sweepLine : {"2 3 3 3", "2 3 3 1"}) {
        std::vector<std::string> lines = SplitLines(CalFixture("golden-v10.cal"));
        lines.at(2) = sweepLine;
        const bool listed = std::string(sweepLine) == "2 3 3 3";
        const size_t completeFrom = listed ? lines.size() : LineIndex(lines, "1  length of borderlist") + 1;
        for (size_t kept = 0; kept < lines.size(); ++kept) {
            SCOPED_TRACE(std::string(sweepLine) + ", lines kept: " + std::to_string(kept));
            TCalFile f;
            const std::vector<std::string> head(lines.begin(), lines.begin() + static_cast<long>(kept));
            const TCalFileReading reading = ParseCalFile(JoinLines(head), f);
            EXPECT_EQ(reading.HeaderRead, kept >= 1);
            EXPECT_EQ(reading.Complete, kept >= completeFrom);
            if (!reading.Complete) {
                EXPECT_EQ(reading.Line, static_cast<int32_t>(kept) + 1);
                EXPECT_EQ(reading.Reason, "the file ends early");
            }
        }
    }
}

TEST(CalFileFormat, DamagedFilesAreRefusedWhereTheDamageIs) {
    const std::vector<std::string> golden = SplitLines(CalFixture("golden-v10.cal"));
    const size_t llcCount = LineIndex(golden, "golden!!") + 1;
    const size_t firstLLCValue = llcCount + 9;
    const size_t borderEntry = LineIndex(golden, "1  length of borderlist") + 1;
    struct Case {
        const char* what;
        size_t line;
        std::string replacement;
        const char* reason;
    } cases[] = {
        {"point count 0", 2, "2 3 0 1", "the point count is out of range"},
        {"point count beyond every instrument", 2, "2 3 1048577 1", "the point count is out of range"},
        {"frequency unit 4", 3, "4 1000000.0000000 3000000.0000000", "the frequency unit is unknown"},
        {"a sweep line too short", 2, "2 3 3", "a number is missing"},
        {"a decimal comma", firstLLCValue, " 5,00000000000000E-0001 -5.00000000000000E-0001", "a value is no number"},
        {"nine LLC standards", llcCount, "9", "more than eight LLC standards"},
        {"a negative LLC count", llcCount, "-1", "a count is out of range"},
        {"a border beyond the frequency list", borderEntry, "3", "a border-list entry lies outside the frequency list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = golden;
        lines.at(c.line) = c.replacement;
        TCalFile f;
        const TCalFileReading reading = ParseCalFile(JoinLines(lines), f);
        EXPECT_FALSE(reading.Complete);
        EXPECT_TRUE(reading.HeaderRead);
        EXPECT_EQ(reading.Line, static_cast<int32_t>(c.line) + 1);
        EXPECT_EQ(reading.Reason, c.reason);
    }
}

TEST(CalFileFormat, ListedSweepNeedsBordersThatCutItIntoSegments) {
    const std::string text = CalFixture("version3.cal");
    struct Case {
        const char* border;
        bool complete;
    } cases[] = {{"0", true}, {"1", true}, {"2", false}, {"-1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.border);
        std::vector<std::string> lines = SplitLines(text);
        lines.at(LineIndex(lines, "1  length of borderlist") + 1) = c.border;
        TCalFile f;
        EXPECT_EQ(ParseCalFile(JoinLines(lines), f).Complete, c.complete);
    }
}

TEST(CalFileFormat, LibraryLineOnlyForInstrumentLibraries) {
    TCalFile f = SampleCalFile();
    f.InstrumentType = -5;
    f.LibraryName = "MyVNA";
    const std::string text = FormatCalFile(f);
    EXPECT_EQ(text.substr(0, 14), "-5 0\r\nMyVNA\r\n1");
    TCalFile back;
    ASSERT_TRUE(ParseCalFile(text, back).Complete);
    EXPECT_EQ(back.LibraryName, "MyVNA");

    f.InstrumentType = -1;  // the QF6T family has no library line
    EXPECT_EQ(FormatCalFile(f).substr(0, 8), "-1 0\r\n1\r");
}

TEST(CalFileFormat, TextsStayOnTheirLine) {
    TCalFile f = SampleCalFile();
    f.Comment = "first\r\nsecond";
    TCalFile back;
    ASSERT_TRUE(ParseCalFile(FormatCalFile(f), back).Complete);
    EXPECT_EQ(back.Comment, "first  second");
    EXPECT_EQ(back.CalStdName, "MyKit.ckf");
}

}  // namespace
}  // namespace quib
