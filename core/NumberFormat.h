// core/NumberFormat.h
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace quib {

// The one place where numbers become text and text becomes numbers. Every number text of the
// program and of its files goes through here, so the decimal separator is always "." and no C
// or Qt locale ever reaches a number.
//
// Float texts follow the classic run-time's rules: the value is first taken to 18 significant
// digits, then rounded half away from zero to the digits the format keeps. Not-a-number and
// infinite values print as "NAN", "INF" and "-INF".

// One argument of Format: an integer, a floating-point number or a text.
class TFormatArg {
public:
    enum class TKind { Int, Float, Text };

    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    TFormatArg(T v) : Kind(TKind::Int), IntValue(static_cast<int64_t>(v)) {}
    TFormatArg(bool v) : Kind(TKind::Int), IntValue(v ? 1 : 0) {}
    TFormatArg(char c) : Kind(TKind::Text), TextValue(&TextChar, 1), TextChar(c) {}
    TFormatArg(double v) : Kind(TKind::Float), FloatValue(v) {}
    TFormatArg(float v) : Kind(TKind::Float), FloatValue(v) {}
    TFormatArg(const char* s) : Kind(TKind::Text), TextValue(s ? s : "") {}
    TFormatArg(std::string_view s) : Kind(TKind::Text), TextValue(s) {}
    TFormatArg(const std::string& s) : Kind(TKind::Text), TextValue(s) {}
    // A single character lives inside the argument, so a copy must point at its own copy.
    TFormatArg(const TFormatArg& o)
        : Kind(o.Kind), IntValue(o.IntValue), FloatValue(o.FloatValue), TextValue(o.TextValue),
          TextChar(o.TextChar) {
        if (o.TextValue.data() == &o.TextChar) TextValue = std::string_view(&TextChar, 1);
    }
    TFormatArg& operator=(const TFormatArg&) = delete;

    TKind Kind;
    int64_t IntValue = 0;
    double FloatValue = 0;
    std::string_view TextValue;

private:
    char TextChar = 0;
};

// Formats like the classic run-time's Format: "%" ["-"] [width] ["." precision] type, with the
// types d (precision = minimum digits), u, x (upper-case hex), s (precision = maximum length),
// f (precision = decimals, 2 when absent), e (precision = significant digits, at least 2, 15 when
// absent; exponent with sign and at least three digits), g (shortest of fixed and scientific with
// precision significant digits, 15 when absent) and "%%". Width and precision may be "*", taken
// from the arguments. A type that does not fit its argument is converted sensibly rather than
// failing (a float for %d is truncated, an integer for %f widened); a missing argument prints
// nothing.
std::string Format(std::string_view format, std::initializer_list<TFormatArg> args = {});
// The same text appended to Out, for writers that assemble long texts number by number.
void FormatTo(std::string& out, std::string_view format, std::initializer_list<TFormatArg> args = {});

// The shortest decimal text with up to 15 significant digits: fixed notation without trailing
// zeros, scientific ("1.5E-7", "1E99") when the value has more integer digits than that or is
// below 0.00001.
std::string FloatToStr(double x);
// The same with `precision` significant digits and at least `expDigits` exponent digits.
std::string FloatToStrGeneral(double x, int precision, int expDigits = 0);
// Fixed notation with `decimals` decimals.
std::string FloatToStrFixed(double x, int decimals);
// Format("%<width>.<decimals>f", {x}) appended to Out without a format to read: the data-file
// writers put hundreds of thousands of numbers in one text.
void AppendFixed(std::string& out, double x, int width, int decimals);
// Scientific notation: one digit, the point, precision - 1 digits, "E", the exponent's sign and
// at least `expDigits` digits ("5.00000000000000E+001" for 50 with 15 and 3).
std::string FloatToStrExp(double x, int precision, int expDigits);
// Format("%<width>.<precision>e") appended to Out (exponent of at least ExpDigits digits) without
// a format to read: the data server's stream puts ninety thousand numbers in one sweep.
void AppendExp(std::string& out, double x, int width, int precision, int expDigits);
// The run-time's default real text, exactly 23 characters: a blank or "-", one digit, ".", 14
// digits, "E", the exponent's sign and four digits (" 7.00000000000000E-0001"). Not-a-number and
// infinite values are "Nan", "+Inf" and "-Inf", right-aligned.
std::string RealToStr23(double x);
std::string IntToStr(int64_t x);
// Upper-case hexadecimal digits, at least `digits` of them (IntToHex(10, 2) is "0A").
std::string IntToHex(uint64_t x, int digits);

// Text to number, as the run-time's conversions read it.
// Float: blanks around the number allowed, optional sign, digits with "." as the decimal
// separator, optional exponent "E"/"e" with sign. Nothing else may follow.
bool TryStrToFloat(std::string_view s, double& value);
// The number in that syntax at the very start of S (no blanks before it), however S goes on:
// Used is the count of its characters. For readers that walk through rows of numbers.
bool TryTakeFloat(std::string_view s, double& value, size_t& used);
// Integer: leading blanks skipped, optional sign, decimal digits or hexadecimal after "$", "x",
// "X", "0x" or "0X"; nothing may follow, not even a blank; the value must fit 32 bits.
bool TryStrToInt(std::string_view s, int32_t& value);
bool TryStrToInt64(std::string_view s, int64_t& value);

}  // namespace quib
