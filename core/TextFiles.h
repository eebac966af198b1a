// core/TextFiles.h
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quib {

// The line end of every text line the program writes: CR LF, the line end of the settings,
// calibration and data file formats, which users exchange with Windows machines.
inline constexpr const char* LineEnd = "\r\n";

// A text file opened for reading, line by line, over the file's bytes (Windows-1252 text is
// passed through unchanged). A line ends at LF; a CR right before it, or at the very end of the
// file, belongs to the line end, so CR LF and LF files read alike. The position is always on a
// line boundary. Only regular files open.
class TTextFile {
public:
    TTextFile() = default;
    ~TTextFile();
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    // Opens the file for reading at its start; closes a file opened before.
    bool Open(const std::string& fileName);
    void Close();
    bool IsOpen() const { return File != nullptr; }
    const std::string& FileName() const { return Name; }

    // True when no byte is left before the end of the file (and when nothing is open or a read
    // failed).
    bool Eof();
    // The next line without its line end, the position after it; empty at the end of the file.
    std::string ReadLine();
    // The same into Line, reusing its storage.
    void ReadLine(std::string& line);
    // The same, keeping at most MaxBytes of the line: the rest of a longer line is passed over,
    // so that one endless line (a file of NUL bytes) cannot fill the memory. False when the line
    // was longer; Line then holds its first MaxBytes bytes.
    bool ReadLineBounded(std::string& line, size_t maxBytes);
    // Back to the first line.
    void Rewind();
    // Bytes before the current position.
    int64_t Position() const { return BufferStart + int64_t(BufferPos); }
    // A read error happened; the file then reads as ended.
    bool Failed() const { return ReadError; }

private:
    bool Fill();

    std::FILE* File = nullptr;
    std::string Name;
    std::vector<char> Buffer;
    size_t BufferPos = 0;
    size_t BufferLen = 0;
    int64_t BufferStart = 0;  // file offset of Buffer[0]
    bool ReadError = false;
};

// Where a key is looked for in a line: anywhere (the settings files' habit, so a key inside
// another line's text is found there), or only at the start of the line, as every writer of the
// program puts it; formats whose values are free text (kit comments, names) read that way, so a
// value that happens to contain another key's text cannot be taken for it.
enum class TKeyMatch { Anywhere, LineStart };

// The settings-file value readers. From the current position they take the first line that
// contains Key (case-sensitive; anywhere in the line, the first occurrence counting, or only at
// its start) and answer the rest of that line after the key, unchanged. At the end of the file
// they rewind and search once more from the start, so a key is found anywhere, but the line
// taken is the first one at or after the current position. After True the file stands on the
// line after the match; after False at its start. A missing key leaves Value as it was.
bool ReadKeyString(TTextFile& f, const std::string& key, std::string& value, TKeyMatch match = TKeyMatch::Anywhere);
// True only when the whole value text converts (TryStrToInt). A found value that does not
// convert whole still sets Value: to the number its leading digits form, without the sign (0
// for an empty value), so "12ab" gives 12 and False. A missing key leaves Value as it was.
bool ReadKeyInteger(TTextFile& f, const std::string& key, int32_t& value, TKeyMatch match = TKeyMatch::Anywhere);
// Float with "." as the decimal separator, blanks around the number allowed; on failure Value is
// left as it was.
bool ReadKeyFloat(TTextFile& f, const std::string& key, double& value, TKeyMatch match = TKeyMatch::Anywhere);

// One search pass from the current position to the end of the file (which rewinds the file
// when the key is not found); the second pass of the readers above.
bool ReadKeyStringPass(TTextFile& f, const std::string& key, std::string& value);
bool ReadKeyIntegerPass(TTextFile& f, const std::string& key, int32_t& value);
bool ReadKeyFloatPass(TTextFile& f, const std::string& key, double& value);

// True when the name is not empty and names a file (not a folder) that can be opened for
// reading. At debug level above 5 the check is logged.
bool CheckFileExists(const std::string& fileName);
// CheckFileExists, then opens F on the file for reading; True when it is open.
bool OpenTextFile(TTextFile& f, const std::string& fileName);

// The longest line a row of numbers, a header or a comment line of a data file may have; what
// lies beyond it in a header line is passed over.
inline constexpr size_t MaxDataLineBytes = 64 * 1024;

// One row of up to 19 numbers of a data file whose comments begin with "!" and section lines
// with "[": reads N + 1 numbers into values[0..N]. A "!" anywhere starts a comment that runs to
// the end of its line. Lines with nothing but blanks and a comment, and section lines, are
// skipped before the first number; a row may go on over several lines, one token at a time
// (`TakeToken`), decimal comma or point accepted, passing over lines with nothing but blanks
// and a comment. Numbers after the last needed one on its line are ignored: the next read starts
// on the next line. False when the file ends first, a token is not a number, a line is longer
// than MaxDataLineBytes or more than 19 numbers are asked for.
using TFloatRow = std::array<double, 19>;
bool ReadFloatRow(TTextFile& f, TFloatRow& values, int n);

// Appends Line and a line end to the file (created when missing). Errors are swallowed.
void AppendLineToFile(const std::string& fileName, const std::string& line);
// Appends "<short date> hh:nn:ss.zzz  Text" to the file "statistics" in the program folder.
// Safe to call from several threads: the lines never interleave.
void AppendStatisticsLine(const std::string& text);

}  // namespace quib
