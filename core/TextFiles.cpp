// core/TextFiles.cpp
#include "core/TextFiles.h"

#include "state/CoreState.h"
#include "core/DebugLog.h"
#include "core/DecimalSeparator.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace quib {

// ---- TTextFile ------------------------------------------------------------------------------

static constexpr size_t TextBufferSize = 64 * 1024;

TTextFile::~TTextFile() { Close(); }

bool TTextFile::Open(const std::string& fileName) {
    Close();
    // Non-blocking, so that a pipe of that name cannot stall the caller; only regular files pass.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    std::FILE* file = nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !(file = fdopen(fd, "rb"))) {
        ::close(fd);
        return false;
    }
    File = file;
    Name = fileName;
    Buffer.resize(TextBufferSize);
    return true;
}

void TTextFile::Close() {
    if (File) std::fclose(File);
    File = nullptr;
    Name.clear();
    BufferPos = BufferLen = 0;
    BufferStart = 0;
    ReadError = false;
}

// Makes at least one unread byte available; false at the end of the file or on an error.
bool TTextFile::Fill() {
    if (BufferPos < BufferLen) return true;
    if (!File || ReadError) return false;
    BufferStart += int64_t(BufferLen);
    BufferPos = BufferLen = 0;
    BufferLen = std::fread(Buffer.data(), 1, Buffer.size(), File);
    if (BufferLen == 0 && std::ferror(File)) ReadError = true;
    return BufferLen > 0;
}

bool TTextFile::Eof() { return !Fill(); }

std::string TTextFile::ReadLine() {
    std::string line;
    ReadLine(line);
    return line;
}

void TTextFile::ReadLine(std::string& line) {
    line.clear();
    while (Fill()) {
        const char* start = Buffer.data() + BufferPos;
        const size_t avail = BufferLen - BufferPos;
        const void* lf = std::memchr(start, '\n', avail);
        if (lf) {
            const size_t n = size_t(static_cast<const char*>(lf) - start);
            line.append(start, n);
            BufferPos += n + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return;
        }
        line.append(start, avail);
        BufferPos = BufferLen;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

bool TTextFile::ReadLineBounded(std::string& line, size_t maxBytes) {
    line.clear();
    size_t length = 0;  // of the whole line, its CR included
    char last = 0;
    while (Fill()) {
        const char* start = Buffer.data() + BufferPos;
        const size_t avail = BufferLen - BufferPos;
        const void* lf = std::memchr(start, '\n', avail);
        const size_t n = lf ? size_t(static_cast<const char*>(lf) - start) : avail;
        if (line.size() < maxBytes) line.append(start, std::min(n, maxBytes - line.size()));
        if (n > 0) last = start[n - 1];
        length += n;
        BufferPos += lf ? n + 1 : n;
        if (lf) break;
    }
    // The CR of a CR LF line end is no part of the line.
    if (last == '\r') {
        --length;
        if (line.size() > length) line.pop_back();
    }
    return length <= maxBytes;
}

void TTextFile::Rewind() {
    if (!File) return;
    ReadError = false;
    std::clearerr(File);
    if (std::fseek(File, 0, SEEK_SET) != 0) ReadError = true;
    BufferStart = 0;
    BufferPos = BufferLen = 0;
}

// ---- Key readers ------------------------------------------------------------------------------

// One pass: reads lines from the current position until one contains the key (or, for
// LineStart, begins with it); at the end of the file rewinds and reports "not found". An empty
// key is found nowhere.
static bool KeySearchPass(TTextFile& f, const std::string& key, std::string& valueText,
                          TKeyMatch match = TKeyMatch::Anywhere) {
    for (;;) {
        const std::string line = f.ReadLine();
        if (!key.empty()) {
            const size_t at = match == TKeyMatch::LineStart ? (line.compare(0, key.size(), key) == 0 ? 0 : std::string::npos)
                                                            : line.find(key);
            if (at != std::string::npos) {
                valueText = line.substr(at + key.size());
                return true;
            }
        }
        if (f.Eof()) {
            f.Rewind();
            return false;
        }
    }
}

static bool KeySearch(TTextFile& f, const std::string& key, std::string& valueText, TKeyMatch match) {
    return KeySearchPass(f, key, valueText, match) || KeySearchPass(f, key, valueText, match);
}

// The integer of a value text. A text that does not convert whole still gives the number its
// leading digits form, without its sign (0 when there are none), as the files' readers have
// always taken it: "12ab" reads as 12 and an empty value as 0. The answer says whether the whole
// text converted, so readers that act on a value only take whole numbers.
static bool ConvertKeyInteger(const std::string& text, int32_t& value) {
    if (TryStrToInt(text, value)) return true;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    int64_t partial = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        // The first character that is no digit, or a digit that would leave the 32-bit range,
        // ends the number.
        if (digit < 0 || partial * base + digit > std::numeric_limits<int32_t>::max()) break;
        partial = partial * base + digit;
    }
    value = int32_t(partial);
    return false;
}

bool ReadKeyStringPass(TTextFile& f, const std::string& key, std::string& value) {
    return KeySearchPass(f, key, value);
}

bool ReadKeyIntegerPass(TTextFile& f, const std::string& key, int32_t& value) {
    std::string text;
    return KeySearchPass(f, key, text) && ConvertKeyInteger(text, value);
}

bool ReadKeyFloatPass(TTextFile& f, const std::string& key, double& value) {
    std::string text;
    return KeySearchPass(f, key, text) && TryStrToFloat(text, value);
}

bool ReadKeyString(TTextFile& f, const std::string& key, std::string& value, TKeyMatch match) {
    return KeySearch(f, key, value, match);
}

bool ReadKeyInteger(TTextFile& f, const std::string& key, int32_t& value, TKeyMatch match) {
    std::string text;
    return KeySearch(f, key, text, match) && ConvertKeyInteger(text, value);
}

bool ReadKeyFloat(TTextFile& f, const std::string& key, double& value, TKeyMatch match) {
    std::string text;
    return KeySearch(f, key, text, match) && TryStrToFloat(text, value);
}

// ---- Files ------------------------------------------------------------------------------------

bool CheckFileExists(const std::string& fileName) {
    const std::string lower = LowerCaseAscii(fileName);
    // The update check looks for its downloaded "versioninfo.txt" this way and beeps.
    if (lower.find("versioninfo") != std::string::npos) ErrorBeep();
    if (Core.DebugLevel > 5) WriteDebugLog("Checking Existence of File " + fileName);
    bool exists = false;
    if (!fileName.empty()) {
        const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a pipe must not block
        if (fd >= 0) {
            struct stat st {};
            // A folder opens for reading here, but it is no file.
            exists = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
            ::close(fd);
        }
    }
    if (Core.DebugLevel > 5) WriteDebugLog(exists ? "File exists" : "File not found");
    return exists;
}

bool OpenTextFile(TTextFile& f, const std::string& fileName) {
    const bool exists = CheckFileExists(fileName);
    if (Core.DebugLevel > 5) WriteDebugLog("Opening File " + fileName);
    if (!exists) return false;
    // A file that exists but cannot be read as text counts as missing.
    return f.Open(fileName);
}

// ---- Rows of numbers ----------------------------------------------------------------------------

static bool IsBlankTabOrNulChar(char c) { return c == ' ' || c == '\t' || c == '\0'; }

// Blank (once its comment is cut off) or a section line.
static bool IsSkippedBeforeRow(const std::string& line) {
    if (!line.empty() && line[0] == '[') return true;
    for (char c : line)
        if (!IsBlankTabOrNulChar(c)) return false;
    return true;
}

// The next line of a row without its comment. False for a line longer than any row's.
static bool ReadRowLine(TTextFile& f, std::string& line) {
    if (!f.ReadLineBounded(line, MaxDataLineBytes)) return false;
    const size_t comment = line.find('!');
    if (comment != std::string::npos) line.resize(comment);
    return true;
}

// The next token of Line from Pos on, as TakeToken takes it (leading blanks, tabs and NULs
// skipped; a token in double quotes without its quotes, else up to the next blank or tab),
// without copying: data files hold hundreds of thousands of numbers.
static std::string_view NextRowToken(const std::string& line, size_t& pos) {
    const char* p = line.data();
    const size_t size = line.size();
    while (pos < size && IsBlankTabOrNulChar(p[pos])) ++pos;
    if (pos >= size) return {};
    if (p[pos] == '"') {
        const size_t close = line.find('"', pos + 1);
        const size_t start = pos + 1, end = close == std::string::npos ? size : close;
        pos = close == std::string::npos ? size : close + 1;
        return std::string_view(p + start, end - start);
    }
    const size_t start = pos;
    while (pos < size && p[pos] != ' ' && p[pos] != '\t') ++pos;
    return std::string_view(p + start, pos - start);
}

// A row number with either decimal separator (NormalizeDecimalPoint). A token with a comma
// never converts as it stands, so the copy is made only for those.
static bool RowNumber(std::string_view token, double& v) {
    if (Core.FormatDecimalSeparator == '.' && TryStrToFloat(token, v)) return true;
    if (Core.FormatDecimalSeparator == '.' && token.find(',') == std::string_view::npos) return false;
    return TryStrToFloat(NormalizeDecimalPoint(std::string(token)), v);
}

bool ReadFloatRow(TTextFile& f, TFloatRow& values, int n) {
    // One buffer for the lines of every row: no allocation per row.
    static thread_local std::string line;
    if (!ReadRowLine(f, line)) return false;
    while (IsSkippedBeforeRow(line)) {
        if (f.Eof() || !ReadRowLine(f, line)) return false;
    }
    size_t pos = 0;
    for (int i = 0; i <= n; ++i) {
        if (i >= int(values.size())) return false;
        for (;;) {
            while (pos < line.size() && IsBlankTabOrNulChar(line[pos])) ++pos;
            if (pos < line.size()) break;
            if (f.Eof() || !ReadRowLine(f, line)) return false;
            pos = 0;
        }
        double v = 0;
        // Most tokens are plain numbers that end at a blank, a tab or the line end: taken in one
        // pass. Anything else (quotes, a decimal comma, text) goes the way of TakeToken, with
        // variables of its own so that those of the quick pass stay in registers.
        size_t used = 0;
        const std::string_view rest = std::string_view(line).substr(std::min(pos, line.size()));
        if (!rest.empty() && rest[0] != '"' && TryTakeFloat(rest, v, used) &&
            (used == rest.size() || rest[used] == ' ' || rest[used] == '\t')) {
            pos += used;
        } else {
            size_t tokenPos = pos;
            double token = 0;
            if (!RowNumber(NextRowToken(line, tokenPos), token)) return false;
            pos = tokenPos;
            v = token;
        }
        values[size_t(i)] = v;
    }
    return true;
}

// ---- Appending writers ------------------------------------------------------------------------

void AppendLineToFile(const std::string& fileName, const std::string& line) {
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // One write per line: appends of concurrent writers do not interleave within a line.
    const std::string data = line + LineEnd;
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
}

void AppendStatisticsLine(const std::string& text) {
    static std::mutex lock;
    const QDateTime now = QDateTime::currentDateTime();
    const std::string date =
        QLocale::system().toString(now.date(), QLocale::ShortFormat).toLocal8Bit().toStdString();
    const QTime t = now.time();
    const std::string line = date + " " +
                             Format("%.2d:%.2d:%.2d.%.3d", {t.hour(), t.minute(), t.second(), t.msec()}) +
                             "  " + text;
    std::lock_guard guard(lock);
    AppendLineToFile(ProgramFolder() + "statistics", line);
}

}  // namespace quib
