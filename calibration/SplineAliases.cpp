// calibration/SplineAliases.cpp
#include "calibration/SplineAliases.h"

#include "core/StringUtils.h"

#include <cctype>

namespace quib {

bool IsAliasIdentifier(const std::string& s) {
    if (s.empty()) return true;
    for (size_t i = 0; i < s.size(); ++i) {
        // The inner cast keeps a negative char out of toupper, whose behaviour is undefined for
        // it; folding to upper case leaves one letter range to test.
        const unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(s[i])));
        const bool letter = c >= 'A' && c <= 'Z';
        // The first character must be a letter, so "a_1" passes while "1a" and "_a" fail.
        if (i == 0 ? !letter : !(letter || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

bool SplineAliasesDistinct(const std::vector<std::string>& aliases) {
    for (size_t i = 0; i < aliases.size(); ++i) {
        const std::string a = RemoveBlanks(aliases[i]);
        if (a.empty()) continue;
        for (size_t j = i + 1; j < aliases.size(); ++j)
            if (a == RemoveBlanks(aliases[j])) return false;
    }
    return true;
}

}  // namespace quib
