// core/StringUtils.cpp
#include "core/StringUtils.h"

namespace quib {

static bool IsBlankTabOrNul(char c) { return c == ' ' || c == '\t' || c == '\0'; }

// ASCII-only lower case: the run-time's lower-casing of these texts leaves bytes above 127 alone.
static char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string TrimLeadingBlanks(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && IsBlankTabOrNul(s[i])) ++i;
    return s.substr(i);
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
    token = s.substr(0, end);
    for (char& c : token) c = LowerAscii(c);
    s.erase(0, end);
}

}  // namespace quib
