#include "measure/MultiplierTable.h"

#include "core/FrequencyPlan.h"
#include "core/MultiplierFiles.h"
#include "core/ProgramFolder.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quib;
using quib::test::ReadFileBytes;
using quib::test::WriteFileBytes;

namespace {

// Model 1 (no premultiplier columns) or model 3 with the automatic premultiplier (seven columns).
void Model(int32_t type, bool automatic) {
    App.InstrumentType = type;
    Core.AutoPremultiplier = automatic;
    Core.Premultiplier = 3;
}

TMultRow Row(const char* f, const char* lo, const char* rf, const char* premult = "") {
    TMultRow row;
    row[2] = f;
    row[3] = lo;
    row[4] = rf;
    row[5] = premult;
    return row;
}

TMultRows ValidRows() {
    return {Row("0", "6", "5"), Row("0.01", "10", "9"), Row("3", "20", "19"), Row("16", "10", "11"), {}, {}};
}

}  // namespace

TEST(MultiplierTableCheck, RowsAndColumnsOfInputErrors) {
    Model(1, false);
    struct Case {
        int32_t row, col;
        const char* value;
        int32_t errorRow, errorCol;  // 0: good
    } cases[] = {
        {2, 2, "0", 2, 2},      // Frequency equal to the previous row's
        {3, 2, "0.005", 3, 2},  // below it
        {4, 3, "3", 4, 3},      // LO multiplier 3
        {4, 3, "21", 4, 3},
        {4, 4, "0", 4, 4},
        {4, 3, "1", 0, 0},
        {4, 3, "4", 0, 0},
        {4, 3, "20", 0, 0},
        {2, 3, "ten", 2, 3},
        {1, 2, "", 1, 2},
    };
    for (const Case& c : cases) {
        TMultRows rows = ValidRows();
        rows[static_cast<size_t>(c.row - 1)][static_cast<size_t>(c.col)] = c.value;
        TMultipliersAy table;
        const TMultCheck check = CheckMultiplierRows(rows, table);
        EXPECT_EQ(check.Good, c.errorRow == 0) << c.row << "/" << c.col << " " << c.value;
        EXPECT_EQ(check.Row, c.errorRow) << c.row << "/" << c.col << " " << c.value;
        EXPECT_EQ(check.Col, c.errorCol) << c.row << "/" << c.col << " " << c.value;
    }
    // The rows end at the first empty (or single blank) Frequency cell.
    TMultRows rows = ValidRows();
    rows[2][2] = " ";
    TMultipliersAy table;
    ASSERT_TRUE(CheckMultiplierRows(rows, table).Good);
    EXPECT_EQ(table.size(), 2u);
}

TEST(MultiplierTableCheck, PremultipliersMustBeSelectable) {
    Model(3, true);
    TMultRows rows{Row("0", "6", "5", "2"), Row("0.01", "5", "7", "5.3125"), {}};
    TMultipliersAy table;
    ASSERT_TRUE(CheckMultiplierRows(rows, table).Good);
    EXPECT_EQ(table[1].PremultIndex, 5);
    for (const char* bad : {"1", "7", "", "x"}) {
        rows[1][5] = bad;
        const TMultCheck check = CheckMultiplierRows(rows, table);
        EXPECT_FALSE(check.Good) << bad;
        EXPECT_EQ(check.Row, 2);
        EXPECT_EQ(check.Col, 5);
    }
}

TEST(MultiplierTableApply, ClosedOpenedStoredAndWritten) {
    Model(1, false);
    Core.ActiveMultipliers = BuiltInMultipliers(0);
    TMultRows rows = ValidRows();
    rows[0][2] = "0.005";  // typed first Frequency: the table starts at 0 anyway
    TMultipliersAy table;
    ASSERT_TRUE(CheckMultiplierRows(rows, table).Good);
    ASSERT_TRUE(ApplyMultiplierTable(table));
    const TMultipliersAy& active = Core.ActiveMultipliers;
    ASSERT_EQ(active.size(), 5u);
    EXPECT_EQ(active[0].Frequency, 0);
    EXPECT_EQ(active[4].Frequency, 1e99);
    EXPECT_EQ(active[4].LOMult, 10);
    EXPECT_EQ(active[4].RFMult, 11);
    EXPECT_EQ(active[2].Premult, 3) << "without premultiplier columns the rows keep theirs";
    EXPECT_EQ(Core.StoredMultipliers[0].size(), 5u) << "stored for models 1 and 2";
    for (const std::string& name : MultiplierFileNames)
        EXPECT_TRUE(std::filesystem::exists(ProgramFolder() + name)) << "all four files are written: " << name;
    EXPECT_EQ(ReadFileBytes(ProgramFolder() + "QUIB.mul").substr(0, 36), " 0.00000000000000E+0000 6 5  3.00000");
}

TEST(MultiplierTableGrid, StartFrequencyMaxClockAndCaption) {
    Model(1, false);
    Core.DDS1Clock = 12e6;
    Core.DDS2Clock = 12e6;
    EXPECT_EQ(StartFrequencyText(3), "36 MHz");
    EXPECT_EQ(StartFrequencyText(0.01), "0.12 MHz");
    EXPECT_EQ(*MaxClockText(Row("3", "20", "19", "3")), "720 MHz");
    EXPECT_FALSE(MaxClockText(Row("3", "20", "19", "")));
    EXPECT_EQ(MultiplierCaption(), "Auto Clock Multiplier Settings: Base-Clock = 12 MHz");

    Model(3, false);  // a fixed premultiplier multiplies the base clock
    Core.DDS1Clock = 35.9e6;
    EXPECT_EQ(StartFrequencyText(3), "323.1 MHz");
    EXPECT_EQ(MultiplierCaption(), "Auto Clock Multiplier Settings: Base-Clock = 3 \xB7 35.9 MHz");
}

TEST(MultiplierTableGrid, FillShowsAllButTheClosingRow) {
    Model(3, true);
    Core.DDS1Clock = Core.DDS2Clock = 12e6;
    const TMultipliersAy table = BuiltInMultipliers(2);  // 60 entries
    TMultRows rows(70);
    rows[65][2] = "stale";
    FillMultiplierRows(table, rows);
    EXPECT_EQ(rows[58][2], "143.466667");
    EXPECT_EQ(rows[58][5], "3.125");
    EXPECT_EQ(rows[58][6], "750 MHz");  // 20 * 3.125 * 12 MHz
    EXPECT_TRUE(rows[59][2].empty());
    EXPECT_TRUE(rows[65][2].empty());
}

TEST(MultiplierTableFiles, ListTextAndReading) {
    Model(1, false);
    Core.DDS1Clock = 12e6;
    TMultRows rows = ValidRows();
    EXPECT_EQ(MultiplierListText(rows), "0 6 5 \r\n0.01 10 9 \r\n3 20 19 \r\n16 10 11 \r\n");
    const std::string file = ProgramFolder() + "mine.mul";
    ASSERT_TRUE(SaveMultiplierList(file, rows));

    TMultRows back(8);
    back[6] = Row("1", "1", "1");
    std::string error;
    ASSERT_TRUE(ReadMultiplierList(file, back, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(back[1][1], "0.12 MHz");
    EXPECT_EQ(back[3][2], "16");
    EXPECT_EQ(back[3][4], "11");
    EXPECT_TRUE(back[6][2].empty()) << "the rows not read are cleared";

    // The stored tables' five fields read the same (the index is not used).
    WriteFileBytes(file, " 1.00000000000000E-0002 10 9  3.00000000000000E+0000 1\r\n\r\n5 1 1 3 1\r\n");
    ASSERT_TRUE(ReadMultiplierList(file, back, error));
    EXPECT_EQ(back[0][2], "0.01");
    EXPECT_TRUE(back[1][2].empty()) << "an empty line ends the list";

    WriteFileBytes(file, "0 6 5\r\nabc 1 1\r\n");
    ASSERT_TRUE(ReadMultiplierList(file, back, error));
    EXPECT_EQ(error, "'abc' is not a valid floating point value");
    EXPECT_EQ(back[0][2], "0");

    Model(3, true);
    WriteFileBytes(file, "0 6 5 2\r\n0.01 5 7\r\n");
    ASSERT_TRUE(ReadMultiplierList(file, back, error));
    EXPECT_EQ(error, "Error: Multiplier list file is not suitable for the current mode!");
    EXPECT_EQ(back[0][5], "2");
    EXPECT_FALSE(ReadMultiplierList(ProgramFolder() + "none.mul", back, error));
}

TEST(MultiplierTableFiles, RestoredDefaultsOfEachModel) {
    struct Case {
        int32_t type;
        bool automatic;
        double premult;
        const char* file;
        size_t entries;
    } cases[] = {{1, false, 3, "QUIB.mul", 14},
                 {3, true, 3, "QUIB3A.mul", 60},
                 {3, false, 3, "QUIB3.mul", 14},
                 {3, false, 1, "QUIB3E.mul", 14}};
    for (const Case& c : cases) {
        Model(c.type, c.automatic);
        Core.Premultiplier = c.premult;
        std::string name;
        ASSERT_TRUE(RestoreDefaultMultiplierTable(name));
        EXPECT_EQ(name, c.file);
        TMultipliersAy table;
        ASSERT_TRUE(LoadMultipliersFile(name, table));
        EXPECT_EQ(table.size(), c.entries) << name;
        TMultRows rows(80);
        std::string error;
        ASSERT_TRUE(ReadMultiplierList(ProgramFolder() + name, rows, error));
        EXPECT_EQ(error, "");
        EXPECT_FALSE(rows[c.entries - 2][2].empty()) << name;
        EXPECT_TRUE(rows[c.entries - 1][2].empty()) << name;
    }
}
