// state/FilesState.h
#pragma once
#include "state/Colors.h"
#include "state/WindowBounds.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quib {

// The windows whose bounds the common settings file keeps, in the file's order; each is written
// as "<tag>.L=", "<tag>.T=", "<tag>.W=", "<tag>.H=". Several windows share a tag (wtFMS the two
// sweep settings windows, wtFP the two port-extension windows, wtFAM the marker readouts, wtFOS
// the kit file browser and the state manager); a few tags belong to no window but keep their
// lines. The print preview's maximised flag stands between wtFPR and wtFCH. The calibration
// settings, port extensions and power level windows keep their bounds with their other settings;
// the file carries those instead of their entries here.
enum TWindowTag : uint8_t {
    wtMainF, wtFH, wtFAx, wtFAy, wtFM, wtFT, wtFC, wtFCT, wtFCR, wtFMA, wtFMS, wtFP, wtFSR, wtFUSB,
    wtFPCS, wtFCOM, wtFTI, wtFCC, wtFPA, wtFCF, wtFqf6tS, wtFqf6tSw, wtFCS, wtFFL, wtFAM, wtFAA,
    wtFMU, wtFTO, wtFXT, wtF3P, wtF3C, wtFRC, wtFGO, wtFLP, wtFPW, wtFCM, wtFOC, wtFOS, wtFSO,
    wtFST, wtFPR, wtFCH, wtFIP, wtFIT, wtFPS, wtFSN, wtFAD, wtFCP, wtFCI, wtFDT, wtFMT, wtFKS,
    wtF5T, wtSLF, WindowTagCount
};
inline constexpr std::array<const char*, WindowTagCount> WindowTagNames{
    "MainF", "FH", "FAx", "FAy", "FM", "FT", "FC", "FCT", "FCR", "FMA", "FMS", "FP", "FSR", "FUSB",
    "FPCS", "FCOM", "FTI", "FCC", "FPA", "FCF", "Fqf6tS", "Fqf6tSw", "FCS", "FFL", "FAM", "FAA",
    "FMU", "FTO", "FXT", "F3P", "F3C", "FRC", "FGO", "FLP", "FPW", "FCM", "FOC", "FOS", "FSO",
    "FST", "FPR", "FCH", "FIP", "FIT", "FPS", "FSN", "FAD", "FCP", "FCI", "FDT", "FMT", "FKS",
    "F5T", "SLF"};

// The bounds of every window before the settings are read. Filled element by element: GCC 12
// leaves the later elements of a braced array of this length zero at -O2.
constexpr std::array<TWindowBounds, WindowTagCount> DefaultWindowBounds() {
    std::array<TWindowBounds, WindowTagCount> bounds;
    for (TWindowBounds& b : bounds) b = TWindowBounds{};
    bounds[wtFCF].Height = 680;
    bounds[wtFKS] = {0, 0, 400, 250};
    bounds[wtFDT] = {0, 0, 640, 480};
    return bounds;
}

// One target row of the drop window: the alias and source captions and the panel colour.
struct TDropTargetSetting {
    std::string Alias;
    std::string Source;
    TColor Color = clRed;
};

// Program-wide state of the settings and data files.
struct TFilesState {
    // The calibration files: the comment the next save offers ("CalComment="), the comment of the
    // file read last, the file last saved or retrieved with its comment ("LastCalName=",
    // "LastCalComment=") and the folder of the save dialog ("CalDir=", with its final separator).
    std::string CalComment;
    std::string CalFileComment;
    std::string LastCalName;
    std::string LastCalComment;
    std::string CalDir;
    // "SParComment=": the comment offered for the next Touchstone file, lines joined by "!!".
    std::string SParComment;
    // The remembered dialog folders of Paths.ini, each a folder + "*" + the extension last used
    // (MakeFileMask); the settings reader puts the program folder in front of the defaults.
    std::string S1PDir = "*.s1p";
    std::string S2PDir = "*.s2p";
    std::string S3PDir = "*.s3p";
    std::string DatDir = "*.dat";
    std::string StateDir = "*.zis";  // "StateDir=": the instrument-state dialogs
    std::string BMPDir = "*.png";    // "BMPDir=": pictures
    std::string FreqDir = "*.dat";   // "FreqDir=": frequency meter logs
    std::string DLLDir = "*.dll";    // "DLLDir=": libraries
    std::string ModelDir = "*.mod";  // "ModelDir=": optimizer models

    // The instrument settings file existed and held every key the hardware needs; without it the
    // main window offers the hardware setup when it is activated.
    bool InstrumentIniComplete = false;
    // The nine default instrument states ([1..9], "IState<n>=" of IStates.ini): full file names,
    // empty when not defined.
    std::array<std::string, 10> DefaultStates;
    // A state load through the state dialog restores the hardware settings too.
    bool LoadHardwareSettings = true;
    // A state load copied the storage screen's pictures back; the storage screen reloads them.
    bool StorageReloadPending = false;
    // "IStateComment=": the comment of the current instrument state.
    std::string StateComment;
    // "ScreenDepth=": colour depth to switch the display to at start; 0 or less: no switch.
    int32_t ScreenDepth = -16;
    // "MemAuto=": the memory spaces are saved at program end (bit 0) and loaded at start (bit 1);
    // loading implies saving.
    bool AutosaveMemorySpaces = true;
    bool AutoretrieveMemorySpaces = false;

    // Window bounds by tag; "WasMaximized=" and "PrintWasMaximized=" (0 or 1): the main window
    // and the print preview were maximised.
    std::array<TWindowBounds, WindowTagCount> WindowBounds = DefaultWindowBounds();
    int32_t WasMaximized = 0;
    int32_t PrintWasMaximized = 0;

    // Splitter positions of the folder trees of the state manager ("DirTreeWidth=") and of the
    // calibration file browser ("CalDirTreeWidth="); -1 not yet set. Column widths of the
    // calibration file browser ("CalColWidth<n>=") and of the state manager ("IStateColWidth<n>=").
    int32_t DirTreeWidth = -1;
    int32_t CalDirTreeWidth = -1;
    std::array<int32_t, 11> CalColWidth{150, 40, 100, 100, 100, 100, 50, 100, 100, 8, 10000};
    std::array<int32_t, 4> IStateColWidth{150, 40, 100, 10000};

    // "PrintComment=": the comment put on saved pictures and plots.
    std::string PrintComment = "Hello World";

    // The data import window's controls ("I_FData=" .. "I_Expr").
    int32_t I_FData = 0;
    int32_t I_FCol = 1;
    int32_t I_FU = 0;
    double I_F1 = 1;
    double I_F2 = 100;
    int32_t I_FFU = 2;
    int32_t I_FG = 0;
    int32_t I_DDest = 8;
    int32_t I_DFmt = 4;
    int32_t I_DSrc = 2;
    std::string I_Expr = "c";

    // The drop window's 24 targets ("F10_LA<n>=", "F10_LF<n>=", "F10_LM<n>="), applied when the
    // window is created.
    std::array<TDropTargetSetting, 24> DropTargets;

    // The "!" header lines of the last Touchstone file read, after blank normalisation; absent
    // since the last clear (no Touchstone file read since).
    std::optional<std::vector<std::string>> TouchstoneComments;
    std::string LastTouchstoneFile;  // the last Touchstone file the reader opened

    bool SnpAuto = true;        // "snp_auto=": show the comment window after each load
    bool SnpUser = false;       // "snp_user=": the comment window shows only the user comments
    bool SnpKeepFUnit = false;  // "snp_keep_f_unit=": keep the shown frequency unit after a load

    // What the last two-port load is doing, or the block text of the last PLI block read.
    std::string FileReadStatus;

    void Reset() { *this = TFilesState{}; }
};

inline TFilesState Files;

}  // namespace quib
