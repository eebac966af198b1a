// core/FileUtils.h
#pragma once
#include "state/ToolsState.h"

#include <QDateTime>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

// File and folder helpers. Paths are native; "/" and "\" both separate folders when a path is
// taken apart (stored paths and settings files may have been written on Windows). Masks use "*"
// and "?" and match case-insensitively, as the masks kept in settings files expect; "*.*"
// matches every name.

// True when Name (without folder) matches Mask (without folder).
bool MatchesMask(const std::string& name, const std::string& mask);

// A file name without any folder part ("/" or "\\"), not "." or "..": it can only name a file of
// the folder it is put in. Names that come from settings, files or other programs pass here
// before they are joined to the program folder.
bool IsBareFileName(const std::string& name);

// Folder part with its final separator ("" without one), name part, and extension with its
// "." ("" without one) of a path.
std::string ExtractFilePath(const std::string& path);
std::string ExtractFileName(const std::string& path);
std::string ExtractFileExt(const std::string& path);
// The name part under the measurement code's names: the text after the last separator, and the
// same with its ASCII letters in lower case. Names compared on Linux keep their case (the file
// system tells "a.cal" from "A.cal"), so a comparison of file names takes ExtractNameFromPath.
std::string ExtractNameFromPath(const std::string& path);
std::string ExtractLowerNameFromPath(const std::string& path);

// A file the system can run by itself: executable, and a binary or a script with its
// interpreter line.
bool IsRunnableProgram(const std::string& fileName);

// True when Folder names a folder; an empty one is the current folder.
bool FolderExists(const std::string& folder);

// Writes Bytes as the whole new content of FileName: into a temporary file beside it, renamed
// over the name only when every byte is written, so the name holds either the old file or the
// complete new one, never a part. A new file gets the rights any new file of the process gets
// (its creation mask applies), a replaced one keeps its mode; a file that is not writable is
// refused, as an ordinary rewrite would be. False when anything failed, with Error (when given)
// saying why; the temporary file is removed then. Safe to call from several threads.
// The bytes are synced to the disk before the rename and the folder after it, so that a crash
// or a power cut leaves the old file or the new one under the name, not an empty one.
bool WriteFileAtomically(const std::string& fileName, std::string_view bytes, std::string* error = nullptr);

// The temporary file of these writers is named after its target: the target's name, the mark
// TemporaryFileMark and six letters or digits ("QUIB.ini.quibtmp-a8F3kZ").
inline constexpr std::string_view TemporaryFileMark = ".quibtmp-";
// Removes the temporary files that the writers above leave when the program is killed while
// it saves: the entries of Folder (not below it) whose names have that form, which are regular
// files of this user last written before Before. Links, folders, files of other users and files
// written since stay, and so does every other name. Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::string& folder, std::chrono::system_clock::time_point before);

// The call that makes a file's or a folder's bytes durable (fsync); tests install a recorder,
// nullptr restores fsync.
void SetFileSyncFunction(int (*sync)(int fd));

// When the file exists: makes it writable and deletes it. A link is removed, never followed.
void DeleteFileForced(const std::string& fileName);
// When Source exists: copies it to Dest (not over an existing Dest when FailIfExists), then
// makes Dest writable (also when the copy failed). The copy is written beside Dest and renamed
// into place when complete. True when the copy succeeded.
bool CopyFileWritable(const std::string& source, const std::string& dest, bool failIfExists);
// CopyFileWritable when Source exists; False when it does not.
bool CopyFileIfExists(const std::string& source, const std::string& dest, bool failIfExists);
// Moves the file Source to the name Dest, replacing an existing Dest, or, with
// RenameOnCollision, choosing the free name "Dest (2)", "Dest (3)", ... (before the extension).
bool MoveFiles(const std::string& source, const std::string& dest, bool renameOnCollision);
// When the mask's folder exists: moves every ordinary file that matches into DestFolder under
// its own name; a file whose name is taken there stays where it is.
void MoveMatchingFiles(const std::string& mask, const std::string& destFolder);
// When the mask's folder exists: deletes every ordinary file of that folder (not below it) that
// matches, except the one named Except (case-sensitive, without folder).
void DeleteMatchingFiles(const std::string& mask, const std::string& except);
// Appends the names (without folder) of the entries of Folder + Mask that are not folders, in
// name order.
void ListFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& list);
// Appends the folder of Path plus the name of every entry matching Path (a folder and a mask),
// in name order; folders ("." and ".." never) only when IncludeFolders.
void ListFilesWithPath(const std::string& path, bool includeFolders, std::vector<std::string>& list);

// Folder of FileName + "*" + its extension.
std::string MakeFileMask(const std::string& fileName);
// A leading "." of Ext is dropped; a file name without "." gets "." + Ext appended, otherwise
// the text after the name's last "." is replaced by Ext. A "." in a folder name does not count.
std::string ReplaceFileExt(const std::string& fileName, const std::string& ext);
// File name without folder and extension.
std::string GetFileBaseName(const std::string& path);
// The letter of a drive part ("C:..."), NUL when the path has none (every native path here).
char GetDriveLetter(const std::string& path);
// The file's creation (birth, else status change), last write and last access times in local
// time; all three invalid and False when the file cannot be opened.
bool GetFileTimes(const std::string& fileName, QDateTime& created, QDateTime& written,
                  QDateTime& accessed);
// The run-time's date-time number of a local date and time: days since 30 December 1899, the
// time of day as the fraction.
double DateTimeToDays(const QDateTime& time);
// Size in bytes; 0 for a folder, -1 when nothing of that name exists.
int64_t GetFileSize64(const std::string& path);
// Fmt applied to the four numbers major, minor, release, build of the running program's version
// (FileName empty or the program itself; the version the application object carries). Empty
// text for other files, which carry no version on this system, and for a program without one.
std::string GetFileVersionText(const std::string& fileName, const std::string& fmt);
// 1 when "QF6T.ini" can be opened or "vnadll.so" exists in the program folder, else 0.
int HasSecondFamilyFiles();

// Path := program folder + "tmp/"; creates the folder when missing and deletes every file in it
// (sub-folders stay).
void PrepareTmpFolder(std::string& path);
// Deletes files of the program folder: 1 "QUCommon.ini" and "MemorySpaces.dat"; 2 "QUIB.ini";
// 3 the clock-multiplier files; 255 every "*.csv", "*.dat", "*.mod", "*.spec", "*.mul", "*.jpg",
// "*.cal" and "*.ini"; any other kind nothing.
void ResetToDefaults(int kind);

// Reads Core.BandList from a band file: per line start and stop, optionally "khz", "mhz" or
// "ghz", optionally a word beginning with "s" that flags the band. A line that does not begin
// with two numbers (an empty line too) ends the reading with False, keeping the bands read.
// True when the whole file was read and gave at least one band.
bool LoadBandFile(const std::string& fileName);

// Settings of the power sweep kept in "PSweep.dat" in the program folder.
struct TPSweepSettings {
    int32_t LastResult = -1;                         // PSweepLastResult
    TLevelAy Levels;                                 // PSweepLevels
    std::array<TLevelAy, 4> Mems;                    // PSweepMems 1..4
    std::array<float, 4> MemOffset{};                // PSweepMemOffset 1..4
    std::array<float, 4> MemRefLevel{-17, -17, -17, -17};  // PSweepMemRefLevel 1..4, dBm
};

// Writes the file (complete or not at all); False when it could not be written.
bool SavePSweepSettings(const TPSweepSettings& settings);
// Reads the file when it exists; False (settings unchanged) when it is missing or broken.
bool LoadPSweepSettings(TPSweepSettings& settings);

}  // namespace quib
