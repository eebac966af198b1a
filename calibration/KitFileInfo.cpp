// calibration/KitFileInfo.cpp
#include "calibration/KitFileInfo.h"

#include "calibration/CalKitFile.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "platform/AnsiText.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cctype>

namespace quib {

namespace {

// The two keys stand near the top of a kit file; a file that does not have them there is not
// read to its end.
constexpr int MaxInfoLines = 10000;
constexpr size_t MaxInfoLineBytes = 4096;

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

bool ReadKitInfo(const std::string& fileName, TCalStdInfo& info) {
    info = TCalStdInfo{};
    TTextFile f;
    if (!OpenTextFile(f, fileName)) return false;
    info.Comment = "-";
    bool comment = false, model = false;
    std::string line;
    for (int n = 0; n < MaxInfoLines && !f.Eof() && !(comment && model); ++n) {
        f.ReadLineBounded(line, MaxInfoLineBytes);
        if (!comment && line.starts_with("CalStdComment=")) {
            info.Comment = line.substr(14);
            comment = true;
        } else if (!model && line.starts_with("CalStandardModel=")) {
            int32_t value = 0;
            if (TryStrToInt(Trim(line.substr(17)), value)) {
                // The file stores the simple model as 0 and the ideal as 1.
                info.Model = value == 0 ? 1 : value == 1 ? 0 : value;
                model = true;
            }
        }
    }
    info.Valid = true;
    return true;
}

std::string KitModelText(int32_t model) {
    switch (model) {
        case 0: return "ideal";
        case 1: return "simple";
        case 2: return "arbitrary";
        default: return "";
    }
}

std::vector<TKitFileEntry> ListKitFiles(const std::string& folderName, const std::string& mask) {
    const std::string folder = WithSlash(folderName);
    std::vector<std::string> names;
    ListFiles(folder, mask, names);
    std::vector<TKitFileEntry> list;
    for (const std::string& name : names) {
        TCalStdInfo info;
        if (!ReadKitInfo(folder + name, info)) continue;
        TKitFileEntry entry;
        const size_t dot = name.rfind('.');
        entry.Name = dot == std::string::npos ? name : name.substr(0, dot);
        entry.Extension = dot == std::string::npos ? std::string() : name.substr(dot + 1, 3);
        QDateTime created, written, accessed;
        if (GetFileTimes(folder + name, created, written, accessed) && written.isValid()) {
            entry.DateText = QStringToAnsi(QLocale::system().toString(written, QLocale::ShortFormat));
            entry.Date = DateTimeToDays(written);
        } else {
            entry.DateText = "-";
        }
        entry.Model = KitModelText(info.Model);
        entry.Comment = info.Comment;
        list.push_back(std::move(entry));
    }
    return list;
}

int CompareKitEntries(const TKitFileEntry& a, const TKitFileEntry& b, int column) {
    if (column == 2) return a.Date < b.Date ? -1 : a.Date > b.Date ? 1 : 0;
    const std::string* texts[5][2] = {{&a.Name, &b.Name},
                                      {&a.Extension, &b.Extension},
                                      {&a.DateText, &b.DateText},
                                      {&a.Model, &b.Model},
                                      {&a.Comment, &b.Comment}};
    const int c = std::clamp(column, 0, 4);
    const std::string x = LowerCaseAscii(*texts[c][0]);
    const std::string y = LowerCaseAscii(*texts[c][1]);
    return x < y ? -1 : x > y ? 1 : 0;
}

TTypedKitName InterpretTypedKitName(const std::string& typed, const std::string& folderName) {
    TTypedKitName result;
    result.Folder = WithSlash(folderName);
    std::string text = typed;
    // A backslash is a folder separator too, as in names other systems wrote.
    std::replace(text.begin(), text.end(), '\\', '/');
    const size_t slash = text.rfind('/');
    if (slash != std::string::npos) {
        const std::string part = text.substr(0, slash + 1);
        if (FolderExists(part)) result.Folder = part;
    }
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (name.empty()) return result;
    name = ReplaceFileExt(name, KitFileExtension);
    result.Name = name;
    if (CheckFileExists(result.Folder + name)) {
        result.Open = true;
        return result;
    }
    result.Mask = name.substr(0, 8);
    return result;
}

}  // namespace quib
