// files/StateManager.cpp
#include "files/StateManager.h"

#include "core/Archives.h"
#include "core/FileUtils.h"
#include "core/StringUtils.h"
#include "files/FileBytes.h"
#include "files/InstrumentStates.h"
#include "platform/AnsiText.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace quib {

namespace fs = std::filesystem;

namespace {

constexpr size_t MaxMainCopyBytes = 16 << 20;

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The comment of the settings text: the rest of the first line holding the key.
std::string CommentOf(const std::string& text) {
    static const std::string key = "IStateComment=";
    const size_t at = text.find(key);
    if (at == std::string::npos) return {};
    const size_t start = at + key.size();
    const size_t end = text.find_first_of("\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string ExtensionOf(const std::string& name) {
    const std::string ext = ExtractFileExt(name);
    return ext.empty() ? ext : ext.substr(1);
}

bool StateExists(const std::string& folder, const std::string& name) {
    std::error_code e;
    return fs::exists(folder + name + "." + StateMainTag, e) ||
           fs::exists(folder + name + StateArchiveExt, e) || !StateOwnFiles(folder, name, false).empty();
}

}  // namespace

std::vector<std::string> CollectStateFiles(const std::string& folder, const std::string& nameFilter,
                                           int32_t kind) {
    std::vector<std::string> names;
    if (kind == 0 || kind == 2) ListFiles(folder, nameFilter + "." + StateMainTag, names);
    if (kind == 0 || kind == 1) ListFiles(folder, nameFilter + StateArchiveExt, names);
    return names;
}

void ReadStateComment(const std::string& fileName, TIStateInfo& info) {
    info = TIStateInfo{};
    std::string text;
    if (IsStateArchive(fileName)) {
        if (!ReadZipEntry(fileName, GetFileBaseName(fileName) + "." + StateMainTag, MaxMainCopyBytes, text))
            return;
    } else if (!ReadFileHead(fileName, MaxMainCopyBytes, text)) {
        return;
    }
    info.Valid = true;
    info.Comment = CommentOf(text);
}

std::vector<TStateRow> ListStates(const std::string& folder, const std::string& nameFilter, int32_t kind) {
    std::vector<TStateRow> rows;
    for (const std::string& name : CollectStateFiles(folder, nameFilter, kind)) {
        TIStateInfo info;
        ReadStateComment(folder + name, info);
        if (!info.Valid) continue;
        TStateRow row;
        row.FileName = name;
        QDateTime created, accessed;
        GetFileTimes(folder + name, created, row.Written, accessed);
        row.Texts[0] = GetFileBaseName(name);
        row.Texts[1] = ExtensionOf(name);
        row.Texts[2] = row.Written.isValid()
                           ? QStringToAnsi(row.Written.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")))
                           : std::string("-");
        row.Texts[3] = info.Comment.empty() ? std::string("-") : info.Comment;
        rows.push_back(std::move(row));
    }
    return rows;
}

int CompareStateRows(const TStateRow& a, const TStateRow& b, int column) {
    const auto sign = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (column == 2) {
        if (a.Written.isValid() != b.Written.isValid()) return a.Written.isValid() ? 1 : -1;
        return sign(a.Written, b.Written);
    }
    if (column < 0 || column >= StateColumnCount) return 0;
    return sign(Lower(a.Texts[size_t(column)]), Lower(b.Texts[size_t(column)]));
}

TStateChoice ChooseStateName(const std::string& text, const std::string& folder) {
    TStateChoice c;
    c.Folder = folder;
    const size_t slash = text.find_last_of("/\\");
    if (slash != std::string::npos) {
        std::string part = text.substr(0, slash + 1);
        std::replace(part.begin(), part.end(), '\\', '/');
        std::error_code e;
        if (fs::is_directory(part, e)) c.Folder = part;
    }
    const std::string n = slash == std::string::npos ? text : text.substr(slash + 1);
    const std::string ext = ExtractFileExt(n);
    c.NameFilter = n.substr(0, n.size() - ext.size());
    if (c.NameFilter.empty()) c.NameFilter = "*";
    c.ExtFilter = ext.empty() ? ".*" : ext;
    const std::string file = c.Folder + c.NameFilter + c.ExtFilter;
    std::error_code e;
    if (!fs::is_regular_file(file, e)) return c;
    if (Lower(c.ExtFilter) == "." + std::string(StateMainTag)) {
        c.Kind = TStateChoice::OpenUnpacked;
        c.File = file;
    } else if (IsStateArchive(file)) {
        c.Kind = TStateChoice::OpenArchive;
        c.File = file;
    }
    return c;
}

bool IsStateOwnFile(const std::string& name, const std::string& fileName) {
    if (name.empty() || fileName.size() <= name.size() + 1 ||
        fileName.compare(0, name.size() + 1, name + ".") != 0)
        return false;
    const std::string rest = fileName.substr(name.size() + 1);
    if (rest.rfind("bck_", 0) == 0) return rest.find('.') == std::string::npos;
    // "<picture>.bck_optjpg" and "<library>.bck_dll_<tag>".
    const size_t tag = rest.rfind(".bck_");
    if (tag == std::string::npos || tag == 0) return false;
    const std::string t = rest.substr(tag + 1);
    return t == "bck_optjpg" || t.rfind("bck_dll_", 0) == 0;
}

std::vector<std::string> StateOwnFiles(const std::string& folder, const std::string& name, bool withArchive) {
    std::vector<std::string> all, own;
    ListFiles(folder, "*", all);
    for (const std::string& f : all)
        if (IsStateOwnFile(name, f) || (withArchive && f == name + StateArchiveExt)) own.push_back(f);
    return own;
}

namespace {

// A new name is a bare file name that no other state holds yet.
bool CheckNewStateName(const std::string& folder, const std::string& oldName, const std::string& newName,
                       std::string& error) {
    if (newName.empty() || !IsBareFileName(newName)) {
        error = "\"" + newName + "\" is no name for a state.";
        return false;
    }
    if (newName != oldName && StateExists(folder, newName)) {
        error = "State " + newName + " already exists.";
        return false;
    }
    return true;
}

}  // namespace

bool RenameStateFiles(const std::string& folder, const std::string& oldName, const std::string& newName,
                      std::string& error) {
    if (!CheckNewStateName(folder, oldName, newName, error)) return false;
    if (newName == oldName) return true;
    for (const std::string& f : StateOwnFiles(folder, oldName, false)) {
        std::error_code e;
        fs::rename(folder + f, folder + newName + f.substr(oldName.size()), e);
        if (e) {
            error = "Cannot rename " + folder + f + ".";
            return false;
        }
    }
    return true;
}

bool RenameStateArchive(const std::string& folder, const std::string& oldName, const std::string& newName,
                        std::string& error) {
    if (!CheckNewStateName(folder, oldName, newName, error)) return false;
    if (newName == oldName) return true;
    QTemporaryDir dir;
    const std::string work = dir.path().toStdString() + "/";
    const std::string archive = folder + oldName + StateArchiveExt;
    if (!dir.isValid() || !ExtractFromZip(archive, work, "*.*")) {
        error = "Cannot unpack " + archive + ".";
        return false;
    }
    for (const std::string& f : StateOwnFiles(work, oldName, false)) {
        std::error_code e;
        fs::rename(work + f, work + newName + f.substr(oldName.size()), e);
    }
    const std::string target = folder + newName + StateArchiveExt;
    const std::string partial = folder + ".quib-" + newName + ".zis.part";
    std::error_code e;
    fs::remove(partial, e);
    bool packed = false;
    for (const std::string& f : StateOwnFiles(work, newName, false))
        packed = AddFilesToZip(partial, work, f) || packed;
    if (!packed) {
        fs::remove(partial, e);
        error = "Cannot write " + target + ".";
        return false;
    }
    fs::rename(partial, target, e);
    if (e) {
        fs::remove(partial, e);
        error = "Cannot write " + target + ".";
        return false;
    }
    fs::remove(archive, e);
    return true;
}

bool ZipState(const std::string& folder, const std::string& name, std::string& error) {
    const std::vector<std::string> own = StateOwnFiles(folder, name, false);
    const std::string target = folder + name + StateArchiveExt;
    const std::string partial = folder + ".quib-" + name + ".zis.part";
    std::error_code e;
    fs::remove(partial, e);
    bool ok = !own.empty();
    for (const std::string& f : own) ok = ok && AddFilesToZip(partial, folder, f);
    if (ok) {
        fs::rename(partial, target, e);
        ok = !e;
    }
    if (!ok) {
        fs::remove(partial, e);
        error = "Cannot write " + target + ".";
    }
    return ok;
}

bool UnzipStateArchive(const std::string& archive, std::string& error) {
    QTemporaryDir dir;
    const std::string work = dir.path().toStdString() + "/";
    if (!dir.isValid() || !ExtractFromZip(archive, work, "*.*")) {
        error = "Cannot unpack " + archive + ".";
        return false;
    }
    const std::string name = GetFileBaseName(archive);
    const std::string folder = ExtractFilePath(archive);
    const std::vector<std::string> own = StateOwnFiles(work, name, false);
    if (own.empty()) {
        error = archive + " holds no state " + name + ".";
        return false;
    }
    for (const std::string& f : own) {
        // Across file systems a rename fails: the copy then replaces the file.
        std::error_code e;
        fs::rename(work + f, folder + f, e);
        if (e && !CopyFileWritable(work + f, folder + f, false)) {
            error = "Cannot write " + folder + f + ".";
            return false;
        }
    }
    return true;
}

}  // namespace quib
