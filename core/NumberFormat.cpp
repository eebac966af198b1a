// core/NumberFormat.cpp
#include "core/NumberFormat.h"

#include <charconv>
#include <cstring>
#include <bit>

#include <algorithm>
#include <array>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

namespace quib {

namespace {

constexpr int MaxDigits = 18;

// A decimal value 0.D1D2D3... x 10^Exponent with Count significant digits and no trailing zeros;
// no digits means zero. A fixed array, so that a conversion never touches the heap.
struct TDecimal {
    bool Negative = false;
    int Count = 0;
    int Exponent = 0;
    char Digits[MaxDigits];
};

constexpr uint64_t Pow10U64[] = {1ULL,
                                 10ULL,
                                 100ULL,
                                 1000ULL,
                                 10000ULL,
                                 100000ULL,
                                 1000000ULL,
                                 10000000ULL,
                                 100000000ULL,
                                 1000000000ULL,
                                 10000000000ULL,
                                 100000000000ULL,
                                 1000000000000ULL,
                                 10000000000000ULL,
                                 100000000000000ULL,
                                 1000000000000000ULL,
                                 10000000000000000ULL,
                                 100000000000000000ULL,
                                 1000000000000000000ULL};

// 5^k for k = 0..27, the largest power below 2^63.
constexpr auto Pow5U64 = [] {
    std::array<uint64_t, 28> p{};
    p[0] = 1;
    for (size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 5;
    return p;
}();

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the `count` lowest decimal digits of v (zero-padded) ending just before `end`.
void PutDigits(char* end, uint64_t v, int count) {
    while (count >= 2) {
        const unsigned pair = unsigned(v % 100);
        v /= 100;
        end -= 2;
        end[0] = DigitPairs[2 * pair];
        end[1] = DigitPairs[2 * pair + 1];
        count -= 2;
    }
    if (count == 1) *--end = char('0' + v % 10);
}

// PutDigits for values below 2^32, in groups of four digits so that the divisions of the groups
// do not wait for each other.
void PutDigits32(char* end, uint32_t v, int count) {
    while (count > 4) {
        const uint32_t low = v % 10000;
        v /= 10000;
        end -= 4;
        std::memcpy(end, DigitPairs + 2 * (low / 100), 2);
        std::memcpy(end + 2, DigitPairs + 2 * (low % 100), 2);
        count -= 4;
    }
    if (count >= 2) {
        end -= 2;
        std::memcpy(end, DigitPairs + 2 * (v % 100), 2);
        v /= 100;
        count -= 2;
    }
    if (count >= 2) {
        end -= 2;
        std::memcpy(end, DigitPairs + 2 * (v % 100), 2);
        v /= 100;
        count -= 2;
    }
    if (count == 1) *--end = char('0' + v % 10);
}

int DigitCount(uint64_t v) {
    int n = 1;
    while (n < 19 && v >= Pow10U64[n]) ++n;
    return n;
}

// round(a * 10^k) for a = mant * 2^e, half to even on exact ties, when 0 <= k <= 27 and the
// result fits 64 bits; false when it does not fit.
bool ScaledRound(uint64_t mant, int e, int k, uint64_t& out) {
    const unsigned __int128 p = static_cast<unsigned __int128>(mant) * Pow5U64[k];  // below 2^116
    const int s = e + k;
    if (s >= 0) {
        if (s >= 64 || (p >> (64 - s)) != 0) return false;
        out = uint64_t(p << s);
        return true;
    }
    const int shift = -s;
    if (shift >= 127) {
        out = 0;
        return true;
    }
    const unsigned __int128 q = p >> shift;
    const unsigned __int128 rest = p - (q << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if ((q >> 64) != 0) return false;
    uint64_t r = uint64_t(q);
    if (rest > half || (rest == half && (r & 1))) ++r;
    out = r;
    return true;
}

// The 18 significant digits of a (finite, above 0), correctly rounded, as an integer in
// [10^17, 10^18) with the decimal exponent of its first digit: a = Digits18 * 10^(Exp10 - 17).
// The exact integer path covers 1e-10 <= a < 1e18, every value the files and labels carry.
bool Decimal18Fast(double a, uint64_t& digits18, int& exp10) {
    if (!(a >= 1e-10 && a < 1e18)) return false;
    const uint64_t bits = std::bit_cast<uint64_t>(a);
    const int biased = int(bits >> 52);
    const uint64_t mant = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
    const int e = biased - 1075;  // a = mant * 2^e
    // floor(log10(a)) from the binary exponent: exact or one low, corrected below.
    int guess = int(std::floor((biased - 1023) * 0.30102999566398120));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int k = 17 - guess;
        if (k < 0 || k > 27) return false;
        uint64_t d;
        // Too many digits: the guess was one low (or the rounding reached 10^18); too few
        // cannot follow from the guess but is handled alike.
        if (!ScaledRound(mant, e, k, d) || d >= Pow10U64[18]) {
            ++guess;
            continue;
        }
        if (d < Pow10U64[17]) {
            --guess;
            continue;
        }
        digits18 = d;
        exp10 = guess;
        return true;
    }
    return false;
}

// The value to 18 significant digits, the precision of the classic run-time's decimal conversion.
TDecimal ToDecimal(double x) {
    TDecimal d;
    d.Negative = std::signbit(x);
    if (x == 0) return d;
    const double a = std::fabs(x);
    uint64_t digits;
    int exp10;
    if (Decimal18Fast(a, digits, exp10)) {
        PutDigits(d.Digits + MaxDigits, digits, MaxDigits);
        d.Exponent = exp10 + 1;
    } else {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17e", a);  // d.ddddddddddddddddde+XX
        d.Digits[0] = buf[0];
        std::memcpy(d.Digits + 1, buf + 2, 17);
        d.Exponent = std::atoi(buf + 20) + 1;
    }
    d.Count = MaxDigits;
    while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
    return d;
}

// Keeps `keep` significant digits, rounding half away from zero; a value that rounds away
// entirely becomes an unsigned zero.
void RoundDecimal(TDecimal& d, int keep) {
    keep = std::min(keep, MaxDigits);
    if (keep < 0) {
        d = TDecimal{};
        return;
    }
    if (keep < d.Count) {
        const bool up = d.Digits[keep] >= '5';
        d.Count = keep;
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d.Digits[i] == '9') d.Digits[i--] = '0';
            if (i >= 0) {
                ++d.Digits[i];
            } else {
                // All nines: 0.999.. becomes 0.1 x 10 (the zeros behind the 1 are dropped below).
                d.Digits[0] = '1';
                d.Count = 1;
                ++d.Exponent;
            }
        }
    }
    while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
    if (d.Count == 0) d = TDecimal{};
}

char DigitAt(const TDecimal& d, int i) { return (i >= 0 && i < d.Count) ? d.Digits[i] : '0'; }

std::string NonFinite(double x) {
    if (std::isnan(x)) return "NAN";
    return x < 0 ? "-INF" : "INF";
}

void AppendExponent(std::string& s, int e, int minDigits, bool plusSign) {
    if (e < 0)
        s.push_back('-');
    else if (plusSign)
        s.push_back('+');
    const unsigned v = unsigned(std::abs(e));
    const int n = DigitCount(v);
    if (minDigits > n) s.append(size_t(minDigits - n), '0');
    char buf[20];  // room for any count DigitCount gives
    PutDigits(buf + n, v, n);
    s.append(buf, size_t(n));
}

std::string Pad(std::string s, int width, bool left) {
    if (width > int(s.size())) {
        if (left)
            s.append(width - s.size(), ' ');
        else
            s.insert(0, width - s.size(), ' ');
    }
    return s;
}

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

void AppendPadded(std::string& out, std::string_view s, int width, bool left) {
    const size_t blanks = width > int(s.size()) ? size_t(width) - s.size() : 0;
    if (!left) out.append(blanks, ' ');
    out.append(s);
    if (left) out.append(blanks, ' ');
}

// Fixed notation straight from the binary value when that gives the same text as the decimal
// route. r = |x| * 10^decimals is within half a unit in its last place of the exact product;
// the fraction of r decides the rounding unless it lies so close to one half that this error or
// the 18-digit step could tip it. Values out of reach and those close calls answer 0 and take
// the decimal route; otherwise the answer is the text's length.
size_t FixedFast(double x, int decimals, char* buf) {
    static constexpr double Pow10D[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12,
                                        1e13, 1e14, 1e15};
    if (decimals > 15) return 0;
    const double r = std::fabs(x) * Pow10D[decimals];
    if (!(r < 4503599627370496.0)) return 0;  // 2^52: integer and fraction parts of r are exact
    const uint64_t n = uint64_t(r);           // r >= 0: truncation is the floor
    const double frac = r - double(n);
    // The product's rounding error is at most r * 2^-53; the 18-digit rounding moves the value
    // by at most half a unit of its 18th digit, 18 - (integer digits) places below the units of
    // r, which is below r * 1e-17.
    if (std::fabs(frac - 0.5) <= r * 1.3e-16 + 1e-15) return 0;
    const uint64_t rounded = n + (frac > 0.5 ? 1 : 0);

    // The decimals the files use most divide by a constant, which needs no division instruction.
    const uint64_t scale = Pow10U64[decimals];
    const uint64_t intPart = decimals == 7 ? rounded / 10000000u : decimals == 2 ? rounded / 100u : rounded / scale;
    const uint64_t fracPart = rounded - intPart * scale;
    char* p = buf;
    if (std::signbit(x) && rounded != 0) *p++ = '-';
    const int intLen = DigitCount(intPart);
    if (intPart <= 0xFFFFFFFFu)
        PutDigits32(p + intLen, uint32_t(intPart), intLen);
    else
        PutDigits(p + intLen, intPart, intLen);
    p += intLen;
    if (decimals > 0) {
        *p++ = '.';
        if (decimals <= 9)
            PutDigits32(p + decimals, uint32_t(fracPart), decimals);
        else
            PutDigits(p + decimals, fracPart, decimals);
        p += decimals;
    }
    return size_t(p - buf);
}

// Room FixedFast needs: sign, 16 integer digits, point, 15 decimals.
constexpr size_t FixedFastRoom = 40;

}  // namespace

std::string FloatToStrFixed(double x, int decimals) {
    if (!std::isfinite(x)) return NonFinite(x);
    decimals = std::clamp(decimals, 0, MaxDigits);
    char buf[FixedFastRoom];
    if (const size_t n = FixedFast(x, decimals, buf)) return std::string(buf, n);
    std::string s;
    TDecimal d = ToDecimal(x);
    RoundDecimal(d, d.Exponent + decimals);
    if (d.Negative && d.Count > 0) s.push_back('-');
    if (d.Exponent <= 0)
        s.push_back('0');
    else
        for (int i = 0; i < d.Exponent; ++i) s.push_back(DigitAt(d, i));
    if (decimals > 0) {
        s.push_back('.');
        for (int i = 0; i < decimals; ++i) s.push_back(DigitAt(d, d.Exponent + i));
    }
    return s;
}

void AppendFixed(std::string& out, double x, int width, int decimals) {
    decimals = std::clamp(decimals, 0, MaxDigits);
    constexpr int Room = 40;  // blanks that fit in front of the number
    char buf[Room + FixedFastRoom];
    const size_t n = std::isfinite(x) ? FixedFast(x, decimals, buf + Room) : 0;
    if (n == 0) {
        AppendPadded(out, FloatToStrFixed(x, decimals), width, false);
        return;
    }
    // The common case goes from the fast route into the output in one piece.
    const int blanks = std::clamp(width - int(n), 0, Room);
    std::memset(buf + Room - blanks, ' ', size_t(blanks));
    out.append(buf + Room - blanks, n + size_t(blanks));
    if (width - int(n) > Room) out.insert(out.size() - n - size_t(blanks), size_t(width - int(n) - Room), ' ');
}

static std::string ExpText(double x, int precision, int expDigits, bool plusSign) {
    precision = std::clamp(precision, 1, MaxDigits);
    TDecimal d = ToDecimal(x);
    RoundDecimal(d, precision);
    std::string s;
    s.reserve(size_t(precision) + 8);
    if (d.Negative && d.Count > 0) s.push_back('-');
    s.push_back(DigitAt(d, 0));
    if (precision > 1) {
        s.push_back('.');
        for (int i = 1; i < precision; ++i) s.push_back(DigitAt(d, i));
    }
    s.push_back('E');
    AppendExponent(s, d.Count == 0 ? 0 : d.Exponent - 1, expDigits, plusSign);
    return s;
}

std::string FloatToStrExp(double x, int precision, int expDigits) {
    if (!std::isfinite(x)) return NonFinite(x);
    return ExpText(x, precision, expDigits, true);
}

std::string FloatToStrGeneral(double x, int precision, int expDigits) {
    if (!std::isfinite(x)) return NonFinite(x);
    precision = std::clamp(precision, 1, MaxDigits);
    TDecimal d = ToDecimal(x);
    RoundDecimal(d, precision);
    if (d.Count == 0) return "0";
    std::string s;
    if (d.Negative) s.push_back('-');
    const int n = d.Count;
    if (d.Exponent > precision || d.Exponent < -4) {
        s.push_back(d.Digits[0]);
        if (n > 1) {
            s.push_back('.');
            s.append(d.Digits + 1, size_t(n - 1));
        }
        s.push_back('E');
        AppendExponent(s, d.Exponent - 1, expDigits, false);
    } else if (d.Exponent <= 0) {
        s += "0.";
        s.append(-d.Exponent, '0');
        s.append(d.Digits, size_t(n));
    } else {
        for (int i = 0; i < d.Exponent; ++i) s.push_back(DigitAt(d, i));
        if (n > d.Exponent) {
            s.push_back('.');
            s.append(d.Digits + d.Exponent, size_t(n - d.Exponent));
        }
    }
    return s;
}

std::string FloatToStr(double x) { return FloatToStrGeneral(x, 15, 0); }

std::string RealToStr23(double x) {
    if (std::isnan(x)) return Pad("Nan", 23, false);
    if (std::isinf(x)) return Pad(x < 0 ? "-Inf" : "+Inf", 23, false);
    std::string s = ExpText(x, 15, 4, true);
    return s[0] == '-' ? s : " " + s;
}

std::string IntToStr(int64_t x) { return std::to_string(x); }

std::string IntToHex(uint64_t x, int digits) {
    static constexpr char HexDigits[] = "0123456789ABCDEF";
    char buf[16];
    int n = 0;
    do {
        buf[n++] = HexDigits[x & 0xF];
        x >>= 4;
    } while (x != 0);
    std::string s;
    if (digits > n) s.assign(digits - n, '0');
    while (n > 0) s.push_back(buf[--n]);
    return s;
}

std::string Format(std::string_view format, std::initializer_list<TFormatArg> args) {
    std::string out;
    FormatTo(out, format, args);
    return out;
}

void FormatTo(std::string& out, std::string_view format, std::initializer_list<TFormatArg> args) {
    auto next = args.begin();
    auto takeInt = [&](int& v) {
        if (next == args.end()) return;
        const TFormatArg& a = *next++;
        v = a.Kind == TFormatArg::TKind::Float ? int(a.FloatValue) : int(a.IntValue);
    };

    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i++];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        if (i < format.size() && format[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        bool left = false;
        int width = -1, precision = -1;
        if (i < format.size() && format[i] == '-') {
            left = true;
            ++i;
        }
        if (i < format.size() && format[i] == '*') {
            takeInt(width);
            ++i;
        } else {
            for (; i < format.size() && IsDigitChar(format[i]); ++i)
                width = std::max(width, 0) * 10 + (format[i] - '0');
        }
        if (i < format.size() && format[i] == '.') {
            ++i;
            precision = 0;
            if (i < format.size() && format[i] == '*') {
                takeInt(precision);
                ++i;
            } else {
                for (; i < format.size() && IsDigitChar(format[i]); ++i)
                    precision = precision * 10 + (format[i] - '0');
            }
        }
        if (i >= format.size()) break;
        char type = format[i++];
        if (type >= 'A' && type <= 'Z') type = char(type - 'A' + 'a');
        if (next == args.end()) continue;
        const TFormatArg& a = *next++;
        const bool isFloat = a.Kind == TFormatArg::TKind::Float;
        const double f = isFloat ? a.FloatValue : double(a.IntValue);
        // The integer value of the argument, a float truncated and saturated; only the integer
        // conversions need it.
        const auto integer = [&a, isFloat]() -> int64_t {
            if (!isFloat) return a.IntValue;
            const double t = std::trunc(a.FloatValue);
            return std::isnan(t) ? 0
                   : t >= 9.2e18 ? std::numeric_limits<int64_t>::max()
                   : t <= -9.2e18 ? std::numeric_limits<int64_t>::min() + 1
                                  : int64_t(t);
        };

        std::string s;
        switch (type) {
            case 'd':
            case 'u':
            case 'x': {
                if (a.Kind == TFormatArg::TKind::Text) {
                    s = std::string(a.TextValue);
                    break;
                }
                const int64_t n = integer();
                bool negative = false;
                std::string digits;
                if (type == 'd') {
                    negative = n < 0;
                    digits = std::to_string(negative ? -(uint64_t)n : (uint64_t)n);
                } else {
                    // Negative numbers show their two's complement, in 32 bits when they fit.
                    uint64_t u = (n < 0 && n >= std::numeric_limits<int32_t>::min()) ? uint32_t(n) : uint64_t(n);
                    if (type == 'u') {
                        digits = std::to_string(u);
                    } else {
                        char buf[24];
                        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(u));
                        digits = buf;
                    }
                }
                if (precision > int(digits.size())) digits.insert(0, precision - digits.size(), '0');
                s = negative ? "-" + digits : digits;
                break;
            }
            case 's':
                if (a.Kind == TFormatArg::TKind::Text)
                    s = std::string(a.TextValue);
                else
                    s = isFloat ? FloatToStr(f) : IntToStr(a.IntValue);
                if (precision >= 0 && precision < int(s.size())) s.resize(precision);
                break;
            case 'f': {
                if (a.Kind == TFormatArg::TKind::Text) {
                    s = std::string(a.TextValue);
                    break;
                }
                if (left) {
                    s = FloatToStrFixed(f, precision < 0 ? 2 : precision);
                    break;
                }
                AppendFixed(out, f, width, precision < 0 ? 2 : precision);
                continue;
            }
            case 'e':
                s = a.Kind == TFormatArg::TKind::Text
                        ? std::string(a.TextValue)
                        : FloatToStrExp(f, precision < 0 ? 15 : std::max(precision, 2), 3);
                break;
            case 'g':
                s = a.Kind == TFormatArg::TKind::Text
                        ? std::string(a.TextValue)
                        : FloatToStrGeneral(f, precision < 0 ? 15 : std::max(precision, 1), 0);
                break;
            default:
                break;  // unknown conversion: the argument is consumed and nothing printed
        }
        AppendPadded(out, s, width, left);
    }
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The conversions the inline scan leaves: more than 19 digits, a mantissa beyond 2^53 or a
// power of ten beyond 10^22. from_chars takes no "+" and reports overflow and underflow alike;
// the C library's conversion in the C locale decides those rare cases (an underflow reads as
// zero).
bool number_scan::ConvertFloatText(std::string_view t, double& value) {
    const std::string_view digits = t[0] == '+' ? t.substr(1) : t;
    double fast = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fast);
    if (error == std::errc() && end == digits.data() + digits.size()) {
        value = fast;
        return true;
    }
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    const std::string text(t);
    const double v = strtod_l(text.c_str(), nullptr, cLocale);
    if (std::isinf(v)) return false;  // overflow; an underflow reads as zero
    value = v;
    return true;
}

bool TryStrToFloat(std::string_view s, double& value) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    const std::string_view t = s.substr(b, e - b);
    size_t used = 0;
    double v = 0;
    if (!TryTakeFloat(t, v, used) || used != t.size()) return false;
    value = v;
    return true;
}

bool TryStrToInt64(std::string_view s, int64_t& value) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    uint64_t u = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int digit;
        if (IsDigit(c))
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        if (u > (std::numeric_limits<uint64_t>::max() - digit) / base) return false;
        u = u * base + digit;
    }
    if (base == 10 && u > (negative ? uint64_t(1) << 63 : uint64_t(std::numeric_limits<int64_t>::max())))
        return false;
    value = negative ? int64_t(0 - u) : int64_t(u);
    return true;
}

bool TryStrToInt(std::string_view s, int32_t& value) {
    int64_t v;
    if (!TryStrToInt64(s, v)) return false;
    size_t i = s.find_first_not_of(" +-");
    const bool hex = i != std::string_view::npos &&
                     (s[i] == '$' || s[i] == 'x' || s[i] == 'X' ||
                      (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')));
    // Hexadecimal texts are bit patterns: $FFFFFFFF is -1, as the formatter's %x writes it.
    if (hex && v >= 0 && v <= 0xFFFFFFFFLL) v = int32_t(uint32_t(v));
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    value = int32_t(v);
    return true;
}

}  // namespace quib
