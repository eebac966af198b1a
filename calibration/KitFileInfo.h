// calibration/KitFileInfo.h
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// What the kit file manager lists of the kit files of a folder, and how it reads a typed name.

struct TCalStdInfo {
    int32_t Model = -1;   // 0 ideal, 1 simple, 2 arbitrary; -1 not stated
    std::string Comment;  // "-" when the file has none
    bool Valid = false;
};
// The model and the comment of a kit file. False (Valid clear) when it cannot be opened.
bool ReadKitInfo(const std::string& fileName, TCalStdInfo& info);

// "ideal", "simple", "arbitrary", empty for a model not stated.
std::string KitModelText(int32_t model);

struct TKitFileEntry {
    std::string Name;       // without extension
    std::string Extension;  // without its dot, at most 3 characters
    std::string DateText;   // last write, local time; "-" when unknown
    double Date = 0;        // the same as days since 30 December 1899, for sorting
    std::string Model;      // KitModelText
    std::string Comment;
};
// The readable files of Folder that match Mask, in name order.
std::vector<TKitFileEntry> ListKitFiles(const std::string& folder, const std::string& mask);

// The list's order by Column (0 name, 1 extension, 2 date, 3 model, 4 comment): negative when A
// comes first. Dates compare as dates, the other columns as texts without regard to case.
int CompareKitEntries(const TKitFileEntry& a, const TKitFileEntry& b, int column);

// A name typed into the manager's name field and confirmed with Enter: a folder part that
// exists becomes the folder; the name gets the kit extension; a kit of that name in the folder
// is opened, else the name (its first 8 characters) becomes the list's mask, so "*" lists every
// kit file and "a*" those beginning with "a".
struct TTypedKitName {
    std::string Folder;  // the folder afterwards, with a trailing "/"
    std::string Name;    // the name as the field shows it afterwards; empty: nothing to do
    bool Open = false;   // Folder + Name is a kit file to open
    std::string Mask;    // the new mask when not Open
};
TTypedKitName InterpretTypedKitName(const std::string& text, const std::string& folder);

}  // namespace quib
