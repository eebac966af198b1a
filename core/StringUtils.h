// core/StringUtils.h
#pragma once
#include <string>

namespace quib {

// Texts are single-byte (Windows-1252) strings throughout; positions are byte positions.

// S from its first character that is neither blank, tab nor NUL.
std::string TrimLeadingBlanks(const std::string& s);

// Takes the next word from s: leading blanks, tabs and NULs are dropped; a word in double
// quotes is taken up to the closing quote with its case kept, any other word up to the next
// blank or tab and lower-cased. s keeps what follows (beginning with that blank).
void TakeToken(std::string& s, std::string& token);

}  // namespace quib
