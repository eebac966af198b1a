// core/DecimalSeparator.cpp
#include "core/DecimalSeparator.h"

#include "state/CoreState.h"

namespace quib {

std::string ToLocaleDecimal(const std::string& s) {
    std::string t = s;
    const size_t i = t.find(Core.FormatDecimalSeparator);
    if (i != std::string::npos) t[i] = Core.LocaleDecimalSeparator;
    return t;
}

std::string NormalizeDecimalPoint(const std::string& s) {
    std::string t = s;
    size_t i = t.find(',');
    if (i == std::string::npos) i = t.find('.');
    if (i != std::string::npos) t[i] = Core.FormatDecimalSeparator;
    return t;
}

}  // namespace quib
