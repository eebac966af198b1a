// calibration/KitDownload.h
#pragma once
#include "core/DownloadURL.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// Kit makers publish the model files of their kits; a buyer gets a download code. The kit window
// fetches the archive for a code over HTTPS (core/DownloadURL.h, certificates checked) into a
// private folder, and only once it is complete and checked do its kit files and pictures go to
// "DefaultCalKits/" in the program folder. Nothing downloaded is run.

// The download worker, as the kit window keeps it.
using TDownloadThread = TURLDownloadWorker;

// The path and query in front of the code.
inline constexpr const char* KitDownloadPath = "index.php?route=calkitmodel/download&f=";
inline constexpr const char* KitArchiveName = "kit.zip";
// A reply shorter than this is the server's answer to a code it does not know.
inline constexpr int64_t KitReplyMinBytes = 100;
// The most an archive may bring, downloaded or unpacked: kits are small.
inline constexpr int64_t KitArchiveMaxBytes = int64_t(64) << 20;

// Site (ending in "/" or not) + the path + the code. The code is a query value: it is
// percent-encoded, so no character of it can add a parameter or change the path.
std::string KitDownloadAddress(const std::string& site, const std::string& code);

// "n kB of m kB downloaded." and the abort hint, for the progress of a download.
std::string KitDownloadProgressText(int64_t received, int64_t total);

struct TKitDownloadResult {
    bool Success = false;
    std::string Status;              // the status bar's text
    std::string ResultText;          // the result label's list of kit files
    std::vector<std::string> Kits;   // the kit files now in "DefaultCalKits/"
};

// The archive Folder + KitArchiveName, once downloaded, is checked and unpacked: a reply below
// KitReplyMinBytes (or none) is "Error: Kit file not found on server! Check download key!"; an
// archive that cannot be unpacked safely (an entry that is not a plain file name, a link, more
// than KitArchiveMaxBytes) "Error: Could not unzip " + its path. Otherwise its ".ckf" and ".jpg"
// files go to KitsFolder (replacing files of the same names; other entries are left behind) and
// the result lists the kit files. Folder is emptied afterwards in every case.
TKitDownloadResult FinishKitDownload(const std::string& folder, const std::string& kitsFolder);

}  // namespace quib
