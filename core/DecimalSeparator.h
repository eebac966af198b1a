// core/DecimalSeparator.h
#pragma once
#include <string>

namespace quib {

// Bridges between the program's number texts, which always use Core.FormatDecimalSeparator
// ("."), and the user's locale (Core.LocaleDecimalSeparator, saved at start). Only the first
// separator of a text is converted; both work on a copy.

// For texts that leave the program for the user (clipboard, exported tables): the first
// FormatDecimalSeparator becomes LocaleDecimalSeparator.
std::string ToLocaleDecimal(const std::string& s);

// For a number written with either separator: the first "," becomes FormatDecimalSeparator;
// without a ",", the first "." does.
std::string NormalizeDecimalPoint(const std::string& s);

}  // namespace quib
