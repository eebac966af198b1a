// calibration/SplineAliases.h
#pragma once
#include <string>
#include <vector>

namespace quib {

// The names a user gives the kit's splines, by which the standards' expressions may name them
// instead of Spline0 .. Spline9.

// An empty text, or a letter followed by letters, digits and "_" (case does not matter).
bool IsAliasIdentifier(const std::string& s);
// No two of the aliases are the same once blanks and tabs are taken out (case counts); empty
// ones never clash.
bool SplineAliasesDistinct(const std::vector<std::string>& aliases);

inline constexpr const char* AliasClashText = "Illegal multiple use of alias name";

}  // namespace quib
