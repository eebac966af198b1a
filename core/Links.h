// core/Links.h
#pragma once
#include "core/ProgramFolder.h"

#include <string>

namespace quib {

// Fills Core.LinkList, the entries of the links menu, from "links.url" in the program folder.
// Without the file the list gets the four default links (Core.DefaultLinks). Otherwise each
// line with an address becomes an entry: the address starts at the first "http" of the line
// (case ignored), or at its first "ftp" when it has no "http", and runs to the end of the line
// without the line's last character; the caption is the text before the address without the
// character just before it. Lines without a caption or without an address are skipped.
void LoadLinks(const std::string& fileName = ProgramFolder() + "links.url");

}  // namespace quib
