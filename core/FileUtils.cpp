// core/FileUtils.cpp
#include "core/FileUtils.h"

#include "state/CoreState.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <locale>
#include <cmath>
#include <limits>
#include <sstream>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace quib {

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

size_t NameStart(const std::string& path) {
    for (size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path[i - 1])) return i;
    return 0;
}

bool MatchFrom(const char* n, const char* m) {
    // Iterative wildcard match with one back-tracking point for the last "*".
    const char* starM = nullptr;
    const char* starN = nullptr;
    while (*n) {
        if (*m == '*') {
            starM = m++;
            starN = n;
        } else if (*m == '?' || (*m && LowerAscii(*m) == LowerAscii(*n))) {
            ++m;
            ++n;
        } else if (starM) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (*m == '*') ++m;
    return *m == 0;
}

struct TDirEntry {
    std::string Name;
    bool IsFolder = false;   // following links
    bool IsRegular = false;  // a regular file itself, not a link
};

// The entries of a folder, without "." and "..", in name order; empty when it cannot be read.
std::vector<TDirEntry> ReadFolder(const std::string& folder) {
    std::vector<TDirEntry> entries;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return entries;
    while (const dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        const std::string full = (folder.empty() ? std::string() : folder) + name;
        TDirEntry e;
        e.Name = name;
        struct stat st {};
        if (lstat(full.c_str(), &st) == 0) e.IsRegular = S_ISREG(st.st_mode);
        if (stat(full.c_str(), &st) == 0) e.IsFolder = S_ISDIR(st.st_mode);
        entries.push_back(std::move(e));
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const TDirEntry& a, const TDirEntry& b) { return a.Name < b.Name; });
    return entries;
}

// The folder of a mask with a final "/" ("" for the current folder).
std::string MaskFolder(const std::string& mask) {
    std::string folder = mask.substr(0, NameStart(mask));
    if (!folder.empty() && folder.back() == '\\') folder.back() = '/';
    return folder;
}

void MakeWritable(const std::string& fileName) {
    struct stat st {};
    // Only the file itself: a link's target is left alone.
    if (lstat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        chmod(fileName.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

int (*FileSync)(int) = ::fsync;

// The temporary file beside Target, for mkostemp.
std::string TemporaryTemplate(const std::string& target) { return target + std::string(TemporaryFileMark) + "XXXXXX"; }

// After a rename in the folder of Path: the rename made durable. A folder the file system will
// not sync leaves the rename as it is; the new file is complete either way.
void SyncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    FileSync(fd);
    ::close(fd);
}

// Copies into a temporary file beside Dest and renames it into place; with noReplace the final
// step does not replace an existing Dest.
bool CopyViaTemporary(const std::string& source, const std::string& dest, bool noReplace) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    std::string temp = TemporaryTemplate(dest);
    const int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    ok = fchmod(out, (st.st_mode & 0777) | S_IWUSR) == 0 && ok;
    ok = ok && FileSync(out) == 0;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (ok) {
        if (noReplace) {
            // link() fails when Dest exists, so an existing file is never replaced.
            ok = ::link(temp.c_str(), dest.c_str()) == 0;
        } else {
            ok = ::rename(temp.c_str(), dest.c_str()) == 0;
        }
    }
    ::unlink(temp.c_str());  // after a rename the name is gone already
    if (ok) SyncFolderOf(dest);
    return ok;
}

// rename(), or copy and delete across file systems.
bool MoveFile(const std::string& source, const std::string& dest) {
    if (::rename(source.c_str(), dest.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
    if (!CopyViaTemporary(source, dest, false)) return false;
    return ::unlink(source.c_str()) == 0;
}

}  // namespace

bool IsRunnableProgram(const std::string& fileName) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(fileName));
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable()) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(4);
    return head.startsWith("\x7F" "ELF") || head.startsWith("#!");
}

bool FolderExists(const std::string& folder) {
    struct stat st {};
    return stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// The process's file-creation mask, read without changing it (setting and restoring it would
// briefly give the files of other threads the wrong rights).
mode_t CreationMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
    return mode_t(022);
}

}  // namespace

bool WriteFileAtomically(const std::string& fileName, std::string_view bytes, std::string* error) {
    const auto fail = [error](int code) {
        if (error) *error = std::generic_category().message(code);
        return false;
    };
    if (fileName.empty()) return fail(ENOENT);
    mode_t mode = 0666 & ~CreationMask();
    struct stat st {};
    if (::stat(fileName.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fail(EISDIR);
        if (::access(fileName.c_str(), W_OK) != 0) return fail(errno);
        mode = st.st_mode & 07777;
    }
    std::string temp = TemporaryTemplate(fileName);
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);
    int code = 0;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            code = n < 0 ? errno : EIO;
            break;
        }
        done += size_t(n);
    }
    if (code == 0 && fchmod(fd, mode) != 0) code = errno;
    // The bytes are on the disk before the name points at them.
    if (code == 0 && FileSync(fd) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && ::rename(temp.c_str(), fileName.c_str()) != 0) code = errno;
    if (code != 0) {
        ::unlink(temp.c_str());
        return fail(code);
    }
    SyncFolderOf(fileName);
    return true;
}

void SetFileSyncFunction(int (*sync)(int fd)) { FileSync = sync ? sync : ::fsync; }

namespace {

// The name a writer gave its temporary file: a target name, the mark and mkostemp's six letters
// or digits.
bool IsTemporaryFileName(std::string_view name) {
    const size_t tail = TemporaryFileMark.size() + 6;
    if (name.size() <= tail || name.substr(name.size() - tail, TemporaryFileMark.size()) != TemporaryFileMark)
        return false;
    for (char c : name.substr(name.size() - 6))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

int RemoveStaleTemporaryFiles(const std::string& folder, std::chrono::system_clock::time_point before) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;
    const int64_t beforeNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(before.time_since_epoch()).count();
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryFileName(entry->d_name)) continue;
        struct stat st {};
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const int64_t writtenNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || writtenNs >= beforeNs) continue;
        if (unlinkat(dirfd(dir), entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

double DateTimeToDays(const QDateTime& time) {
    static const QDate Epoch(1899, 12, 30);
    return double(Epoch.daysTo(time.date())) + time.time().msecsSinceStartOfDay() / 86400000.0;
}

bool MatchesMask(const std::string& name, const std::string& mask) {
    if (mask == "*.*" || mask == "*") return true;
    if (MatchFrom(name.c_str(), mask.c_str())) return true;
    // "name.*" also matches a name without extension.
    if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return MatchFrom(name.c_str(), mask.substr(0, mask.size() - 2).c_str());
    return false;
}

bool IsBareFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string ExtractFilePath(const std::string& path) { return path.substr(0, NameStart(path)); }

std::string ExtractFileName(const std::string& path) { return path.substr(NameStart(path)); }

std::string ExtractNameFromPath(const std::string& path) { return ExtractFileName(path); }

std::string ExtractLowerNameFromPath(const std::string& path) { return LowerCaseAscii(ExtractFileName(path)); }

std::string ExtractFileExt(const std::string& path) {
    const size_t start = NameStart(path);
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < start) return {};
    return path.substr(dot);
}

void DeleteFileForced(const std::string& fileName) {
    if (!CheckFileExists(fileName)) return;
    MakeWritable(fileName);
    ::unlink(fileName.c_str());
}

bool CopyFileWritable(const std::string& source, const std::string& dest, bool failIfExists) {
    if (!CheckFileExists(source)) return false;
    bool ok = false;
    if (!(failIfExists && Exists(dest))) ok = CopyViaTemporary(source, dest, failIfExists);
    MakeWritable(dest);
    return ok;
}

bool CopyFileIfExists(const std::string& source, const std::string& dest, bool failIfExists) {
    return CheckFileExists(source) && CopyFileWritable(source, dest, failIfExists);
}

bool MoveFiles(const std::string& source, const std::string& dest, bool renameOnCollision) {
    struct stat st {};
    if (lstat(source.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    std::string target = dest;
    if (renameOnCollision && Exists(target)) {
        const std::string ext = ExtractFileExt(dest);
        const std::string stem = dest.substr(0, dest.size() - ext.size());
        for (int n = 2; Exists(target); ++n) target = stem + " (" + IntToStr(n) + ")" + ext;
    }
    return MoveFile(source, target);
}

void MoveMatchingFiles(const std::string& mask, const std::string& destFolder) {
    const std::string folder = MaskFolder(mask);
    if (!FolderExists(folder)) return;
    const std::string pattern = ExtractFileName(mask);
    std::string dest = destFolder;
    if (!dest.empty() && !IsSeparator(dest.back())) dest += '/';
    for (const TDirEntry& e : ReadFolder(folder)) {
        if (!e.IsRegular || !MatchesMask(e.Name, pattern)) continue;
        const std::string target = dest + e.Name;
        if (Exists(target)) continue;
        MoveFile(folder + e.Name, target);
    }
}

void DeleteMatchingFiles(const std::string& mask, const std::string& except) {
    const std::string folder = MaskFolder(mask);
    if (!FolderExists(folder)) return;
    const std::string pattern = ExtractFileName(mask);
    for (const TDirEntry& e : ReadFolder(folder)) {
        if (e.IsFolder || e.Name == except || !MatchesMask(e.Name, pattern)) continue;
        // A link is removed itself; its target is never touched.
        MakeWritable(folder + e.Name);
        ::unlink((folder + e.Name).c_str());
    }
}

void ListFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& list) {
    const std::string path = folder + mask;
    const std::string pattern = ExtractFileName(path);
    for (const TDirEntry& e : ReadFolder(MaskFolder(path)))
        if (!e.IsFolder && MatchesMask(e.Name, pattern)) list.push_back(e.Name);
}

void ListFilesWithPath(const std::string& path, bool includeFolders, std::vector<std::string>& list) {
    const std::string folder = ExtractFilePath(path);
    const std::string pattern = ExtractFileName(path);
    for (const TDirEntry& e : ReadFolder(MaskFolder(path)))
        if ((includeFolders || !e.IsFolder) && MatchesMask(e.Name, pattern)) list.push_back(folder + e.Name);
}

std::string MakeFileMask(const std::string& fileName) {
    return ExtractFilePath(fileName) + "*" + ExtractFileExt(fileName);
}

std::string ReplaceFileExt(const std::string& fileName, const std::string& ext) {
    const std::string e = (!ext.empty() && ext[0] == '.') ? ext.substr(1) : ext;
    const size_t start = NameStart(fileName);
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot < start) return fileName + "." + e;
    return fileName.substr(0, dot + 1) + e;
}

std::string GetFileBaseName(const std::string& path) {
    const std::string name = ExtractFileName(path);
    return name.substr(0, name.size() - ExtractFileExt(name).size());
}

char GetDriveLetter(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return path[0];
    return '\0';
}

bool GetFileTimes(const std::string& fileName, QDateTime& created, QDateTime& written,
                  QDateTime& accessed) {
    created = written = accessed = QDateTime();
    if (!CheckFileExists(fileName)) return false;
    const QFileInfo info(QString::fromLocal8Bit(fileName));
    created = info.birthTime();
    if (!created.isValid()) created = info.metadataChangeTime();
    written = info.lastModified();
    accessed = info.lastRead();
    return true;
}

int64_t GetFileSize64(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    return S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
}

std::string GetFileVersionText(const std::string& fileName, const std::string& fmt) {
    if (!fileName.empty() && !QCoreApplication::instance()) return {};
    if (!fileName.empty() &&
        QFileInfo(QString::fromLocal8Bit(fileName)).canonicalFilePath() !=
            QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
        return {};
    const std::string version = QCoreApplication::applicationVersion().toStdString();
    if (version.empty()) return {};
    int64_t parts[4] = {0, 0, 0, 0};
    std::string rest = version;
    for (int i = 0; i < 4 && !rest.empty(); ++i) {
        const size_t dot = rest.find('.');
        const std::string part = rest.substr(0, dot);
        if (!TryStrToInt64(part, parts[i]) || parts[i] < 0) return {};
        rest = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
    }
    return Format(fmt, {parts[0], parts[1], parts[2], parts[3]});
}

int HasSecondFamilyFiles() {
    const std::string folder = ProgramFolder();
    return (CheckFileExists(folder + "QF6T.ini") || Exists(folder + "vnadll.so")) ? 1 : 0;
}

void PrepareTmpFolder(std::string& path) {
    path = ProgramFolder() + "tmp/";
    std::error_code ec;
    fs::create_directories(path, ec);
    for (const TDirEntry& e : ReadFolder(path)) {
        if (e.IsFolder && !e.IsRegular) {
            struct stat st {};
            // A link to a folder is removed as a link; real sub-folders stay.
            if (lstat((path + e.Name).c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
        }
        MakeWritable(path + e.Name);
        ::unlink((path + e.Name).c_str());
    }
}

void ResetToDefaults(int kind) {
    const std::string folder = ProgramFolder();
    auto remove = [&](std::initializer_list<const char*> names) {
        for (const char* name : names) DeleteFileForced(folder + name);
    };
    switch (kind) {
        case 1: remove({"QUCommon.ini", "MemorySpaces.dat"}); break;
        case 2: remove({"QUIB.ini"}); break;
        case 3: remove({"QUIB.mul", "QUIB3.mul", "QUIB3A.mul", "QUIB3E.mul"}); break;
        case 255:
            for (const char* mask : {"*.csv", "*.dat", "*.mod", "*.spec", "*.mul", "*.jpg", "*.cal", "*.ini"})
                DeleteMatchingFiles(folder + mask, "");
            break;
        default: break;
    }
}

bool LoadBandFile(const std::string& fileName) {
    Core.BandList.clear();
    TTextFile f;
    if (!OpenTextFile(f, fileName)) return false;
    while (!f.Eof()) {
        std::string line = f.ReadLine(), start, stop, unit, flag;
        TakeToken(line, start);
        TakeToken(line, stop);
        TFreqBand band;
        if (!TryStrToFloat(start, band.StartHz) || !TryStrToFloat(stop, band.StopHz)) return false;
        TakeToken(line, unit);
        TakeToken(line, flag);
        const double factor = unit == "khz" ? 1e3 : unit == "mhz" ? 1e6 : unit == "ghz" ? 1e9 : 1;
        band.StartHz *= factor;
        band.StopHz *= factor;
        band.Flag = !flag.empty() && flag[0] == 's';
        Core.BandList.push_back(band);
    }
    return !Core.BandList.empty();
}

// ---- PSweep.dat -------------------------------------------------------------------------------

static constexpr size_t MaxLevelEntries = 100000;

static std::string LevelLine(const TLevelEntry& e) {
    return IntToStr(e.Code) + " " + RealToStr23(e.Target) + " " + RealToStr23(e.Actual) + " " +
           RealToStr23(e.Re) + " " + RealToStr23(e.Im);
}

bool SavePSweepSettings(const TPSweepSettings& settings) {
    std::string text = IntToStr(settings.LastResult) + " " + IntToStr(int64_t(settings.Levels.size())) + LineEnd;
    for (size_t k = 0; k < 4; ++k)
        text += IntToStr(int64_t(settings.Mems[k].size())) + " " + RealToStr23(settings.MemOffset[k]) + " " +
                RealToStr23(settings.MemRefLevel[k]) + LineEnd;
    for (const TLevelEntry& e : settings.Levels) text += LevelLine(e) + LineEnd;
    for (const TLevelAy& mem : settings.Mems)
        for (const TLevelEntry& e : mem) text += LevelLine(e) + LineEnd;

    return WriteFileAtomically(ProgramFolder() + "PSweep.dat", text);
}

namespace {

// The numbers of the file one after the other, across lines, as the file's reader takes them.
class TNumberReader {
public:
    explicit TNumberReader(std::string text) : In(std::move(text)) { In.imbue(std::locale::classic()); }
    bool Int(int32_t& v) {
        std::string t;
        return In >> t && TryStrToInt(t, v);
    }
    bool Count(size_t& n) {
        int32_t v;
        if (!Int(v) || v < 0 || size_t(v) > MaxLevelEntries) return false;
        n = size_t(v);
        return true;
    }
    bool Float(double& v) {
        std::string t;
        return In >> t && TryStrToFloat(t, v);
    }
    // A number beyond the range of a single would be kept as infinite, which the writer cannot
    // write back as a number: such a file is broken.
    bool Single(float& v) {
        double d;
        if (!Float(d) || !(std::fabs(d) <= std::numeric_limits<float>::max())) return false;
        v = float(d);
        return true;
    }
    bool Entry(TLevelEntry& e) {
        return Int(e.Code) && Float(e.Target) && Float(e.Actual) && Float(e.Re) && Float(e.Im);
    }
    bool Table(TLevelAy& table, size_t n) {
        table.assign(n, TLevelEntry{});
        for (TLevelEntry& e : table)
            if (!Entry(e)) return false;
        return true;
    }

private:
    std::istringstream In;
};

}  // namespace

bool LoadPSweepSettings(TPSweepSettings& settings) {
    const std::string fileName = ProgramFolder() + "PSweep.dat";
    if (!CheckFileExists(fileName)) return false;
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;

    TNumberReader r(text.str());
    TPSweepSettings loaded = settings;
    size_t count = 0;
    std::array<size_t, 4> memCounts{};
    if (!r.Int(loaded.LastResult) || !r.Count(count)) return false;
    for (size_t k = 0; k < 4; ++k)
        if (!r.Count(memCounts[k]) || !r.Single(loaded.MemOffset[k]) || !r.Single(loaded.MemRefLevel[k]))
            return false;
    if (!r.Table(loaded.Levels, count)) return false;
    for (size_t k = 0; k < 4; ++k)
        if (!r.Table(loaded.Mems[k], memCounts[k])) return false;
    settings = std::move(loaded);
    return true;
}

}  // namespace quib
