// core/NumberFormat.h
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
// Used is the count of its characters. For readers that walk through rows of numbers; inline
// below, as they call it for every number of a file.
inline bool TryTakeFloat(std::string_view s, double& value, size_t& used);
// Integer: leading blanks skipped, optional sign, decimal digits or hexadecimal after "$", "x",
// "X", "0x" or "0X"; nothing may follow, not even a blank; the value must fit 32 bits.
bool TryStrToInt(std::string_view s, int32_t& value);
bool TryStrToInt64(std::string_view s, int64_t& value);

// ---- Inline part of the float scan -------------------------------------------------------------

namespace number_scan {

// Adds the run of digits at Chars[I] on to Mantissa (which wraps beyond 19 digits; the caller
// then no longer uses it), moves I past the run and answers its length. Eight digits at a time
// where eight bytes can be read: data files hold hundreds of thousands of numbers.
inline size_t TakeDigits(const char* chars, size_t size, size_t& i, uint64_t& mantissa) {
    static constexpr uint64_t powersOfTen[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    const size_t first = i;
    if constexpr (std::endian::native == std::endian::little) {
        while (i + 8 <= size) {
            uint64_t w;
            std::memcpy(&w, chars + i, 8);
            // A byte is a digit when its high half is 3 and stays 3 when 6 is added; a carry
            // out of a byte only reaches the bytes after it, which no longer count.
            const uint64_t nonDigit = ((w & 0xF0F0F0F0F0F0F0F0u) ^ 0x3030303030303030u) |
                                      (((w + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) ^ 0x3030303030303030u);
            const int n = nonDigit ? std::countr_zero(nonDigit) / 8 : 8;
            if (n == 0) return i - first;
            // The n digits to the top bytes, zeros (leading zeros of the number) below them.
            uint64_t v = (w - 0x3030303030303030u) << (8 * (8 - n));
            v = v * 10 + (v >> 8);  // every other byte: two digits as one number
            v = (((v & 0x000000FF000000FFu) * (100 + (1000000ULL << 32))) +
                 (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ULL << 32)))) >>
                32;
            mantissa = mantissa * powersOfTen[n] + uint32_t(v);
            i += size_t(n);
            if (n < 8) return i - first;
        }
    }
    while (i < size && static_cast<unsigned char>(chars[i] - '0') <= 9)
        mantissa = mantissa * 10 + uint64_t(chars[i++] - '0');
    return i - first;
}

// The text T of a number in the syntax below that the inline conversion leaves to the run-time's.
bool ConvertFloatText(std::string_view t, double& value);

}  // namespace number_scan

// The number at the start of S: [sign] digits [. digits] [(E|e) [sign] digits], with at least
// one mantissa digit; Used tells how many characters it took. False when S does not begin with
// one. The scan also gathers the digits and the decimal exponent for the fast conversion.
inline bool TryTakeFloat(std::string_view s, double& value, size_t& used) {
    std::string_view t = s;
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    // The digits go into the mantissa as they are scanned; beyond 19 of them (leading zeros
    // included) it no longer holds the number, which is then converted the slow way.
    size_t mantissaDigits = 0;
    uint64_t mantissa = 0;
    int scale = 0;  // decimal exponent of the mantissa's last digit, before the explicit one
    const char* const chars = t.data();
    const size_t size = t.size();
    mantissaDigits = number_scan::TakeDigits(chars, size, i, mantissa);
    if (i < size && chars[i] == '.') {
        ++i;
        const size_t decimals = number_scan::TakeDigits(chars, size, i, mantissa);
        mantissaDigits += decimals;
        scale = -int(decimals);
    }
    const bool exact = mantissaDigits <= 19;  // every digit went into the mantissa
    if (mantissaDigits == 0) return false;
    int exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativeExponent = t[i++] == '-';
        size_t expDigits = 0;
        while (i < t.size() && static_cast<unsigned char>(t[i] - '0') <= 9) {
            if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
            ++i, ++expDigits;
        }
        if (expDigits == 0) return false;
        if (negativeExponent) exponent = -exponent;
    }
    used = i;
    t = t.substr(0, i);

    // The syntax is ours; the conversion is correctly rounded and never sees the user's decimal
    // comma. A mantissa up to 2^53 and a power of ten up to 10^22 are both exact doubles, so
    // one multiplication or division rounds correctly: the common case of data files, which
    // hold hundreds of thousands of numbers, converted here without a call.
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const int e10 = scale + exponent;
    if (exact && mantissa <= (uint64_t(1) << 53) && e10 >= -22 && e10 <= 22) {
        double v = double(mantissa);
        v = e10 >= 0 ? v * powers[e10] : v / powers[-e10];
        value = negative ? -v : v;
        return true;
    }
    // The rare conversion writes a value of its own: Value's address does not escape, so a
    // caller's number stays in a register.
    double converted = 0;
    if (!number_scan::ConvertFloatText(t, converted)) return false;
    value = converted;
    return true;
}

}  // namespace quib
