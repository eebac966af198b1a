#include "files/SettingsFile.h"

#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "platform/Dialogs.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace quib {
namespace {

using test::WriteFileBytes;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The line one write of the writer gives, without its line end.
std::string Written(const std::function<void(TSettingsWriter&)>& write) {
    TSettingsWriter w;
    write(w);
    std::string text = w.Bytes();
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    return text.substr(0, text.size() - 2);
}

TEST(SettingsFile, ValueFormsAsWritten) {
    struct Case {
        std::function<void(TSettingsWriter&)> write;
        std::string line;
    } cases[] = {
        {[](TSettingsWriter& w) { int32_t v = -16; w.Int("ScreenDepth=", v); }, "ScreenDepth=-16"},
        {[](TSettingsWriter& w) { bool v = true; w.Flag("X=", v); }, "X=1"},
        {[](TSettingsWriter& w) { TColor v = clBtnFace; w.Color("C=", v); }, "C=-16777201"},
        {[](TSettingsWriter& w) { TColor v = clBtnShadow; w.Color("C=", v); }, "C=-16777200"},
        {[](TSettingsWriter& w) { double v = 0.66; w.Real("R=", v); }, "R= 6.60000000000000E-0001"},
        {[](TSettingsWriter& w) { double v = -40; w.Real("R=", v); }, "R=-4.00000000000000E+0001"},
        {[](TSettingsWriter& w) { double v = NaN; w.Real("R=", v); }, "R=                    Nan"},
        {[](TSettingsWriter& w) { double v = -Inf; w.Real("R=", v); }, "R=                   -Inf"},
        {[](TSettingsWriter& w) { double v = 50; w.Exp("E=", v); }, "E=5.00000000000000E+001"},
        {[](TSettingsWriter& w) { double v = -1.5e-300; w.Exp("E=", v); }, "E=-1.50000000000000E-300"},
        {[](TSettingsWriter& w) { double v = NaN; w.Exp("E=", v); }, "E=NAN"},
        {[](TSettingsWriter& w) { double v = -NaN; w.Exp("E=", v); }, "E=-NAN"},
        {[](TSettingsWriter& w) { double v = Inf; w.Fixed("F=", v); }, "F=INF"},
        {[](TSettingsWriter& w) { double v = 100e6; w.Fixed("FStart=", v); }, "FStart=100000000.00"},
        {[](TSettingsWriter& w) { double v = -0.5; w.Fixed("F=", v); }, "F=-0.50"},
        {[](TSettingsWriter& w) { std::string v = "a\nb\rc"; w.Escaped("S=", v); }, "S=a\xC8" "b\xC9" "c"},
        {[](TSettingsWriter& w) { std::string v = "Az\xB5"; w.Hex("H=", v); }, "H=417AB5"},
        // A line break in a plain text would end the line early: it becomes a blank.
        {[](TSettingsWriter& w) { std::string v = "one\r\ntwo"; w.Text("T=", v); }, "T=one  two"},
        {[](TSettingsWriter& w) { int32_t v = 2; w.Int("GridLineWidth", v); }, "GridLineWidth2"},
        {[](TSettingsWriter& w) {
             std::array<bool, 7> members{false, true, true, false, false, true, false};
             w.Mask("NumGraphs=", members, 1, 6);
         },
         "NumGraphs=19"},
    };
    for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.line);
}

// A file of the given bytes in the program folder, open for reading.
class TSettingsRead : public ::testing::Test {
protected:
    TTextFile& Open(const std::string& bytes) {
        const std::string name = ProgramFolder() + "test.ini";
        WriteFileBytes(name, bytes);
        EXPECT_TRUE(OpenTextFile(File, name));
        return File;
    }
    TTextFile File;
};

// One read of a sequence: its kind, key, the value before it, whether it answers True and the
// value after it (as text).
struct TRead {
    char Kind;  // 'i' integer, 'f' real, 's' text
    const char* Key;
    const char* Before;
    bool Found;
    const char* After;
};

std::string DoRead(TTextFile& f, const TRead& r, bool& found) {
    switch (r.Kind) {
        case 'i': {
            int32_t v = 0;
            EXPECT_TRUE(TryStrToInt(r.Before, v));
            found = ReadKeyInteger(f, r.Key, v);
            return IntToStr(v);
        }
        case 'f': {
            double v = 0;
            EXPECT_TRUE(TryStrToFloat(r.Before, v));
            found = ReadKeyFloat(f, r.Key, v);
            return FloatToStr(v);
        }
        default: {
            std::string v = r.Before;
            found = ReadKeyString(f, r.Key, v);
            return v;
        }
    }
}

TEST_F(TSettingsRead, KeySearchAndConversionEdgeCases) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<TRead> reads;
    } cases[] = {
        {"empty file: nothing found, values kept", "", {{'i', "A=", "7", false, "7"}, {'s', "B=", "x", false, "x"}}},
        {"first line deleted: two passes, then the later keys are still found",
         "B=2\r\nC=3\r\n",
         {{'i', "A=", "1", false, "1"}, {'i', "B=", "0", true, "2"}, {'i', "C=", "0", true, "3"}}},
        {"a key inside a later key, its own line present",
         "GridColor=5\r\nSmithGridColor=7\r\n",
         {{'i', "GridColor=", "0", true, "5"}, {'i', "SmithGridColor=", "0", true, "7"}}},
        {"a key inside a later key, its own line missing: the later line answers",
         "FStop=2\r\nSyncFStart=1\r\nZ=9\r\n",
         {{'i', "FStart=", "0", true, "1"}, {'i', "Z=", "0", true, "9"}, {'i', "SyncFStart=", "0", true, "1"}}},
        {"the same key twice: each read takes the next occurrence",
         "OptYP0= 1.50000000000000E+0000\r\nOptSN=0\r\nOptYP0=1\r\n",
         {{'f', "OptYP0=", "0", true, "1.5"}, {'i', "OptSN=", "5", true, "0"}, {'i', "OptYP0=", "0", true, "1"}}},
        {"a key in the middle of a line", "XFStart=5\r\n", {{'i', "FStart=", "0", true, "5"}}},
        {"keys differ in case only", "fStart=3\r\n", {{'i', "FStart=", "4", false, "4"}}},
        {"after the last key the search wraps to the start",
         "A=1\r\nB=2\r\nC=3\r\n",
         {{'i', "B=", "0", true, "2"}, {'i', "A=", "0", true, "1"}, {'i', "D=", "0", false, "0"}, {'i', "C=", "0", true, "3"}}},
        // An integer that does not convert whole fails, yet the setting takes its leading
        // digits (without the sign), or 0 when there are none.
        {"integer followed by letters", "N=12ab\r\n", {{'i', "N=", "5", false, "12"}}},
        {"integer followed by a blank", "N=12 \r\n", {{'i', "N=", "5", false, "12"}}},
        {"empty integer", "N=\r\n", {{'i', "N=", "5", false, "0"}}},
        {"negative integer followed by letters", "N=-7x\r\n", {{'i', "N=", "5", false, "7"}}},
        {"integer in hexadecimal", "N=$1F\r\nM=-0x10\r\n", {{'i', "N=", "0", true, "31"}, {'i', "M=", "0", true, "-16"}}},
        {"integer beyond 32 bits", "N=2147483648\r\n", {{'i', "N=", "5", false, "214748364"}}},
        {"the forms of values that are no number",
         "A=                    Nan\r\nB=                   +Inf\r\nC=NAN\r\nD=-INF\r\nE=1,5\r\n",
         {{'f', "A=", "2", false, "2"},
          {'f', "B=", "2", false, "2"},
          {'f', "C=", "2", false, "2"},
          {'f', "D=", "2", false, "2"},
          {'f', "E=", "2", false, "2"}}},
        {"reals with blanks around them, in every written form",
         "A= 6.60000000000000E-0001\r\nB=5.00000000000000E+001 \r\nC=100000000.00\r\n",
         {{'f', "A=", "0", true, "0.66"}, {'f', "B=", "0", true, "50"}, {'f', "C=", "0", true, "100000000"}}},
        {"text keeps its blanks", "S= a b \r\n", {{'s', "S=", "", true, " a b "}}},
        {"line feeds alone end lines too", "A=1\nB=x\n", {{'i', "A=", "0", true, "1"}, {'s', "B=", "", true, "x"}}},
        {"a key without \"=\" takes the value after its last letter", "GridLineWidth2\r\n", {{'i', "GridLineWidth", "1", true, "2"}}},
    };
    for (const Case& c : cases) {
        TTextFile& f = Open(c.file);
        for (size_t i = 0; i < c.reads.size(); ++i) {
            const TRead& r = c.reads[i];
            bool found = false;
            const std::string after = DoRead(f, r, found);
            EXPECT_EQ(found, r.Found) << c.what << ", read " << i;
            EXPECT_EQ(after, r.After) << c.what << ", read " << i;
        }
        f.Close();
    }
}

TEST_F(TSettingsRead, ReaderFormsConvertBack) {
    TTextFile& f = Open(
        "F1=1\r\nF2=2\r\nC=-16777201\r\nS=a\xC8" "b\xC9" "c\r\nH=417A\r\nH2=41Z242\r\nM=5\r\n");
    TSettingsReader r(f);
    bool flag = true;
    EXPECT_TRUE(r.Flag("F1=", flag));
    EXPECT_TRUE(flag);
    // Any number but 1 is false.
    EXPECT_TRUE(r.Flag("F2=", flag));
    EXPECT_FALSE(flag);
    TColor color = 0;
    EXPECT_TRUE(r.Color("C=", color));
    EXPECT_EQ(color, clBtnFace);
    std::string text;
    EXPECT_TRUE(r.Escaped("S=", text));
    EXPECT_EQ(text, "a\nb\rc");
    EXPECT_TRUE(r.Hex("H=", text));
    EXPECT_EQ(text, "Az");
    // Decoding stops at the first pair that is no hexadecimal number.
    EXPECT_TRUE(r.Hex("H2=", text));
    EXPECT_EQ(text, "A");
    std::array<bool, 7> members{true, false, true, true, true, true, true};
    EXPECT_TRUE(r.Mask("M=", members, 1, 6));
    EXPECT_EQ(members, (std::array<bool, 7>{true, true, false, true, false, false, false}));
}

TEST(SettingsFile, OverwriteQuestionOnlyForAnExistingFile) {
    const std::string name = ProgramFolder() + "data.s1p";
    {
        TTestDialogs dialogs;  // no prompt expected
        EXPECT_TRUE(ConfirmOverwrite(name));
    }
    WriteFileBytes(name, "x");
    for (int answer : {mrCancel, mrOk}) {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("File " + name + " exists.\n\rOk to overwrite?", answer, "Warning");
        EXPECT_EQ(ConfirmOverwrite(name), answer == mrOk);
    }
}

}  // namespace
}  // namespace quib
