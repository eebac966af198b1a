#include "core/StringUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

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

TEST(TakeParam, SplitsAtSemicolonsWithoutBlanks) {
    struct Case { std::string in, token, rest; } cases[] = {
        {"a b;c", "ab", "c"},
        {";abc;d", "abc", "d"},
        {";;x", "", "x"},
        {"ABC", "abc", ""},
        {";", "", ""},
        {"", "", ""},
        {"\"Mixed Case\";next", "MixedCase", "next"},   // quoted: case kept, blanks still removed
        {"\"a;b\";c;d", "ab", "c;d"},                   // semicolons inside quotes are dropped
        {"\"open", "open", ""},
        {"x\t;\ty", "x", "y"},
    };
    for (const auto& c : cases) {
        std::string s = c.in, token = "stale";
        TakeParam(s, token);
        EXPECT_EQ(token, c.token) << c.in;
        EXPECT_EQ(s, c.rest) << c.in;
    }
}

TEST(TakeParam, RoundTripOfAParameterList) {
    // (An empty parameter in the middle cannot travel: a leading ";" is skipped like a separator.)
    const std::vector<std::string> params = {"sweep", "1e6", "S21", "Quoted Name", "last"};
    std::string line;
    for (const auto& p : params) line += (p.find(' ') != std::string::npos ? "\"" + p + "\"" : p) + ";";
    std::vector<std::string> back;
    while (!line.empty()) {
        std::string token;
        TakeParam(line, token);
        back.push_back(token);
    }
    EXPECT_EQ(back, (std::vector<std::string>{"sweep", "1e6", "s21", "QuotedName", "last"}));
}

TEST(SplitAt, DotAndDoubleBang) {
    std::string s = "2.0.17", head;
    SplitAtFirstDot(s, head);
    EXPECT_EQ(head, "2");
    EXPECT_EQ(s, "0.17");
    s = "nodot";
    SplitAtFirstDot(s, head);
    EXPECT_EQ(head, "nodot");
    EXPECT_EQ(s, "");
    s = "a!b!!c!!d";
    SplitAtDoubleBang(s, head);
    EXPECT_EQ(head, "a!b");
    EXPECT_EQ(s, "c!!d");
}

TEST(Cleaners, Table) {
    struct Case { std::string got, expected; } cases[] = {
        {RemoveSpaces(" a \tb "), "a\tb"},
        {RemoveBlanks(" a \tb "), "ab"},
        {RemoveBlanksUpper(" a\tb\xE4 "), "AB\xE4"},
        {RemoveControlChars("a\r\nb\x1F\x7F\xB5"), "ab\x7F\xB5"},
        {TabsToSpaces("a\tb\t"), "a b "},
        {CollapseSpaces("a   b \t  c"), "a b \t c"},
        {NormalizeSpaces("\t a  b \t"), "a b"},
        {NormalizeSpaces("   "), ""},
        {NormalizeSpaces("  x  "), "x"},
        {Trim("\t a b\r\n\x01"), "a b"},
        {Trim(" \xB5 "), "\xB5"},  // bytes above 127 are text
        {Trim(" \t "), ""},
        {MakeIdentifier("a-b{c}.1 \xB5"), "a_b{c__1__"},
        {BoolToText(true), "true"},
        {FlagToText(false), "false"},
        {FormatVersionWord(0x0205), "5.2"},
        {FormatVersionWord(0x1611), "17.22"},
        {FormatFixedLeft(" V", 1.5), "1.5000000 V  "},
        {FormatFixedLeft("", -12.25), "-12.2500000"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
    EXPECT_EQ(FormatFixedLeft(" V", 1.5).size(), 13u);
}

TEST(Cleaners, LineBreaksAndSemicolonsInPlace) {
    std::string s = "x\r\n\r\n";
    TrimTrailingLineBreaks(s);
    EXPECT_EQ(s, "x");
    s = "\n";  // a single character is left
    TrimTrailingLineBreaks(s);
    EXPECT_EQ(s, "\n");
    s = "ab\n\r\n";  // bare LFs lose only themselves, never the text before them
    TrimTrailingLineBreaks(s);
    EXPECT_EQ(s, "ab");
    s = "a;b;;c";
    ReplaceSemicolons(s);
    EXPECT_EQ(s, "a b  c");
}

TEST(LineBreakEscapes, RoundTrips) {
    const std::string text = "first line\r\nsecond\nthird\r\xB5 \x7F";
    const std::string escaped = EscapeLineBreaks(text);
    EXPECT_EQ(escaped, "first line\xC9\xC8second\xC8third\xC9\xB5 \x7F");
    EXPECT_EQ(escaped.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(UnescapeLineBreaks(escaped), text);

    const std::string encoded = EncodeLineBreaks(text, '|', '~');
    EXPECT_EQ(encoded, "first line|~second\nthird\r\xB5 \x7F");  // only CR LF pairs
    EXPECT_EQ(DecodeLineBreaks(encoded, '|', '~'), text);
    EXPECT_EQ(DecodeLineBreaks("a|b|~", '|', '~'), "a|b\r\n");
}

TEST(ExpandCommentLines, OneLinePerPart) {
    struct Case { const char* in; const char* out; } cases[] = {
        {"a!!b!!c", "a\r\n!!b\r\n!!c"},
        {"a!!!!b", "a"},          // an empty part ends the expansion
        {"a!!", "a"},
        {"abc", "abc"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandCommentLines(c.in), c.out) << c.in;

    // Comment lines joined with "!!" come back as lines that each begin with "!!".
    const std::vector<std::string> lines = {"!!Measured on bench 2", "!!Cable A", "!!ok"};
    std::string joined = "header";
    for (const auto& l : lines) joined += l;
    std::string expected = "header";
    for (const auto& l : lines) expected += "\r\n" + l;
    EXPECT_EQ(ExpandCommentLines(joined), expected);
}

TEST(TextToInt, BasesAndConversionErrors) {
    struct Case { std::string s; int base; int32_t value; } cases[] = {
        {"", 0, 0}, {"378", 0, 0x378}, {"1F", 0, 31}, {"12", 1, 12}, {"-5", 1, -5}, {"$10", 1, 16},
        {"12", 2, 0}, {"", 1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToInt(c.s, c.base), c.value) << c.s << " " << c.base;

    for (const auto& [s, base] : {std::pair{"x", 1}, std::pair{"G", 0}, std::pair{"-1", 0}, std::pair{"1 ", 1}}) {
        EXPECT_THROW(TextToInt(s, base), EConvertError) << s;
        int32_t v = 99;
        EXPECT_FALSE(TryTextToInt(s, base, v));
        EXPECT_EQ(v, 99);
    }
}

TEST(IsIntegerText, Table) {
    struct Case { const char* s; bool expected; } cases[] = {
        {"12", true}, {"-12", true}, {"-", true}, {"", false}, {"+1", false}, {"1-", false}, {"1.5", false}, {" 1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsIntegerText(c.s), c.expected) << c.s;
}

TEST(ParseFrequency, UnitPrefixesBeforeHz) {
    struct Case { const char* s; double value; } cases[] = {
        {"10MHz", 1e7}, {"10 Hz", 10}, {"10 mhz", 0.01}, {"2.5kHz", 2500}, {"100", 100}, {"Hz", 0},
        {"1.5 GHz", 1.5e9}, {"3THz", 3e12}, {"7uHz", 7e-6}, {"-3kHz", -3000},
        {"10KHz", 1e4},    // a capital K is read as kilo too
        {"10 xHz", 10},    // an unknown character counts 1
        {"4.5hz", 4.5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseFrequency(c.s), c.value) << c.s;
    for (const char* bad : {"abc", "xMHz", "1,5Hz", "", "MHz"}) {
        EXPECT_THROW(ParseFrequency(bad), EConvertError) << bad;
        double v = 99;
        EXPECT_FALSE(TryParseFrequency(bad, v));
        EXPECT_EQ(v, 99);
    }
}

TEST(SplitSIPrefix, MantissaBelowAThousand) {
    struct Case { double x, value; const char* prefix; } cases[] = {
        {4.7e-9, 4.7, "n"}, {0.5, 500, "m"}, {12000, 12, "k"}, {0, 0, ""}, {999.9, 999.9, ""},
        {1000, 1, "k"}, {-2.2e-6, -2.2, "\xB5"}, {1e-30, 1e-6, "y"}, {5e26, 500, "Y"},
        {1e27, 1e27, ""},  // beyond the table: unchanged
    };
    for (const auto& c : cases) {
        TSIValue v{7, "stale"};
        SplitSIPrefix(v, c.x);
        EXPECT_NEAR(v.Value, c.value, std::fabs(c.value) * 1e-14) << c.x;
        EXPECT_EQ(v.Prefix, c.prefix) << c.x;
    }
    TSIValue v;
    SplitSIPrefix(v, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(v.Value));
    EXPECT_EQ(v.Prefix, " ");
    SplitSIPrefix(v, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(v.Prefix, "");
}

TEST(FormatSIValue, SignificantDigitsAndPrefix) {
    struct Case { double x; int digits; const char* text; const char* spaced; } cases[] = {
        {4.7e-9, 3, "4.7n", "4.7 n"},
        {1.23456e-6, 3, "1.23\xB5", "1.23 \xB5"},
        {0.0123, 3, "12.3m", "12.3 m"},
        {12345, 2, "12k", "12 k"},
        {0, 3, "0", "0 "},
        {999.96, 3, "1000", "1000 "},   // rounding may reach 1000; the prefix stays
    };
    for (const auto& c : cases) {
        TSIValue v;
        SplitSIPrefix(v, c.x);
        EXPECT_EQ(FormatSIValue(v, c.digits), c.text) << c.x;
        EXPECT_EQ(FormatSIValueSpaced(v, c.digits), c.spaced) << c.x;
    }
}

TEST(IsNewerVersion, PartsCompareAsIntegers) {
    struct Case { const char* a; const char* b; bool newer; } cases[] = {
        {"2.1", "2.0.9", true}, {"2.0", "2.0.0.0", false}, {"3.10", "3.9", true}, {"3.9", "3.10", false},
        {"1.0.0.1", "1.0.0.0", true}, {"1.0.0.0.5", "1.0.0.0.4", false},  // only four parts count
        {"2.x", "2.0", false}, {"", "", false}, {"1", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsNewerVersion(c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

TEST(HexText, RoundTripOfEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(char(b));
    const std::string hex = StrToHex(all);
    EXPECT_EQ(hex.size(), 512u);
    EXPECT_EQ(hex.substr(0, 6), "000102");
    EXPECT_EQ(hex.substr(508), "FEFF");
    EXPECT_EQ(HexToStr(hex), all);

    struct Case { const char* hex; std::string text; } cases[] = {
        {"414G42", "A"},     // stops at the pair that does not convert
        {"414", "A"},        // an odd last character is ignored
        {"4a6B", "Jk"},
        {"", ""},
        {"-1", ""},
        {"zz41", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HexToStr(c.hex), c.text) << c.hex;
}

TEST(FilterKey, KeepsTheKeysOfItsKind) {
    struct Case { char key; int kind; char expected; } cases[] = {
        {'a', 0, 'a'}, {'G', 0, '\0'}, {'7', 1, '7'}, {'a', 1, '\0'}, {'.', 2, '.'}, {'E', 2, 'E'},
        {'-', 2, '\0'}, {'-', 3, '-'}, {'\r', 1, '\r'}, {'\b', 1, '\b'}, {'x', 9, 'x'}, {'+', 3, '\0'},
    };
    for (const auto& c : cases) {
        char key = c.key;
        FilterKey(nullptr, key, c.kind);
        EXPECT_EQ(key, c.expected) << c.key << " kind " << c.kind;
    }
}
