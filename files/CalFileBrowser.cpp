// files/CalFileBrowser.cpp
#include "files/CalFileBrowser.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "files/CalFile.h"
#include "platform/AnsiText.h"

#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace quib {

namespace {

// Indexed 0 to 3 in step with UnitNames, so the two tables must keep the same order;
// CalFrequencyText divides hertz by the factor.
constexpr double UnitFactors[4] = {1, 1e3, 1e6, 1e9};
constexpr const char* UnitNames[4] = {"Hz", "kHz", "MHz", "GHz"};

// Works byte by byte. The cast to unsigned char matters because tolower is undefined for negative
// values, which a plain char above 127 can have.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A delay as the column shows it: below 1000 with its prefix, three significant digits.
std::string DelayText(double seconds) {
    if (seconds == 0) return "0y";  // the smallest prefix of the table
    TSIValue v;
    SplitSIPrefix(v, seconds);
    return FloatToStr(TruncToSignificant(3, v.Value)) + v.Prefix;
}

// The parsed value counts only when the parse succeeds, so whatever a failed one leaves in v does
// not reach the sort.
int32_t IntegerOf(const std::string& text) {
    int32_t v = 0;
    return TryStrToInt(text, v) ? v : 0;
}

// The error_code overload makes a missing or unreadable path give false instead of throwing.
bool IsFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

void ReadCalInfo(const std::string& fileName, TCalInfo& info) {
    TCalFile f;
    const TCalFileReading reading = LoadCalFileHead(fileName, f);
    // This text is the only thing that tells a failed open from a broken head. It must match the
    // reason set in LoadCalFileHead word for word, or Info would be reset for a file that cannot
    // be opened.
    if (reading.Reason == "the file cannot be opened") return;
    // Clears what an earlier file left behind, so a broken head ends with the defaults and
    // Complete false.
    info = TCalInfo{};
    info.Complete = reading.Complete;
    if (!reading.Complete) return;
    info.InstType = f.InstrumentType;
    info.DLLName = f.LibraryName;
    info.Mode = f.OperationMode;
    info.TestSet = f.TestSetAvailable;
    info.TestSetValue = f.TestSetAvailable ? 1 : 0;
    info.DisplayOption = f.DisplayCalOption;
    info.SParOption = f.AcquisitionCalOption;
    info.NPoints = f.NumPoints;
    info.SweepType = f.SweepType;
    info.FUnit = f.fUnit;
    info.FStart = f.FStart;
    info.FStop = f.FStop;
    info.DelayOpen = f.DelayOpen;
    info.DelayShort = f.DelayShort;
    info.RLoad = f.R_Load;
    info.CLoad = f.C_Load;
    info.StdModel = f.CalStandardModel;
    info.Version = f.Version;
    info.NumLLC = int32_t(f.LLCStandards.size());
    // Versions without a comment record keep the default "-"; the others take the file's comment
    // even when it is empty.
    if (CalFileRecords(f.Version).CommentAndLLC) info.Comment = f.Comment;
    info.PortDelay1 = f.PortExtDelay1;
    info.PortDelay2 = f.PortExtDelay2;
    info.ThruDelay = f.PortExtThruDelay;
    info.DelayUnit = f.PortExtTimeUnit;
    info.PortExtOn = f.PortExtOn;
    info.PortExtMode = f.PortExtMode;
    info.PortExtEmbed = f.PortExtEmbed;
    info.PortDelay3 = f.PortExtDelay3;
    // The head reader fills only direction 0. The cast keeps the bit pattern, and CalStandardsText
    // turns it back to unsigned before testing bits.
    info.FwdDataStatus = int32_t(f.Directions[0].Measured);
    info.FwdStatus = int32_t(f.Directions[0].Status);
}

// The instrument type is sorted out first, since library and QF6T types return without looking at
// the operation mode. InstType 2 with Mode 1 gives "ext. bridge (QUIB 2)".
std::string CalModeText(const TCalInfo& info) {
    static const char* const models[4] = {"QUIB 1", "QUIB 2.0", "QUIB 2", "QUIB 3"};
    static const char* const modes[5] = {"QUIB", "ext. bridge", "RF-IV", "SA", "int. + ext. bridge"};
    std::string text;
    if (info.InstType >= -999 && info.InstType <= -2) return info.DLLName + ".dll";
    if (info.InstType == -1) return "QF6T-VNA";
    if (info.InstType >= 0 && info.InstType <= 3) text = models[info.InstType];
    // Only types below -999 are still negative here; they show an empty text.
    if (info.InstType < 0) return text;
    // A mode without a name shows its number.
    const std::string mode =
        info.Mode >= 0 && info.Mode <= 4 ? modes[info.Mode] : "mode " + IntToStr(info.Mode);
    return mode + " (" + text + ")";
}

// A unit index outside 0..3 takes the nearest end, so the tables are not overrun. 1.5e9 Hz with
// index 2 gives "1500.000 MHz".
std::string CalFrequencyText(double hz, int32_t unitIndex) {
    const int32_t u = std::clamp(unitIndex, 0, 3);
    return Format("%8.3f", {hz / UnitFactors[u]}) + " " + UnitNames[u];
}

// Each letter has a fixed place, so the column lines up. Bit 8 sets both T and I: a status of 15
// gives "SOL T I", with blanks at the places of C and M.
std::string CalStandardsText(int32_t d) {
    const uint32_t s = uint32_t(d);
    std::string text(7, ' ');
    if (s & 1) text[0] = 'S';
    if (s & 2) text[1] = 'O';
    if (s & 4) text[2] = 'L';
    // One set bit in the upper half is enough for the C.
    if (s & 0xFFFF0000u) text[3] = 'C';
    if (s & (8 | 16)) text[4] = 'T';
    if (s & 32) text[5] = 'M';
    if (s & 8) text[6] = 'I';
    return text;
}

// Mode 0 shows the two port delays without the embedding word; modes 1 to 3 show the word and the
// kind of network. Other modes, which the file's seven mode bits can hold, give an empty text.
std::string CalPortExtensionText(const TCalInfo& info) {
    if (!info.PortExtOn) return "-";
    const std::string kind = info.PortExtEmbed ? "emb. " : "deemb. ";
    switch (info.PortExtMode) {
        case 0:
            return DelayText(info.PortDelay1) + "s / " + DelayText(info.PortDelay2) + "s";
        case 1:
            return kind + "TL";
        case 2:
            return kind + "Trafo";
        case 3:
            return kind + "S-pars";
        default:
            return {};
    }
}

// Folder must end with its separator, because names are appended to it directly. The rows keep the
// order ListFiles gives; sorting is left to CompareCalRows.
std::vector<TCalFileRow> ListCalFiles(const std::string& folder, const std::string& mask, bool modeFilter,
                                      int32_t instrumentType, int32_t operationMode, int32_t centreUnit) {
    std::vector<std::string> names;
    ListFiles(folder, mask, names);
    std::vector<TCalFileRow> rows;
    for (const std::string& name : names) {
        TCalFileRow row;
        row.FileName = name;
        ReadCalInfo(folder + name, row.Info);
        // The row is fresh, so Complete is also false for a file that could not be opened, and
        // both cases are dropped here.
        if (!row.Info.Complete) continue;
        if (modeFilter && (row.Info.InstType != instrumentType || row.Info.Mode != operationMode)) continue;
        QDateTime created, accessed;
        GetFileTimes(folder + name, created, row.Written, accessed);
        const std::string ext = ExtractFileExt(name);
        // The extension includes its dot: "kit.cal" splits into "kit" and "cal". The extension
        // column holds at most three characters, while the name loses the whole extension.
        row.Texts[0] = ext.empty() ? name : name.substr(0, name.size() - ext.size());
        row.Texts[1] = ext.empty() ? std::string() : ext.substr(1, 3);
        row.Texts[2] = row.Written.isValid()
                           ? QStringToAnsi(row.Written.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")))
                           : std::string("-");
        row.Texts[3] = CalModeText(row.Info);
        // Both frequencies use the caller's unit and not the file's own FUnit, so the rows can be
        // compared by eye.
        row.Texts[4] = CalFrequencyText(row.Info.FStart, centreUnit);
        row.Texts[5] = CalFrequencyText(row.Info.FStop, centreUnit);
        row.Texts[6] = IntToStr(row.Info.NPoints);
        row.Texts[7] = CalStandardsText(row.Info.FwdDataStatus);
        row.Texts[8] = CalPortExtensionText(row.Info);
        row.Texts[9] = IntToStr(row.Info.Version);
        row.Texts[10] = row.Info.Comment;
        rows.push_back(std::move(row));
    }
    return rows;
}

int CompareCalRows(const TCalFileRow& a, const TCalFileRow& b, int column) {
    // Needs nothing but the less-than operator, so one helper serves dates, numbers and strings.
    const auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
        case 2:
            // A row without a readable date sorts before a dated one.
            if (a.Written.isValid() != b.Written.isValid()) return a.Written.isValid() ? 1 : -1;
            return sign(a.Written, b.Written);
        case 4:
        case 5: {
            // The values come from the displayed texts, so two frequencies that differ only beyond
            // the third decimal of the shown unit compare as equal.
            double x = 0, y = 0;
            TryParseFrequency(a.Texts[size_t(column)], x);
            TryParseFrequency(b.Texts[size_t(column)], y);
            return sign(x, y);
        }
        case 6:
        case 9:
            return sign(IntegerOf(a.Texts[size_t(column)]), IntegerOf(b.Texts[size_t(column)]));
        default:
            // The range is checked before the cast to size_t, which would turn a negative column
            // into a huge index.
            if (column < 0 || column >= CalColumnCount) return 0;
            return sign(Lower(a.Texts[size_t(column)]), Lower(b.Texts[size_t(column)]));
    }
}

// With the mask "*.cal", "kit" and "kit." both become "kit.cal". A name with an extension is
// opened if that file exists in the chosen folder, and is otherwise taken as a new mask.
TCalNameChoice ChooseCalName(const std::string& text, const std::string& folder, const std::string& mask) {
    TCalNameChoice choice;
    choice.Folder = folder;
    const size_t slash = text.find_last_of("/\\");
    if (slash != std::string::npos) {
        std::string part = text.substr(0, slash + 1);
        std::replace(part.begin(), part.end(), '\\', '/');
        // A folder part that does not exist is dropped, and the name after it is then looked up in
        // the current folder.
        if (IsFolder(part)) choice.Folder = part;
    }
    std::string n = slash == std::string::npos ? text : text.substr(slash + 1);
    // A text that ends in a separator can only change the folder; Kind stays Nothing.
    if (n.empty()) return choice;
    std::string e = ExtractFileExt(mask);
    // Takes the mask's extension without its dot, at most three characters.
    e = e.empty() ? std::string() : e.substr(1, 3);
    if (n.back() == '.') {
        choice.Kind = TCalNameChoice::Complete;
        choice.Name = n + e;
    } else if (ExtractFileExt(n).empty()) {
        choice.Kind = TCalNameChoice::Complete;
        choice.Name = n + "." + e;
    } else if (QFileInfo(AnsiToQString(choice.Folder + n)).isFile()) {
        // Here Name carries the folder as well, unlike the completed names above.
        choice.Kind = TCalNameChoice::Open;
        choice.Name = choice.Folder + n;
    } else {
        choice.Kind = TCalNameChoice::NewMask;
        choice.Name = n.substr(0, 8);
    }
    return choice;
}

}  // namespace quib
