#include "scripting/parser/MthFile.h"

#include "core/ProgramFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace quib;

namespace {

std::string Path(const std::string& name) { return ProgramFolder() + name; }  // private to the test

void WriteText(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

std::string ReadText(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TExpressionSet Sample() {
    TExpressionSet s;
    s.Formula = "S21\xB7gain + sub1";
    s.Caption = "My Trace";
    s.Aliases[0] = "gain";
    s.Aliases[SubAliasEntry(1)] = "offset";
    s.Aliases[23] = "last";
    for (int k = 1; k <= 10; ++k) s.SubExpressions[size_t(k - 1)] = "s" + std::to_string(k);
    return s;
}

}  // namespace

TEST(MthFile, LayoutAndRoundTrip) {
    const TExpressionSet s = Sample();
    const std::string name = Path("layout.mth");
    ASSERT_TRUE(WriteMthFile(name, s));
    const std::string text = ReadText(name);
    const std::string head = "S21\xB7gain + sub1\r\nMy Trace\r\nS21:=gain\r\nS11:=\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("\r\nsub1:=offset\r\nsub2:=\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nMem10:=last\r\nSub1=s1\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 11), "Sub10=s10\r\n");
    EXPECT_EQ(text, MthFileText(s));

    TExpressionSet back;
    ASSERT_TRUE(ReadMthFile(name, 4, back));
    EXPECT_EQ(MthFileText(back), text);
}

TEST(MthFile, HandWrittenFilesKeepWhatTheyLack) {
    // LF line ends, keys out of order, most keys missing, an empty caption.
    const std::string name = Path("hand.mth");
    WriteText(name, "mem1-mem2\n\nSub3=sub1*2\nMem2:=ref\nS12:=back\n");
    TExpressionSet s = Sample();
    ASSERT_TRUE(ReadMthFile(name, 5, s));
    EXPECT_EQ(s.Formula, "mem1-mem2");
    EXPECT_EQ(s.Caption, "Cus5");
    EXPECT_EQ(s.Aliases[2], "back");   // S12
    EXPECT_EQ(s.Aliases[5], "ref");    // Mem2, found by searching again from the start
    EXPECT_EQ(s.Aliases[0], "gain");   // missing: unchanged
    EXPECT_EQ(s.Aliases[23], "last");
    EXPECT_EQ(s.SubExpressions[2], "sub1*2");
    EXPECT_EQ(s.SubExpressions[0], "s1");

    // A key that is only part of a longer one is not taken for it.
    WriteText(name, "f\nc\nSub10=ten\nMem10:=m10\n");
    s = Sample();
    ReadMthFile(name, 1, s);
    EXPECT_EQ(s.SubExpressions[0], "s1");
    EXPECT_EQ(s.SubExpressions[9], "ten");
    EXPECT_EQ(s.Aliases[4], "");        // Mem1 untouched (empty in the sample)
    EXPECT_EQ(s.Aliases[23], "m10");

    const TExpressionSet before = Sample();
    s = before;
    EXPECT_FALSE(ReadMthFile(Path("missing.mth"), 1, s));
    EXPECT_EQ(MthFileText(s), MthFileText(before));
}

TEST(MthFile, WriteFailureIsReported) {
    std::string error;
    EXPECT_FALSE(WriteMthFile(Path("no-such-folder/x.mth"), Sample(), &error));
    EXPECT_FALSE(error.empty());
}
