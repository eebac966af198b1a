// tools/SpecLog.cpp
#include "tools/SpecLog.h"

#include "core/DecimalSeparator.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "tools/SpecLines.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quib {

// The legend's opening is nine characters, as in BuildSpecDataLine, and each letter is set to the
// width of its result. Over a result six characters wide, "A" follows five blanks, above the last
// character. The results passed in must therefore have the widths of the rows to come.
std::string BuildSpecLegend(const std::vector<std::string>& results) {
    std::string s = "P " + Format("%5s", {"#"}) + ": ";
    for (size_t k = 0; k < results.size(); ++k)
        s += Format("%*s", {int64_t(results[k].size()), SpecLineLetter(int32_t(k) + 1)}) + " ";
    return s;
}

std::string BuildSpecDataLine(bool passed, int32_t number, const std::vector<std::string>& results) {
    // The mark, the five-place number and the colon take nine characters to match the legend; a
    // number above 99999 makes the row wider and shifts its columns.
    std::string s = std::string(passed ? "* " : "  ") + Format("%5u", {number}) + ": ";
    for (const std::string& r : results) s += r + " ";
    return s;
}

std::string SpecLogFileName(const std::string& title, const std::string& dateText, int32_t hour, int32_t minute,
                            int32_t second, int32_t msec) {
    std::string name = "SpecLog_";
    if (!title.empty()) name += title + "_";
    name += dateText + "_" + Format("%.2d:%.2d:%.2d %.3d", {hour, minute, second, msec});
    // The extension is added after MakeIdentifier, so the title, date and time go through it but
    // the dot does not.
    return MakeIdentifier(name) + ".txt";
}

std::string SpecLogLineText(int32_t index, const std::vector<std::string>& dataSetDescriptions) {
    // An index outside the compiled lines gives an empty text, not an access beyond the vector.
    if (index < 0 || size_t(index) >= Tools.SpecLines.size()) return {};
    const TSpecLine& line = Tools.SpecLines[size_t(index)];
    std::string s = Format("%2s", {SpecLineLetter(index + 1)}) + ": " + SpecSourceLabel(line.Source) + " " +
                    SpecCommandLabel(line.Command) + " " +
                    Format("%15.6f %15.6f %15.6f %15.6f", {line.Param1, line.Param2, line.LowerLimit, line.UpperLimit});
    if (line.Command == scOptim) {
        // The set number is within 0..3, but the caller's list of descriptions may be shorter, so
        // its size is checked too.
        const size_t set = size_t(OptimizerDataSetOf(line.Param2));
        if (set < dataSetDescriptions.size()) s += "  " + dataSetDescriptions[set];
    }
    return s;
}

std::string SpecLogHeadText(const TSpecLogHead& head, const std::vector<std::string>& results) {
    std::string text;
    auto line = [&text](const std::string& s) { text += s + LineEnd; };
    line("Specification measurement log file generated automatically");
    line("by QX7MRL QUIB software version " + head.ProgramVersion);
    line("");
    line("Date:  " + head.DateText);
    line("Time:  " + Format("%.2d:%.2d:%.2d", {head.Hour, head.Minute, head.Second}));
    line("Title: " + head.Title);
    line("ID:    " + head.Identifier);
    line("Comments:");
    line(head.Comments);
    line("");
    line("************ specification *********");
    for (size_t k = 0; k < Tools.SpecLines.size(); ++k) line(SpecLogLineText(int32_t(k), head.DataSetDescriptions));
    line("");
    line("************ measurements  *********");
    line(BuildSpecLegend(results));
    // The opening takes nine characters and each result its width plus a blank. Starting at 8
    // leaves out the last blank: two results of six characters give 8 + 7 + 7 = 22 dashes under a
    // legend of 23.
    size_t dashes = 8;
    for (const std::string& r : results) dashes += r.size() + 1;
    line(std::string(dashes, '-'));
    return text;
}

std::string SpecLogRowText(bool passed, int32_t number, const std::vector<std::string>& results) {
    return BuildSpecDataLine(passed, number, results) + LineEnd;
}

std::string SpecSweepProgressText(int32_t point, int32_t numPoints) {
    // Points count from 0, so the last one gives 100: point 50 of 201 is 5000 / 200 = 25. A sweep
    // of one point shows 100 and avoids dividing by zero. The 64-bit product cannot overflow.
    const int64_t percent = numPoints > 1 ? int64_t(point) * 100 / (numPoints - 1) : 100;
    return "Sweep progress = " + IntToStr(percent) + "%";
}

std::string SpecLogFolder(const std::string& specLogPath) {
    if (specLogPath.empty()) return ProgramFolder();
    std::string folder = specLogPath;
    // Backslashes become slashes first, so a path ending in either gets no second slash. The
    // result ends in "/" and the file name can be appended directly.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.back() != '/') folder += '/';
    return folder;
}

// Row 1 starts a new log and puts its name into fileName; later rows append to that file. The
// caller must therefore keep fileName between calls and begin each log with number 1.
TSpecLogWrite WriteSpecLog(const std::string& specLogPath, std::string& fileName, const TSpecLogHead& head,
                           bool passed, int32_t number, const std::vector<std::string>& results) {
    const std::string folder = SpecLogFolder(specLogPath);
    if (!FolderExists(folder)) return {"Error: Logging Directory does not exist!", {}};
    TSpecLogWrite outcome;
    if (number == 1) {
        fileName = SpecLogFileName(head.Title, head.DateText, head.Hour, head.Minute, head.Second, head.Millisecond);
        outcome.Status = "Logging to file \"" + fileName + "\".";
        // Head and first row go out in one write, so a new log is not created with a head alone.
        const std::string text = SpecLogHeadText(head, results) + SpecLogRowText(passed, number, results);
        std::string why;
        if (!WriteFileAtomically(folder + fileName, text, &why)) outcome.Error = folder + fileName + ": " + why;
        return outcome;
    }
    const std::string path = folder + fileName;
    // Opening with "ab" would create a missing file, and the log would go on without its head, so
    // existence is tested first.
    if (fileName.empty() || !CheckFileExists(path)) return {"Error: Log File does not exist!", {}};
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return {{}, path + ": " + std::strerror(errno)};
    const std::string row = SpecLogRowText(passed, number, results);
    const bool written = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    // Saved at once because fclose may change errno.
    const int error = errno;
    // fclose stands first in the condition so the file is closed even after a failed write. It can
    // also fail by itself, as buffered data may reach the disk only then; the message uses the
    // error of the step that failed first.
    if (std::fclose(f) != 0 || !written) outcome.Error = path + ": " + std::strerror(written ? errno : error);
    return outcome;
}

std::string SpecResultsCsv(const std::vector<TSpecResultRow>& rows) {
    std::string text;
    for (const TSpecResultRow& row : rows) {
        text += row.ComponentName + ";" + row.Number;
        // Results get the locale's decimal separator, which may be a comma, so the cells are
        // parted by semicolons. Name and number are written as they stand.
        for (const std::string& r : row.Results) text.append(";").append(ToLocaleDecimal(r));
        text += LineEnd;
    }
    return text;
}

}  // namespace quib
