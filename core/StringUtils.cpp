// core/StringUtils.cpp
#include "core/StringUtils.h"

#include "state/AppState.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

bool IsBlankTabOrNul(char c) { return c == ' ' || c == '\t' || c == '\0'; }

template <class Keep>
std::string Filtered(const std::string& s, Keep keep) {
    std::string t;
    t.reserve(s.size());
    for (char c : s)
        if (keep(c)) t.push_back(c);
    return t;
}

void SplitAt(std::string& s, std::string& head, const char* separator, size_t length) {
    const size_t i = s.find(separator);
    if (i == std::string::npos) {
        head = s;
        s.clear();
    } else {
        head = s.substr(0, i);
        s.erase(0, i + length);
    }
}

std::string ReplacedBytes(const std::string& s, char from1, char to1, char from2, char to2) {
    std::string t = s;
    for (char& c : t) {
        if (c == from1)
            c = to1;
        else if (c == from2)
            c = to2;
    }
    return t;
}

// Exponents of the SI prefixes as exact decimal constants.
constexpr double SIFactors[17] = {1e-24, 1e-21, 1e-18, 1e-15, 1e-12, 1e-9, 1e-6, 1e-3, 1,
                                  1e3,   1e6,   1e9,   1e12,  1e15,  1e18,  1e21, 1e24};

}  // namespace

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string LowerCaseAscii(std::string s) {
    for (char& c : s) c = LowerAscii(c);
    return s;
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string UpperCaseAscii(std::string s) {
    for (char& c : s) c = UpperAscii(c);
    return s;
}

void TakeToken(std::string& s, std::string& token) {
    s = TrimLeadingBlanks(s);
    token.clear();
    if (s.empty()) return;
    if (s[0] == '"') {
        size_t close = s.find('"', 1);
        if (close == std::string::npos) {
            token = s.substr(1);
            s.clear();
        } else {
            token = s.substr(1, close - 1);
            s.erase(0, close + 1);
        }
        return;
    }
    size_t end = s.find_first_of(" \t");
    if (end == std::string::npos) end = s.size();
    token = LowerCaseAscii(s.substr(0, end));
    s.erase(0, end);
}

void TakeParam(std::string& s, std::string& token) {
    s = RemoveBlanks(s);
    token.clear();
    if (s.empty()) return;
    if (s[0] == '"') {
        const size_t close = s.find('"', 1);
        const size_t end = close == std::string::npos ? s.size() : close;
        for (size_t i = 1; i < end; ++i)
            if (s[i] != ';') token.push_back(s[i]);
        // The rest begins after the closing quote, wherever the dropped semicolons stood.
        s.erase(0, close == std::string::npos ? s.size() : close + 1);
        if (!s.empty() && s[0] == ';') s.erase(0, 1);
        return;
    }
    // The first character is part of the parameter unless it is the separator itself.
    const size_t start = s[0] == ';' ? 1 : 0;
    size_t end = s.find(';', 1);
    if (end == std::string::npos) end = s.size();
    token = LowerCaseAscii(s.substr(start, end - start));
    s.erase(0, end == s.size() ? end : end + 1);
}

void SplitAtFirstDot(std::string& s, std::string& head) { SplitAt(s, head, ".", 1); }

void SplitAtDoubleBang(std::string& s, std::string& head) { SplitAt(s, head, "!!", 2); }

std::string RemoveSpaces(const std::string& s) {
    return Filtered(s, [](char c) { return c != ' '; });
}

std::string RemoveBlanks(const std::string& s) {
    return Filtered(s, [](char c) { return c != ' ' && c != '\t'; });
}

std::string RemoveBlanksUpper(const std::string& s) {
    std::string t = RemoveBlanks(s);
    for (char& c : t) c = UpperAscii(c);
    return t;
}

std::string RemoveControlChars(const std::string& s) {
    return Filtered(s, [](char c) { return static_cast<unsigned char>(c) >= 32; });
}

std::string TabsToSpaces(const std::string& s) {
    std::string t = s;
    for (char& c : t)
        if (c == '\t') c = ' ';
    return t;
}

std::string CollapseSpaces(const std::string& s) {
    std::string t;
    t.reserve(s.size());
    for (char c : s)
        if (c != ' ' || t.empty() || t.back() != ' ') t.push_back(c);
    return t;
}

std::string NormalizeSpaces(const std::string& s) {
    std::string t = CollapseSpaces(TabsToSpaces(s));
    if (!t.empty() && t.front() == ' ') t.erase(0, 1);
    if (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

std::string TrimLeadingBlanks(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && IsBlankTabOrNul(s[i])) ++i;
    return s.substr(i);
}

std::string Trim(const std::string& s) {
    auto low = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t first = 0, last = s.size();
    while (first < last && low(s[first])) ++first;
    while (last > first && low(s[last - 1])) --last;
    return s.substr(first, last - first);
}

void TrimTrailingLineBreaks(std::string& s) {
    // A bare LF (texts from Linux files and the clipboard) goes alone: cutting two characters
    // there would eat the last character of the text.
    while (s.size() > 1 && s.back() == '\n') {
        s.pop_back();
        if (s.back() == '\r') s.pop_back();
    }
}

void ReplaceSemicolons(std::string& s) {
    for (char& c : s)
        if (c == ';') c = ' ';
}

std::string EscapeLineBreaks(const std::string& s) { return ReplacedBytes(s, '\n', char(200), '\r', char(201)); }

std::string UnescapeLineBreaks(const std::string& s) { return ReplacedBytes(s, char(200), '\n', char(201), '\r'); }

std::string EncodeLineBreaks(const std::string& s, char a, char b) {
    std::string t;
    t.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            t.push_back(a);
            t.push_back(b);
            ++i;
        } else {
            t.push_back(s[i]);
        }
    }
    return t;
}

std::string DecodeLineBreaks(const std::string& s, char a, char b) {
    std::string t;
    t.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == a && i + 1 < s.size() && s[i + 1] == b) {
            t += "\r\n";
            ++i;
        } else {
            t.push_back(s[i]);
        }
    }
    return t;
}

std::string ExpandCommentLines(const std::string& s) {
    std::string rest = s, part;
    SplitAtDoubleBang(rest, part);
    std::string t = part;
    while (!rest.empty()) {
        SplitAtDoubleBang(rest, part);
        if (part.empty()) break;
        t += "\r\n!!" + part;
    }
    return t;
}

std::string MakeIdentifier(const std::string& s) {
    std::string t = s;
    for (char& c : t) {
        const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '{';
        if (!keep) c = '_';
    }
    return t;
}

std::string BoolToText(bool value) { return value ? "true" : "false"; }

std::string FlagToText(bool value) { return value ? "true" : "false"; }

std::string FormatVersionWord(uint16_t w) { return Format("%d.%d", {w & 0xFF, w >> 8}); }

std::string FormatFixedLeft(const std::string& suffix, double x) {
    std::string t;
    FormatTo(t, "%11.7f", {x});
    t += suffix;
    const size_t blanks = t.find_first_not_of(' ');
    if (blanks == std::string::npos) return t;
    // Rotating in place keeps the text in its small buffer: no allocation per number.
    std::rotate(t.begin(), t.begin() + blanks, t.end());
    return t;
}

void FormatFixedLeft(const std::string& suffix, std::string& s, double x) { s = FormatFixedLeft(suffix, x); }

bool TryTextToInt(const std::string& s, int base, int32_t& value) {
    if (s.empty()) {
        value = 0;
        return true;
    }
    if (base == 0) {
        std::string hex(1, '$');
        hex += s;
        return TryStrToInt(hex, value);
    }
    if (base == 1) return TryStrToInt(s, value);
    value = 0;
    return true;
}

int32_t TextToInt(const std::string& s, int base) {
    int32_t value = 0;
    if (!TryTextToInt(s, base, value)) throw EConvertError("'" + s + "' is not a valid integer value");
    return value;
}

bool IsIntegerText(const std::string& s) {
    if (s.empty()) return false;
    if (s[0] != '-' && !(s[0] >= '0' && s[0] <= '9')) return false;
    for (size_t i = 1; i < s.size(); ++i)
        if (!(s[i] >= '0' && s[i] <= '9')) return false;
    return true;
}

bool TryParseFrequency(const std::string& s, double& value) {
    const size_t hz = LowerCaseAscii(s).find("hz");
    if (hz == std::string::npos) return TryStrToFloat(s, value);
    if (hz == 0) {
        value = 0;
        return true;
    }
    const char c = s[hz - 1];
    if (std::string_view("0123456789+-.,").find(c) != std::string_view::npos)
        return TryStrToFloat(s.substr(0, hz), value);
    double factor;
    switch (c) {
        case 'T': factor = 1e12; break;
        case 'G': factor = 1e9; break;
        case 'M': factor = 1e6; break;
        case 'k':
        case 'K': factor = 1e3; break;  // "10KHz" is ten kilohertz, not ten hertz
        case 'm': factor = 1e-3; break;
        case 'u': factor = 1e-6; break;
        default: factor = 1; break;
    }
    double number;
    if (!TryStrToFloat(s.substr(0, hz - 1), number)) return false;
    value = number * factor;
    return true;
}

double ParseFrequency(const std::string& s) {
    double value = 0;
    if (!TryParseFrequency(s, value)) throw EConvertError("'" + s + "' is not a valid floating point value");
    return value;
}

void SplitSIPrefix(TSIValue& v, double x) {
    if (std::isnan(x)) {
        v.Value = x;
        v.Prefix.assign(1, ' ');
        return;
    }
    v.Value = x;
    v.Prefix.clear();
    if (x == 0) return;
    for (int i = 0; i < 17; ++i) {
        const double mantissa = x / SIFactors[i];
        if (std::fabs(mantissa) < 1000) {
            v.Value = mantissa;
            v.Prefix.append(SIPrefixText(size_t(i)));
            return;
        }
    }
}

std::string FormatSIValue(const TSIValue& v, int32_t digits) {
    return FloatToStr(RoundToSignificant(digits, v.Value)) + v.Prefix;
}

std::string FormatSIValueSpaced(const TSIValue& v, int32_t digits) {
    return FloatToStr(RoundToSignificant(digits, v.Value)) + " " + v.Prefix;
}

bool IsNewerVersion(const std::string& a, const std::string& b) {
    std::string restA = a, restB = b, partA, partB;
    for (int step = 0; step < 4; ++step) {
        SplitAtFirstDot(restA, partA);
        SplitAtFirstDot(restB, partB);
        int32_t va, vb;
        if (!TryStrToInt(partA.empty() ? "0" : partA, va) || !TryStrToInt(partB.empty() ? "0" : partB, vb))
            return false;
        if (va < vb) return false;
        if (va > vb) return true;
    }
    return false;
}

std::string StrToHex(const std::string& s) {
    std::string t;
    t.reserve(2 * s.size());
    for (char c : s) t += IntToHex(static_cast<unsigned char>(c), 2);
    return t;
}

std::string HexToStr(const std::string& h) {
    std::string t;
    t.reserve(h.size() / 2);
    for (size_t i = 0; i + 1 < h.size(); i += 2) {
        // Each pair goes through the integer conversion as "$" and two digits, as typed.
        std::string pair(1, '$');
        pair.append(h, i, 2);
        int32_t byte;
        if (!TryStrToInt(pair, byte)) break;
        t.push_back(char(byte));
    }
    return t;
}

void FilterKey(QObject* /*sender*/, char& key, int kind) {
    static constexpr std::string_view Sets[4] = {"0123456789abcdefABCDEF", "0123456789", "0123456789.eE",
                                                 "0123456789.eE-"};
    if (kind < 0 || kind > 3) return;
    if (key == '\r' || key == '\b') return;
    if (Sets[kind].find(key) == std::string_view::npos) key = '\0';
}

const char* SIPrefixText(size_t i) {
    if (i >= std::size(SIPrefixes)) return "";
    return i == 6 && App.ForceASCIIMode ? "u" : SIPrefixes[i];
}

const char* DegreeText() { return App.ForceASCIIMode ? "deg" : "\xB0"; }

}  // namespace quib
