#include "core/MultiplierFiles.h"

#include "core/FrequencyPlan.h"
#include "core/ProgramFolder.h"
#include "state/AppState.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace quib;

namespace {

const std::string UpdateQuestion =
    "This software version offers updated clock multiplier tables.\n\rDo you want to update them?";
const std::string UpdateCaption = "Announcement: (will only show once)";

class MultiplierFiles : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& name : MultiplierFileNames) std::remove((ProgramFolder() + name).c_str());
    }
    static void Write(const std::string& name, const std::string& text) {
        test::WriteFileBytes(ProgramFolder() + name, text);
    }
};

bool SameRow(const TMultiplierEntry& a, const TMultiplierEntry& b) {
    return a.Frequency == b.Frequency && a.LOMult == b.LOMult && a.RFMult == b.RFMult &&
           a.Premult == b.Premult && a.PremultIndex == b.PremultIndex;
}

void ExpectSameTable(const TMultipliersAy& actual, const TMultipliersAy& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(SameRow(actual[i], expected[i])) << what << " row " << i;
}

TEST_F(MultiplierFiles, BuiltInTablesAreUsableAsTheyStand) {
    const TMultipliersAy fixed = BuiltInMultipliers(0);
    const TMultipliersAy autoPremult = BuiltInMultipliers(2);
    ASSERT_EQ(fixed.size(), 14u);
    ASSERT_EQ(autoPremult.size(), 60u);
    for (int k : {1, 3}) ExpectSameTable(BuiltInMultipliers(k), fixed, "fixed premultiplier");
    EXPECT_TRUE(SameRow(fixed[1], {0.01, 10, 9, 3, 1}));
    EXPECT_TRUE(SameRow(fixed[12], {36, 14, 15, 3, 1}));
    EXPECT_TRUE(SameRow(autoPremult[0], {0, 6, 5, 2, 0}));
    EXPECT_TRUE(SameRow(autoPremult[3], {6.016667, 11, 10, 5.3125, 5}));
    EXPECT_TRUE(SameRow(autoPremult[58], {143.466667, 20, 19, 3.125, 2}));

    // What the sweep relies on: rows from 0 up, strictly increasing, closed at 1e99; multipliers
    // the DDS accepts; premultipliers the instrument can select, each with the index the segment
    // table sends for it.
    for (const TMultipliersAy* table : {&fixed, &autoPremult}) {
        EXPECT_EQ(table->front().Frequency, 0);
        EXPECT_EQ(table->back().Frequency, 1e99);
        for (size_t i = 0; i < table->size(); ++i) {
            const TMultiplierEntry& e = (*table)[i];
            if (i > 0) {
                EXPECT_GT(e.Frequency, (*table)[i - 1].Frequency) << i;
            }
            for (int32_t mult : {e.LOMult, e.RFMult})
                EXPECT_TRUE(mult == 1 || (mult >= 4 && mult <= 20)) << i;
            ASSERT_GE(e.PremultIndex, 0) << i;
            ASSERT_LE(e.PremultIndex, 8) << i;
            EXPECT_EQ(Core.PremultiplierTable[e.PremultIndex], e.Premult) << i;
        }
    }
}

TEST_F(MultiplierFiles, FileReadsIntoATableThatEndsAt1e99) {
    Write("QUIB3.mul", "0.5 6 5 3 1\r\n3.25 20 19 2 0\n\n17 11 13\r\n");
    TMultipliersAy table{{7, 7, 7, 7, 7}};
    ASSERT_TRUE(LoadMultipliersFile("QUIB3.mul", table));
    // The first row starts at 0 whatever the file says; an empty line is no row; a missing
    // field is 0.
    ExpectSameTable(table, {{0, 6, 5, 3, 1}, {3.25, 20, 19, 2, 0}, {17, 11, 13, 0, 0}, {1e99, 11, 13, 0, 0}},
                    "three rows");
}

TEST_F(MultiplierFiles, UnusableFileGivesAnEmptyTable) {
    struct Case { const char* what; const char* text; bool opened; } cases[] = {
        {"one row", "0 6 5 3 1\r\n", true},
        {"empty file", "", true},
        {"a field that is not a number", "0 6 5 3 1\r\n3 x 19 3 1\r\n", false},
        {"a fraction where an integer belongs", "0 6 5 3 1\r\n3 20.5 19 3 1\r\n", false},
    };
    for (const auto& c : cases) {
        Write("QUIB.mul", c.text);
        TMultipliersAy table{{7, 7, 7, 7, 7}};
        EXPECT_EQ(LoadMultipliersFile("QUIB.mul", table), c.opened) << c.what;
        EXPECT_TRUE(table.empty()) << c.what;
    }
    TMultipliersAy table{{7, 7, 7, 7, 7}};
    EXPECT_FALSE(LoadMultipliersFile("missing.mul", table));
    EXPECT_TRUE(table.empty());

    std::string huge;
    for (int i = 0; i < 5000; ++i) huge += std::to_string(i) + " 6 5 3 1\r\n";
    Write("QUIB.mul", huge);
    EXPECT_FALSE(LoadMultipliersFile("QUIB.mul", table));
    EXPECT_TRUE(table.empty());
}

TEST_F(MultiplierFiles, TablesSurviveWritingAndReading) {
    const TMultipliersAy own{{0, 6, 5, 3, 1}, {2.5, 20, 19, 3.125, 2}, {1e99, 20, 19, 3.125, 2}};
    Core.StoredMultipliers = {BuiltInMultipliers(0), own, BuiltInMultipliers(2), BuiltInMultipliers(3)};
    ASSERT_TRUE(SaveMultiplierTableFiles());
    for (int k = 0; k < 4; ++k) {
        TMultipliersAy table;
        ASSERT_TRUE(LoadMultipliersFile(MultiplierFileNames[k], table));
        // The closing row is not written; reading closes the table with a copy of the last row
        // (the built-in tables close with other multipliers, which no frequency reaches).
        TMultipliersAy expected = Core.StoredMultipliers[k];
        expected.back() = expected[expected.size() - 2];
        expected.back().Frequency = 1e99;
        ExpectSameTable(table, expected, MultiplierFileNames[k].c_str());
    }
}

TEST_F(MultiplierFiles, MissingOrUnusableFilesFallBackToTheBuiltInTables) {
    App.InstrumentType = 3;
    Core.AutoPremultiplier = true;
    Write("QUIB.mul", "0 6 5 3 1\r\n");  // a single row is no table
    Write("QUIB3E.mul", "0 4 4 3 1\r\n1.5 8 8 3 1\r\n");
    LoadMultiplierTableFiles();
    ExpectSameTable(Core.StoredMultipliers[0], BuiltInMultipliers(0), "QUIB.mul");
    ExpectSameTable(Core.StoredMultipliers[1], BuiltInMultipliers(1), "QUIB3.mul");
    ExpectSameTable(Core.StoredMultipliers[2], BuiltInMultipliers(2), "QUIB3A.mul");
    ExpectSameTable(Core.StoredMultipliers[3], {{0, 4, 4, 3, 1}, {1.5, 8, 8, 3, 1}, {1e99, 8, 8, 3, 1}},
                    "QUIB3E.mul");
    // Model 3 with the automatic premultiplier sweeps with the third table.
    ExpectSameTable(Core.ActiveMultipliers, BuiltInMultipliers(2), "active");
}

TEST_F(MultiplierFiles, UpdateRequestAsksOnceAndReplacesOnlyTheMarkedFiles) {
    const std::string own = "0 4 4 2 0\r\n1.5 8 8 2 0\r\n";
    const TMultipliersAy ownTable{{0, 4, 4, 2, 0}, {1.5, 8, 8, 2, 0}, {1e99, 8, 8, 2, 0}};
    struct Case { int answer; bool replaced; } cases[] = {{IDOK, true}, {IDCANCEL, false}};
    for (const auto& c : cases) {
        for (const std::string& name : MultiplierFileNames) Write(name, own);
        Core.StoredMultipliers = {};
        App.MultiplierUpdateMask = 4;  // "QUIB3A.mul" only
        {
            TTestDialogs dialogs;
            dialogs.AnswerMessage(UpdateQuestion, c.answer, UpdateCaption);
            LoadMultiplierTableFiles();
        }
        EXPECT_EQ(App.MultiplierUpdateMask, 0);
        for (int k = 0; k < 4; ++k) {
            const TMultipliersAy expected = k == 2 && c.replaced ? BuiltInMultipliers(2) : ownTable;
            ExpectSameTable(Core.StoredMultipliers[k], expected, MultiplierFileNames[k].c_str());
        }
    }

    // Without a request nothing is asked (the responder fails the test on any prompt).
    TTestDialogs dialogs;
    LoadMultiplierTableFiles();
    ExpectSameTable(Core.StoredMultipliers[2], ownTable, "no request");
}

}  // namespace
