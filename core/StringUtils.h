// core/StringUtils.h
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

class QObject;

namespace quib {

// Small text routines used all over the program. Texts are single-byte (Windows-1252) strings
// throughout; positions are byte positions; upper and lower case are ASCII only.

// The conversion error of the routines that raise on text that is not a number.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- Tokenisers: s loses what was taken --------------------------------------------------

// Takes the next word from s: leading blanks, tabs and NULs are dropped; a word in double
// quotes is taken up to the closing quote with its case kept, any other word up to the next
// blank or tab and lower-cased. s keeps what follows (beginning with that blank).
void TakeToken(std::string& s, std::string& token);

// Takes the next ";"-separated parameter, after every blank and tab of s was removed. A
// parameter in double quotes keeps its case and loses its semicolons; any other is lower-cased.
// s keeps what follows the parameter's ";" (";abc;d" gives "abc" and leaves "d").
void TakeParam(std::string& s, std::string& token);

// head = the text before the first "." (all of s without one), s = the text after it (empty).
void SplitAtFirstDot(std::string& s, std::string& head);
// The same with the separator "!!".
void SplitAtDoubleBang(std::string& s, std::string& head);

// ---- Cleaners ------------------------------------------------------------------------------

// ASCII-only case changes: the texts are Windows-1252, and their case conversions leave the bytes
// above 127 as they are.
char LowerAscii(char c);
std::string LowerCaseAscii(std::string s);
char UpperAscii(char c);
std::string UpperCaseAscii(std::string s);

std::string RemoveSpaces(const std::string& s);        // without blanks
std::string RemoveBlanks(const std::string& s);        // without blanks and tabs
std::string RemoveBlanksUpper(const std::string& s);   // the same, upper-cased
std::string RemoveControlChars(const std::string& s);  // without characters below 32
std::string TabsToSpaces(const std::string& s);        // every tab becomes a blank
std::string CollapseSpaces(const std::string& s);      // runs of blanks become one blank
// Tabs to blanks, runs collapsed, then one leading and one trailing blank removed.
std::string NormalizeSpaces(const std::string& s);
// s from its first character that is neither blank, tab nor NUL.
std::string TrimLeadingBlanks(const std::string& s);
// s without the characters at or below the blank (blanks, tabs, line breaks, control characters)
// at both ends.
std::string Trim(const std::string& s);
// While s is longer than one character and ends with a line feed, that line break (CR LF, or a
// bare LF) is removed.
void TrimTrailingLineBreaks(std::string& s);
void ReplaceSemicolons(std::string& s);  // every ";" becomes a blank

// A multi-line text in one settings line: LF becomes the byte 200, CR the byte 201, and back.
std::string EscapeLineBreaks(const std::string& s);
std::string UnescapeLineBreaks(const std::string& s);
// Every CR LF pair becomes the two characters a, b; and back.
std::string EncodeLineBreaks(const std::string& s, char a, char b);
std::string DecodeLineBreaks(const std::string& s, char a, char b);
// "a!!b!!c" becomes "a" CR LF "!!b" CR LF "!!c"; an empty part ends the expansion.
std::string ExpandCommentLines(const std::string& s);

// Every character outside 0-9, A-Z, a-z and "{" becomes "_".
std::string MakeIdentifier(const std::string& s);
std::string BoolToText(bool value);  // "true" or "false"
std::string FlagToText(bool value);  // "true" or "false"
// A firmware version word: low byte "." high byte, in decimal (0x0205 gives "5.2").
std::string FormatVersionWord(uint16_t w);
// X as "%11.7f" followed by suffix, its leading blanks moved to the end: the text keeps its
// width but starts at the number ("1.5000000 V  ").
std::string FormatFixedLeft(const std::string& suffix, double x);
void FormatFixedLeft(const std::string& suffix, std::string& s, double x);

// ---- Numbers and units -------------------------------------------------------------------

// Base 0 reads s as hexadecimal, base 1 as decimal (hexadecimal with "$" or "0x" accepted, as
// the run-time's integer conversion does); an empty s is 0 and any other base gives 0. Text that
// does not convert throws EConvertError; TryTextToInt returns false instead and leaves value.
int32_t TextToInt(const std::string& s, int base);
bool TryTextToInt(const std::string& s, int base, int32_t& value);
// "-" or a digit, followed by digits only ("-" alone counts, the empty text does not).
bool IsIntegerText(const std::string& s);

// A frequency with an optional unit: "10MHz" 1e7, "2.5kHz" 2500, "10 Hz" 10, "100" 100, "Hz" 0.
// The prefix before "Hz" is case-sensitive: T G M k (or K) m u (10 mhz is 0.01 Hz); any other
// character counts 1. Text that does not convert throws EConvertError;
// TryParseFrequency returns false instead and leaves value.
double ParseFrequency(const std::string& s);
bool TryParseFrequency(const std::string& s, double& value);

// A number split into a mantissa below 1000 and an SI prefix (at most one character; the micro
// sign is "\xB5").
struct TSIValue {
    double Value = 0;
    std::string Prefix;
};
// The prefix table, exponents -24 .. 24 in steps of 3: entry i stands for 10^(3i - 24).
inline constexpr const char* SIPrefixes[17] = {"y", "z", "a", "f", "p", "n", "\xB5", "m", "",
                                               "k", "M", "G", "T", "P", "E", "Z", "Y"};
// Entry i of SIPrefixes as shown: the micro sign becomes "u" in the plain-ASCII mode
// (App.ForceASCIIMode).
const char* SIPrefixText(size_t i);
// The degree unit as shown: the degree sign, or "deg" in the plain-ASCII mode.
const char* DegreeText();
// 4.7e-9 gives 4.7 and "n", 0.5 gives 500 and "m", 0 gives 0 without a prefix. 1e27 and more
// keep X without a prefix; not a number gives a NaN value with the prefix " ".
void SplitSIPrefix(TSIValue& v, double x);
// The value to `digits` significant digits in the shortest text, directly followed by the
// prefix ("4.7n"); the spaced form puts one blank between them ("4.7 n").
std::string FormatSIValue(const TSIValue& v, int32_t digits);
std::string FormatSIValueSpaced(const TSIValue& v, int32_t digits);

// Whether dotted version a is newer than b, comparing up to four parts as integers, a missing
// part counting 0 ("3.10" is newer than "3.9"; "2.0" is not newer than "2.0.0.0"). A part that
// does not convert gives false.
bool IsNewerVersion(const std::string& a, const std::string& b);

// Every byte as two upper-case hex digits, and back; HexToStr stops at the first pair that is
// not a hexadecimal byte and ignores an odd last character.
std::string StrToHex(const std::string& s);
std::string HexToStr(const std::string& h);

// ---- Input filter ----------------------------------------------------------------------------

// Key-press filter of numeric edit fields: key becomes NUL unless it is CR, backspace or in the
// set of kind: 0 hexadecimal digits, 1 decimal digits, 2 digits and ".eE", 3 digits and ".eE-".
// Any other kind leaves key alone. The sender is not used.
void FilterKey(QObject* sender, char& key, int kind);

}  // namespace quib
