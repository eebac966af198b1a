// calibration/KitDownload.cpp
#include "calibration/KitDownload.h"

#include "core/Archives.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

QString Native(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Everything inside Folder goes; the folder stays.
void EmptyFolder(const std::string& folder) {
    QDir dir(Native(folder));
    if (!dir.exists()) return;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

bool HasExtension(const std::string& name, const char* ext) {
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && LowerCaseAscii(name.substr(dot)) == ext;
}

}  // namespace

std::string KitDownloadAddress(const std::string& site, const std::string& code) {
    const QByteArray encoded = QUrl::toPercentEncoding(QString::fromLatin1(code.data(), qsizetype(code.size())));
    return WithSlash(site) + KitDownloadPath + encoded.toStdString();
}

std::string KitDownloadProgressText(int64_t received, int64_t total) {
    return IntToStr(std::llround(double(received) / 1000)) + " kB of " + IntToStr(std::llround(double(total) / 1000)) +
           " kB downloaded.\rClick to ABORT download!";
}

TKitDownloadResult FinishKitDownload(const std::string& folderName, const std::string& kitsFolderName) {
    const std::string folder = WithSlash(folderName);
    const std::string kitsFolder = WithSlash(kitsFolderName);
    const std::string archive = folder + KitArchiveName;
    TKitDownloadResult result;
    const int64_t size = GetFileSize64(archive);
    if (size < KitReplyMinBytes) {
        result.Status = "Error: Kit file not found on server! Check download key!";
        EmptyFolder(folder);
        return result;
    }
    const std::string unpacked = folder + "unpacked/";
    QDir().mkpath(Native(unpacked));
    if (size > KitArchiveMaxBytes || !ExtractFromZip(archive, unpacked, "*.*", KitArchiveMaxBytes)) {
        result.Status = "Error: Could not unzip " + archive;
        EmptyFolder(folder);
        return result;
    }
    std::vector<std::string> names;
    ListFiles(unpacked, "*", names);
    QDir().mkpath(Native(kitsFolder));
    bool copied = true;
    for (const std::string& name : names) {
        // Only what a kit consists of: its model file and its pictures.
        if (!HasExtension(name, ".ckf") && !HasExtension(name, ".jpg")) continue;
        if (!CopyFileWritable(unpacked + name, kitsFolder + name, false)) {
            copied = false;
            continue;
        }
        if (HasExtension(name, ".ckf")) result.Kits.push_back(name);
    }
    EmptyFolder(folder);
    if (!copied) {
        result.Status = "Error: Could not write to " + kitsFolder;
        return result;
    }
    std::sort(result.Kits.begin(), result.Kits.end());
    result.Success = true;
    result.Status = "Download successful!";
    result.ResultText = "Successfully downloaded cal kit model files:\r\n\r\n";
    for (const std::string& kit : result.Kits) result.ResultText += kit + "\r\n";
    result.ResultText += "\r\nFile(s) saved to " + kitsFolder;
    return result;
}

}  // namespace quib
