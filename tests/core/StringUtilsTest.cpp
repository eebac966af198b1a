#include "core/StringUtils.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

using namespace quib;

TEST(TakeToken, SplitsWordsAndQuotedTexts) {
    struct Case { std::string in, token, rest; } cases[] = {
        {"  Hello World", "hello", " World"},
        {"\"A b\" c", "A b", " c"},           // quoted: case and blanks kept
        {"\"open end", "open end", ""},       // no closing quote: to the end
        {"\t\0x y"s, "x", " y"},               // tabs and NULs are skipped too
        {"", "", ""},
        {"   ", "", ""},
        {"ONE\tTwo", "one", "\tTwo"},         // a tab ends the word as well
        {"\xC4Rger x", "\xC4rger", " x"},     // bytes above 127 are left as they are
    };
    for (const auto& c : cases) {
        std::string s = c.in, token = "stale";
        TakeToken(s, token);
        EXPECT_EQ(token, c.token) << c.in;
        EXPECT_EQ(s, c.rest) << c.in;
    }
}

TEST(TrimLeadingBlanks, KeepsEverythingAfterTheFirstOtherCharacter) {
    EXPECT_EQ(TrimLeadingBlanks(" \t\0a b "s), "a b ");
    EXPECT_EQ(TrimLeadingBlanks(" \t "), "");
}
