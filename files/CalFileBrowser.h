// files/CalFileBrowser.h
#pragma once
#include <QDateTime>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// What the calibration file browser shows of a calibration file: the decoded head (instrument
// and mode, sweep, kit, port extensions, forward status), read without the measurements.
struct TCalInfo {
    int32_t InstType = 0;
    std::string DLLName;  // instrument libraries only (InstType below -1)
    int32_t Mode = 0;
    int32_t TestSetValue = 0;
    bool TestSet = false;
    int32_t DisplayOption = 0;
    int32_t SParOption = 0;
    int32_t NPoints = 0;
    int32_t SweepType = 0;
    int32_t FUnit = 0;
    double FStart = 0;  // Hz
    double FStop = 0;
    double DelayOpen = 0;
    double DelayShort = 0;
    double RLoad = 0;  // as written
    double CLoad = 0;
    int32_t StdModel = 0;
    int32_t Version = 0;
    int32_t NumLLC = 0;
    std::string Comment = "-";
    double PortDelay1 = 0;
    double PortDelay2 = 0;
    double ThruDelay = 0;
    int32_t DelayUnit = 0;
    bool PortExtOn = false;
    int32_t PortExtMode = 0;
    bool PortExtEmbed = false;
    double PortDelay3 = 0;
    int32_t FwdDataStatus = 0;
    int32_t FwdStatus = 0;
    bool Complete = false;  // the head was read up to the forward status line
};

// Decodes the head of a calibration file into Info. A file that cannot be opened leaves Info as
// it was; a head that breaks off leaves Complete false.
void ReadCalInfo(const std::string& fileName, TCalInfo& info);

// The browser's columns: Name, Extension, Date, Mode, Start, Stop, # Points, Cal,
// Port Extensions, Version, Comment.
inline constexpr int CalColumnCount = 11;
inline constexpr std::array<const char*, CalColumnCount> CalColumnTitles{
    "Name", "Extension",       "Date",    "Mode",   "Start", "Stop", "# Points",
    "Cal",  "Port Extensions", "Version", "Comment"};
inline constexpr std::array<int32_t, CalColumnCount> DefaultCalColumnWidths{150, 40,  100, 100, 100,  100,
                                                                            50,  100, 100, 8,   10000};

// The Mode column: the library, the QF6T family or the built-in model, with the operation
// mode's name for a built-in model.
std::string CalModeText(const TCalInfo& info);
// Start or stop in the centre frequency's unit (0 Hz .. 3 GHz): "%8.3f" and the unit.
std::string CalFrequencyText(double hz, int32_t unitIndex);
// The seven places "SOLCTMI" of the forward data status; a blank where a bit is not set.
std::string CalStandardsText(int32_t dataStatus);
std::string CalPortExtensionText(const TCalInfo& info);

// One row of the browser.
struct TCalFileRow {
    std::string FileName;  // without folder
    TCalInfo Info;
    QDateTime Written;  // invalid when it cannot be read
    std::array<std::string, CalColumnCount> Texts;
};
// The files of Folder matching Mask whose head is complete, and with the mode filter on only
// those of instrument type InstrumentType and operation mode OperationMode.
std::vector<TCalFileRow> ListCalFiles(const std::string& folder, const std::string& mask, bool modeFilter,
                                      int32_t instrumentType, int32_t operationMode, int32_t centreUnit);

// Negative, zero or positive as row A sorts before, with or after row B in Column (ascending):
// dates by time, frequencies by the value the text gives, point counts and versions as integers
// (a text that is none counts 0), the rest as texts without regard to case.
int CompareCalRows(const TCalFileRow& a, const TCalFileRow& b, int column);

// What the name typed into the browser does (Enter, "Open", a double click).
struct TCalNameChoice {
    enum TKind { Nothing, Complete, Open, NewMask } Kind = Nothing;
    std::string Folder;  // the current folder afterwards (with its final separator)
    std::string Name;    // the completed name, the file to open, or the new mask
};
// Text: what EName holds; Folder the current folder; Mask the file mask ("*.cal").
TCalNameChoice ChooseCalName(const std::string& text, const std::string& folder, const std::string& mask);

}  // namespace quib
