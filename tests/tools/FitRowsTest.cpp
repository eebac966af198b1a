/*
 * Checks the commands that move, insert, delete and clear rows in the fitting tool's tables,
 * without any window. Rows are written as short texts, turned into a vector, changed through
 * TRowCommands and turned back into text for comparison. The commands work directly on the
 * caller's vector and return whether they did anything. Row numbers start at 1, so the vectors
 * carry an unused entry 0.
 */
#include "tools/FitRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quib;

namespace {

// Five rows written as "alias:text" ("-" an unoccupied row holding "1"); entry 0 unused.
std::vector<TSubRow> Rows(std::initializer_list<const char*> rows) {
    // The unused entry 0 makes a row's number its index.
    std::vector<TSubRow> r(1);
    for (const char* s : rows) {
        const std::string t = s;
        // Any other entry needs a colon, which separates alias from text: b:2 gives alias b and
        // text 2, and :5 an empty alias with text 5.
        if (t == "-") r.push_back(ResetSubRow());
        else r.push_back({t.substr(0, t.find(':')), t.substr(t.find(':') + 1)});
    }
    return r;
}

std::string Text(const std::vector<TSubRow>& rows) {
    std::string s;
    for (size_t k = 1; k < rows.size(); ++k) {
        if (k > 1) s += " ";
        // A dash stands for an empty alias together with the text 1; a row with another text is
        // printed in full even without an alias.
        s += rows[k].Alias.empty() && rows[k].Text == "1" ? "-" : rows[k].Alias + ":" + rows[k].Text;
    }
    return s;
}

// Where a command is refused, the expected rows equal the given ones: a refusal must not leave the
// table half changed.
TEST(FitRows, Commands) {
    struct Case {
        const char* what;
        std::initializer_list<const char*> rows;
        int command;  // 0 up, 1 down, 2 insert, 3 delete, 6 clear, 7 all up, 8 all down
        // 0 for the commands on the whole table, which take no row.
        int row;
        bool done;
        const char* expected;
    } cases[] = {
        {"up into a free row", {"-", "b:2", "-"}, 0, 2, true, "b:2 - -"},
        {"up into an occupied row", {"a:1x", "b:2", "-"}, 0, 2, false, "a:1x b:2 -"},
        {"up on row 1", {"a:1x", "-", "-"}, 0, 1, false, "a:1x - -"},
        {"down on the last row", {"-", "-", "c:3"}, 1, 3, false, "- - c:3"},
        {"down into a free row", {"a:1x", "-", "-"}, 1, 1, true, "- a:1x -"},
        {"a text without alias counts as free", {":5", "b:2", "-"}, 0, 2, true, "b:2 - -"},
        {"insert pushes down", {"a:1x", "b:2", "-"}, 2, 1, true, "- a:1x b:2"},
        {"insert with the last row occupied", {"a:1x", "-", "c:3"}, 2, 1, false, "a:1x - c:3"},
        {"insert on the last row", {"-", "-", "-"}, 2, 3, false, "- - -"},
        {"delete pulls up", {"a:1x", "b:2", "c:3"}, 3, 1, true, "b:2 c:3 -"},
        {"clear", {"a:1x", "b:2", "c:3"}, 6, 2, true, "a:1x - c:3"},
        {"all up needs row 1 free, even with text 1", {"a:1", "b:2", "-"}, 7, 0, false, "a:1 b:2 -"},
        {"all up", {"-", "b:2", "c:3"}, 7, 0, true, "b:2 c:3 -"},
        {"all down", {"a:1x", "b:2", "-"}, 8, 0, true, "- a:1x b:2"},
        {"all down with the last row occupied", {"a:1x", "-", "c:3"}, 8, 0, false, "a:1x - c:3"},
    };
    for (const Case& c : cases) {
        std::vector<TSubRow> rows = Rows(c.rows);
        TRowCommands<TSubRow> commands(rows);
        bool done = false;
        switch (c.command) {
            case 0: done = commands.Up(c.row); break;
            case 1: done = commands.Down(c.row); break;
            case 2: done = commands.Insert(c.row); break;
            case 3: done = commands.Delete(c.row); break;
            case 6: done = commands.Clear(c.row); break;
            case 7: done = commands.AllUp(); break;
            case 8: done = commands.AllDown(); break;
        }
        EXPECT_EQ(done, c.done) << c.what;
        EXPECT_EQ(Text(rows), c.expected) << c.what;
    }
}

// Cutting only remembers the row; it is emptied when the paste succeeds. The buffer then follows
// the entry to its new place, so a second paste moves it from row 7 to row 9 instead of copying
// it.
TEST(FitRows, CutAndPasteMoveOneEntryOn) {
    std::vector<TSubRow> rows = Rows({"-", "-", "c:3", "-", "-", "-", "-", "-", "-"});
    TRowCommands<TSubRow> commands(rows);
    TRowBuffer<TSubRow> buffer;
    EXPECT_FALSE(commands.Paste(5, buffer)) << "nothing cut";
    ASSERT_TRUE(commands.Cut(3, buffer));
    EXPECT_EQ(Text(rows), "- - c:3 - - - - - -") << "cut leaves the row";
    EXPECT_FALSE(commands.Paste(3, buffer)) << "onto itself";
    EXPECT_TRUE(commands.Paste(7, buffer));
    EXPECT_EQ(Text(rows), "- - - - - - c:3 - -");
    EXPECT_TRUE(commands.Paste(9, buffer)) << "a second paste moves the entry on";
    EXPECT_EQ(Text(rows), "- - - - - - - - c:3");
    rows[2] = {"b", "2"};
    EXPECT_FALSE(commands.Paste(2, buffer)) << "onto an occupied row";
}

TEST(FitRows, VariableRowsMoveAllFour) {
    // Ten rows and the unused entry 0.
    std::vector<TVarRow> rows(11, ResetVarRow());
    rows[4] = {"l", " 3.300000000000E-007", "1.0E-008", true};
    TRowCommands<TVarRow> commands(rows);
    // Alias, value, step and tick have to travel together, and the row left behind returns to its
    // defaults.
    ASSERT_TRUE(commands.Up(4));
    EXPECT_EQ(rows[3].Alias, "l");
    EXPECT_EQ(rows[3].Value, " 3.300000000000E-007");
    EXPECT_EQ(rows[3].Step, "1.0E-008");
    EXPECT_TRUE(rows[3].Optimize);
    EXPECT_EQ(rows[4].Value, " 0.000000000000E+000") << "reset: value 0";
    EXPECT_EQ(rows[4].Step, "1.0E+000") << "step 1";
    EXPECT_FALSE(rows[4].Optimize);
    EXPECT_FALSE(commands.Insert(10)) << "the last row";
}

}  // namespace
