#include "measure/FrequencyList.h"

#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "measure/DataSpaces.h"
#include "measure/GridRows.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

using namespace quib;
using quib::test::ReadFileBytes;
using quib::test::WriteFileBytes;

namespace {

TListRows Table(size_t rows) { return TListRows(rows); }

}  // namespace

TEST(FrequencyListFile, LenientFields) {
    struct Case {
        const char* line;
        TListRow fields;
    } cases[] = {
        {"  1, 2 ,MHz ,  11", {"1", "2", "MHz", "11"}},
        {"1,2", {"1", "2", "", ""}},
        {"1\t\t2,,,kHz 5", {"1", "2", "kHz", "5"}},
        {",,, 5,6,7,8,9", {"5", "6", "7", "8"}},
        {"1;2,3", {"1;2", "3", "", ""}},  // only commas, blanks and tabs separate
        {"1,2\r", {"1", "2", "", ""}},
        {"", {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        TListRows rows = Table(1);
        ReadFListText(c.line, rows);
        EXPECT_EQ(rows[0], c.fields) << '"' << c.line << '"';
    }
}

TEST(FrequencyListFile, ReadingClearsTheTableAndGrowsIt) {
    TListRows rows = Table(10);
    for (TListRow& row : rows) row = {"9", "9", "Hz", "9"};
    EXPECT_TRUE(ReadFListText("1,2,MHz,3\r\n4,5,kHz,6\r\n", rows));
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[1], (TListRow{"4", "5", "kHz", "6"}));
    for (size_t r = 2; r < rows.size(); ++r) EXPECT_EQ(rows[r], TListRow{}) << r;

    // A file longer than the table: the table grows, no line is lost.
    std::string text;
    for (int i = 0; i < 30; ++i) text += "1,2,MHz," + IntToStr(i + 1) + "\r\n";
    EXPECT_TRUE(ReadFListText(text, rows));
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[29][3], "30");

    // Success needs a fourth field on the last line.
    EXPECT_FALSE(ReadFListText("1,2,MHz,3\r\n1,2", rows));
    EXPECT_FALSE(ReadFListText("", rows));
}

TEST(FrequencyListFile, TableNeverGrowsBeyondItsLimit) {
    std::string text;
    for (size_t i = 0; i < MaxListRows + 5; ++i) text += "1\n";
    TListRows rows = Table(1);
    ReadFListText(text, rows);
    EXPECT_EQ(rows.size(), MaxListRows);
}

TEST(FrequencyListFile, WriterAndRoundTrip) {
    TListRows rows = Table(5);
    rows[0] = {"1", "30", "MHz", "100"};
    rows[1] = {"0.5", "1", "GHz", "7"};
    rows[3] = {"8", "9", "Hz", "1"};  // after an empty row: not written
    EXPECT_EQ(FListText(rows), "1,30,MHz,100\r\n0.5,1,GHz,7\r\n");
    EXPECT_EQ(FListText(Table(3)), ",,,\r\n") << "row 1 is written even when empty";

    const std::string file = ProgramFolder() + "FList.csv";
    ASSERT_TRUE(SaveFListFile(file, rows));
    EXPECT_EQ(ReadFileBytes(file), "1,30,MHz,100\r\n0.5,1,GHz,7\r\n");
    TListRows back = Table(5);
    ASSERT_TRUE(LoadFListFile(file, back));
    EXPECT_EQ(back[0], rows[0]);
    EXPECT_EQ(back[1], rows[1]);
    EXPECT_EQ(back[3], TListRow{});

    // A file that is not there leaves the table alone.
    EXPECT_FALSE(LoadFListFile(ProgramFolder() + "missing.csv", back));
    EXPECT_EQ(back[0], rows[0]);
}

TEST(FrequencyListBuild, SegmentsPointsAndEnds) {
    TListRows rows = Table(4);
    rows[0] = {"1", "2", "MHz", "3"};
    rows[1] = {"5", "5", "kHz", "1"};
    const TListBuild b = BuildFrequencyList(rows);
    EXPECT_EQ(b.Result, 0);
    EXPECT_EQ(b.Points, (TFloatArray{1e6, 1.5e6, 2e6, 5000}));
    EXPECT_EQ(b.SegmentEnds, (std::vector<int32_t>{2}));
    ASSERT_EQ(b.Segments.size(), 2u);
    EXPECT_EQ(b.Segments[1].UnitFactor, 1e3);

    // Descending and overlapping segments stay as typed; an empty unit is Hz.
    rows[0] = {"3", "1", "", "3"};
    rows[1] = {"2", "2", "HZ", "2"};
    EXPECT_EQ(BuildFrequencyList(rows).Points, (TFloatArray{3, 2, 1, 2, 2}));
}

TEST(FrequencyListBuild, InputErrors) {
    struct Case {
        TListRow second;
        int32_t result;
        const char* status;
    } cases[] = {
        {{"1", "2", "MHZ", "3"}, 0, ""},  // case is ignored
        {{"1", "2", "Mhz.", "3"}, 2, "Input error in Line 2!"},
        {{"1", "2", "MHz", "0"}, 2, "Input error in Line 2!"},
        {{"1", "2", "MHz", "2.5"}, 2, "Input error in Line 2!"},
        {{"1", "x", "MHz", "3"}, 2, "Input error in Line 2!"},
        {{"", "2", "MHz", "3"}, 0, ""},  // an empty start ends the list normally
    };
    for (const Case& c : cases) {
        TListRows rows = Table(3);
        rows[0] = {"1", "2", "MHz", "3"};
        rows[1] = c.second;
        const TListBuild b = BuildFrequencyList(rows);
        EXPECT_EQ(b.Result, c.result) << c.second[2] << " " << c.second[3];
        EXPECT_EQ(b.Status, c.status);
        EXPECT_EQ(b.Points.empty(), c.result != 0);
    }

    TListRows rows = Table(3);
    const TListBuild empty = BuildFrequencyList(rows);
    EXPECT_EQ(empty.Result, 1);
    EXPECT_EQ(empty.Status, "Empty list not allowed, fill at least one line!");
}

TEST(FrequencyListBuild, NoListBeyondThePointLimit) {
    App.InstrumentType = 3;  // 65,000 points
    TListRows rows = Table(3);
    rows[0] = {"1", "2", "MHz", "60000"};
    rows[1] = {"3", "4", "MHz", "5001"};
    EXPECT_EQ(BuildFrequencyList(rows).Result, 2);
    rows[1][3] = "5000";
    const TListBuild b = BuildFrequencyList(rows);
    EXPECT_EQ(b.Result, 0);
    EXPECT_EQ(b.Points.size(), 65000u);
    rows[0][3] = "2000000000";  // no 16 GB list
    EXPECT_EQ(BuildFrequencyList(rows).Result, 1);
}

TEST(FrequencyListEditing, SegmentsDummyListAndRowCommands) {
    TAFList segments{{1e6, 30e6, 100, 1e6}, {500, 2500, 3, 1}, {2e9, 3e9, 11, 1e9}};
    EXPECT_EQ(SegmentRows(segments),
              (TListRows{{"1", "30", "MHz", "100"}, {"500", "2500", "Hz", "3"}, {"2", "3", "GHz", "11"}}));

    Sweep.FStart = 1e6;
    Sweep.FStop = 60e6;
    Sweep.NumPoints = 200;
    EXPECT_EQ(DummyListRows(), (TListRows{{"1000", "30500", "kHz", "200"}, {"30.5", "60", "MHz", "200"}}));
    Sweep.FStart = 1234567;
    EXPECT_EQ(DummyListRows()[0][0], "1234.6");  // 5 significant digits

    TListRows rows{{"a", "", "", ""}, {"b", "", "", ""}, {"c", "", "", ""}};
    InsertGridRow(rows, 1);
    EXPECT_EQ(rows, (TListRows{{"a", "", "", ""}, {}, {"b", "", "", ""}}));
    DeleteGridRow(rows, 0);
    EXPECT_EQ(rows, (TListRows{{}, {"b", "", "", ""}, {}}));
    InsertGridRow(rows, 7);  // outside the table
    EXPECT_EQ(rows.size(), 3u);
}

TEST(FrequencyListEditing, ClosingWithTheSameListKeepsTheCalibration) {
    Sweep.SweepType = 3;
    Sweep.NumPoints = 3;
    AllocatePointArrays();
    const TFloatArray opened{1e6, 1.5e6, 2e6};
    Calibration.CalStatus[0] = 7;
    EXPECT_FALSE(ApplyListFrequencies({1e6 + 0.05, 1.5e6, 2e6 - 0.09}, opened));
    EXPECT_EQ(Calibration.CalStatus[0], 7u);
    EXPECT_TRUE(ApplyListFrequencies({1e6, 1.6e6, 2e6}, opened));
    EXPECT_EQ(Calibration.CalStatus[0], 0u);
    EXPECT_EQ(Sweep.Frequencies, (TFloatArray{1e6, 1.6e6, 2e6}));
    EXPECT_TRUE(FrequencyListsDiffer({1, 2}, {1, 2, 3}));
}
