// core/gui/KeyFilter.h
#pragma once

class QLineEdit;

namespace quib {

// The key filter of a numeric edit field: every typed character goes through FilterKey of
// Kind (core/StringUtils.h), and a character it refuses never reaches the edit. Keys that
// type nothing (arrows, Delete, Return, shortcuts) pass.
void InstallKeyFilter(QLineEdit* edit, int kind);

}  // namespace quib
