// files/StateManager.h
#pragma once
#include <QDateTime>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// The instrument state manager's engine: the states of a folder with their dates and comments,
// and the commands that rename, pack, unpack and delete a state. A state named N in a folder is
// its unpacked copies "N.bck_*" (the main copy "N.bck_qucom", the optimizer picture
// "N.<picture>.bck_optjpg", library copies "N.<library>.bck_dll_*") or its archive "N.zis"; the
// commands touch these files and no other file that merely begins with N.

struct TIStateInfo {
    std::string Comment;
    bool Valid = false;
};

// The kinds of the manager's filter: 0 both, 1 archives, 2 unpacked states.
inline constexpr std::array<const char*, 3> StateKindItems{
    "all instrument states              |  (*.bck_qucom; *.zis)", "zipped instrument states       |  (*.zis)",
    "unpacked instrument states |  (*.bck_qucom)"};

// The names (without folder) of Folder + NameFilter + ".bck_qucom" when Kind is 0 or 2, then of
// Folder + NameFilter + ".zis" when Kind is 0 or 1, in name order.
std::vector<std::string> CollectStateFiles(const std::string& folder, const std::string& nameFilter,
                                           int32_t kind);
// The comment of a state ("IStateComment=" of its main copy). An archive's main copy, named like
// the archive, is read in memory; an archive without it is no valid state.
void ReadStateComment(const std::string& fileName, TIStateInfo& info);

// The columns: Name, Extension, Date, Comment.
inline constexpr int StateColumnCount = 4;
inline constexpr std::array<const char*, StateColumnCount> StateColumnTitles{"Name", "Extension", "Date",
                                                                             "Comment"};

struct TStateRow {
    std::string FileName;  // without folder
    QDateTime Written;
    std::array<std::string, StateColumnCount> Texts;
};
// The valid states of CollectStateFiles with their texts: the name without extension, the
// extension without its dot, the date ("-" when unknown) and the comment ("-" when empty).
std::vector<TStateRow> ListStates(const std::string& folder, const std::string& nameFilter, int32_t kind);
// Rows compared by Column: dates by time, the rest as texts without regard to case.
int CompareStateRows(const TStateRow& a, const TStateRow& b, int column);

// What a name typed into the manager does.
struct TStateChoice {
    enum TKind { Filter, OpenUnpacked, OpenArchive } Kind = Filter;
    std::string Folder;      // the current folder afterwards
    std::string NameFilter;  // the name part ("*" when empty)
    std::string ExtFilter;   // the extension (".*" when empty)
    std::string File;        // the state to open
};
TStateChoice ChooseStateName(const std::string& text, const std::string& folder);

// The files in Folder that belong to state Name (the archive too when WithArchive), in name order.
bool IsStateOwnFile(const std::string& name, const std::string& fileName);
std::vector<std::string> StateOwnFiles(const std::string& folder, const std::string& name, bool withArchive);

// Renames the unpacked copies of state OldName to NewName. False, with Error, when NewName is
// taken by a state or a copy could not be renamed.
bool RenameStateFiles(const std::string& folder, const std::string& oldName, const std::string& newName,
                      std::string& error);
// Renames an archive and the copies inside it (done in a private folder; the new archive
// replaces the old one only when complete).
bool RenameStateArchive(const std::string& folder, const std::string& oldName, const std::string& newName,
                        std::string& error);
// Packs the unpacked copies of state Name into "Name.zis" (an existing archive is replaced, only
// once the new one is complete); the copies stay for the caller to move to the trash.
bool ZipState(const std::string& folder, const std::string& name, std::string& error);
// Unpacks the copies of the archive's own state into the folder (only entries that belong to the
// state; an archive with a path, "..", or a link is refused whole).
bool UnzipStateArchive(const std::string& archive, std::string& error);

}  // namespace quib
