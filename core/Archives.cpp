// core/Archives.cpp
#include "core/Archives.h"

#include "core/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace quib {

namespace {

struct TZipClose {
    void operator()(zip_t* z) const { zip_discard(z); }
};

std::vector<std::string> SplitMasks(const std::string& masks) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = masks.find('/', start);
        const std::string part = masks.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// A name that is safe to join to the destination folder: one path component, no folder parts,
// not "." or "..".
bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

// A regular file entry (or one from a system that records no file type).
bool IsRegularEntry(zip_t* z, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &opsys, &attributes) != 0) return false;
    if (opsys != ZIP_OPSYS_UNIX) return true;
    const mode_t type = mode_t(attributes >> 16) & S_IFMT;
    return type == 0 || type == S_IFREG;
}

struct TPlannedEntry {
    zip_uint64_t Index;
    std::string Name;
    zip_uint64_t Size;
};

// Writes one entry to a temporary file beside its target and renames it into place.
bool ExtractEntry(zip_t* z, const TPlannedEntry& e, const std::string& destDir, int64_t& budget) {
    zip_file_t* zf = zip_fopen_index(z, e.Index, 0);
    if (!zf) return false;
    std::string temp = destDir + ".quib-extract-XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        zip_fclose(zf);
        return false;
    }
    bool ok = true;
    zip_uint64_t total = 0;
    char buf[64 * 1024];
    for (;;) {
        const zip_int64_t n = zip_fread(zf, buf, sizeof buf);
        if (n < 0) ok = false;  // also a CRC mismatch at the end
        if (n <= 0) break;
        total += zip_uint64_t(n);
        budget -= n;
        // The content may not exceed what the directory declared, nor the budget.
        if (total > e.Size || budget < 0) {
            ok = false;
            break;
        }
        for (zip_int64_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(fd, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) ok = false;
            else done += w;
        }
        if (!ok) break;
    }
    zip_fclose(zf);
    ok = ok && total == e.Size;
    ok = fchmod(fd, 0644) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // rename() replaces a link of that name instead of writing through it.
    ok = ok && ::rename(temp.c_str(), (destDir + e.Name).c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

bool AddFilesToZip(const std::string& zipFile, const std::string& folder, const std::string& mask) {
    int error = 0;
    std::unique_ptr<zip_t, TZipClose> z(zip_open(zipFile.c_str(), ZIP_CREATE, &error));
    if (!z) return false;
    for (const std::string& spec : SplitMasks(mask)) {
        std::vector<std::string> paths;
        ListFilesWithPath(folder + spec, false, paths);
        for (const std::string& path : paths) {
            struct stat st {};
            if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            zip_source_t* source = zip_source_file(z.get(), path.c_str(), 0, 0);
            if (!source) return false;
            if (zip_file_add(z.get(), ExtractFileName(path).c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS) <
                0) {
                zip_source_free(source);
                return false;
            }
        }
    }
    if (zip_close(z.get()) != 0) return false;
    z.release();  // closed and freed by zip_close
    return true;
}

bool ExtractFromZip(const std::string& zipFile, const std::string& destDir, const std::string& mask,
                    int64_t maxBytes) {
    int error = 0;
    std::unique_ptr<zip_t, TZipClose> z(zip_open(zipFile.c_str(), ZIP_RDONLY, &error));
    if (!z) return false;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count < 0 || count > MaxArchiveEntries) return false;

    // Check every matching entry before anything is written.
    std::vector<TPlannedEntry> plan;
    int64_t declared = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        const char* rawName = zip_get_name(z.get(), i, ZIP_FL_ENC_GUESS);
        if (!rawName) return false;
        const std::string name = rawName;
        if (!MatchesMask(name, mask)) continue;
        if (!name.empty() && name.back() == '/') {
            // A folder entry. Folders are not created; their files would be refused below.
            continue;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (!IsPlainName(name) || !IsRegularEntry(z.get(), i) || zip_stat_index(z.get(), i, 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_SIZE))
            return false;
        declared += int64_t(std::min<zip_uint64_t>(st.size, zip_uint64_t(INT64_MAX / 2)));
        if (declared > maxBytes) return false;
        plan.push_back({i, name, st.size});
    }

    if (plan.empty()) return false;  // the named entry is not there

    std::string dest = destDir;
    if (!dest.empty() && dest.back() != '/') dest += '/';
    std::error_code ec;
    std::filesystem::create_directories(dest, ec);
    int64_t budget = maxBytes;
    for (const TPlannedEntry& e : plan)
        if (!ExtractEntry(z.get(), e, dest, budget)) return false;
    return true;
}

bool ReadZipEntry(const std::string& zipFile, const std::string& entryName, size_t maxBytes, std::string& bytes) {
    int error = 0;
    std::unique_ptr<zip_t, TZipClose> z(zip_open(zipFile.c_str(), ZIP_RDONLY, &error));
    if (!z) return false;
    const zip_int64_t index = zip_name_locate(z.get(), entryName.c_str(), ZIP_FL_ENC_GUESS);
    if (index < 0 || !IsRegularEntry(z.get(), zip_uint64_t(index))) return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > maxBytes)
        return false;
    zip_file_t* zf = zip_fopen_index(z.get(), zip_uint64_t(index), 0);
    if (!zf) return false;
    std::string content;
    char buf[64 * 1024];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(zf, buf, sizeof buf);
        if (n < 0) ok = false;
        if (n <= 0) break;
        // The content may not exceed what the directory declared.
        if (content.size() + size_t(n) > st.size) {
            ok = false;
            break;
        }
        content.append(buf, size_t(n));
    }
    zip_fclose(zf);
    if (!ok || content.size() != st.size) return false;
    bytes = std::move(content);
    return true;
}

}  // namespace quib
