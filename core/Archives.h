// core/Archives.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// Zip archives: instrument states, downloaded calibration kits, the debug report.

// Most bytes one extraction writes, and most entries an archive may hold.
inline constexpr int64_t MaxExtractBytes = int64_t(512) << 20;
inline constexpr int64_t MaxArchiveEntries = 10000;

// Adds the ordinary files of Folder that match Mask (several masks separated by "/") to the
// archive under their names without folder; an entry of the same name is replaced, a missing
// archive created. The archive is rewritten whole and replaces the old one only when complete.
// False when the archive could not be read or written.
bool AddFilesToZip(const std::string& zipFile, const std::string& folder, const std::string& mask);

// Extracts the entries of the archive whose names match Mask ("*.*" all, or one entry's name)
// into DestDir. Only plain names are accepted: an entry that matches and names a folder path,
// an absolute path, "..", or is a link or another special file refuses the whole extraction,
// as does more than MaxBytes of content in all or an archive of more than MaxArchiveEntries
// entries; then nothing is written. Each file is written beside its final name and renamed into
// place when complete. True when every matching entry was extracted; False also when no file
// entry matched, since every caller goes on to use what it asked for, and some (renaming a
// zipped state) delete the archive after a successful extraction.
bool ExtractFromZip(const std::string& zipFile, const std::string& destDir, const std::string& mask,
                    int64_t maxBytes = MaxExtractBytes);

// The content of the regular file entry named exactly EntryName, read into memory: nothing is
// written to disk. False when the archive cannot be read, has no such entry, the entry is a link
// or another special file, or it holds more than MaxBytes.
bool ReadZipEntry(const std::string& zipFile, const std::string& entryName, size_t maxBytes, std::string& bytes);

}  // namespace quib
