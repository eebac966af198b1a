// files/InstrumentStates.cpp
#include "files/InstrumentStates.h"

#include "core/Archives.h"
#include "core/FileUtils.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "files/CommonIni.h"
#include "files/LibraryStateFiles.h"
#include "files/MemorySpaces.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/ToolsState.h"

#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <utility>

namespace quib {

namespace {

// Rows of the table whose copies are restored before the settings are read again; with Full
// also rows 2 and 3 (the hardware settings).
constexpr std::array<int, 11> RowsBeforeSettings{1, 4, 5, 6, 7, 9, 11, 13, 15, 17, 19};
constexpr int MemorySpacesRow = 19;
constexpr std::array<int, 5> KitPictureRows{23, 24, 25, 26, 27};
constexpr const char* OptImageTag = ".bck_optjpg";

// A master calibration name from the settings, as a file of the program folder; a name with a
// folder part falls back to the default, so a state can name no file elsewhere.
std::string MasterCalName(size_t index, const char* fallback) {
    const std::string& name = Calibration.MasterCalFileNames[index];
    return IsBareFileName(name) ? name : fallback;
}

bool IsRow(const TStateFile& f, int row) { return f.Row == row; }

void Note(std::string* failures, const std::string& text) {
    if (!failures) return;
    if (!failures->empty()) *failures += "\r\n";
    *failures += text;
}

// The optimizer picture's file name, without folder; empty when none is set or the name is no
// plain file name.
std::string OptImageName(const std::string& optImage) {
    const std::string name = ExtractFileName(optImage);
    return IsBareFileName(name) ? name : std::string();
}

std::string ReadStateKey(TTextFile& f, const char* key) {
    std::string value;
    f.Rewind();
    ReadKeyString(f, key, value, TKeyMatch::LineStart);
    return value;
}

}  // namespace

std::string StateBaseName(const std::string& stateFile) {
    const size_t sep = stateFile.find_last_of("/\\");
    const size_t dot = stateFile.rfind('.');
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return stateFile + ".";
    return stateFile.substr(0, dot + 1);
}

std::string StateMainFile(const std::string& stateFile) { return StateBaseName(stateFile) + StateMainTag; }

bool IsStateArchive(const std::string& fileName) { return LowerCaseAscii(ExtractFileExt(fileName)) == StateArchiveExt; }

std::vector<TStateFile> StateFiles() {
    return {
        {1, CommonIniName, "bck_qucom"},
        {2, "QUIB.ini", "bck_quib"},
        {3, "QF6T.ini", "bck_qf6t"},
        {4, "QUIB.mul", "bck_mul"},
        {5, "QUIB3.mul", "bck_mul3"},
        {6, "QUIB3A.mul", "bck_mul3a"},
        {7, "QUIB.cal", "bck_vcal"},
        {8, MasterCalName(2, "QUIB_Mastercal.cal"), "bck_vmcal"},
        {9, "QUEB.cal", "bck_vebc"},
        {10, MasterCalName(3, "QUEB_Mastercal.cal"), "bck_vmebc"},
        {11, "QU2B.cal", "bck_ve2c"},
        {12, MasterCalName(6, "QU2B_Mastercal.cal"), "bck_vme2c"},
        {13, "QUIV.cal", "bck_vivc"},
        {14, MasterCalName(4, "QUIV_Mastercal.cal"), "bck_vmivc"},
        {15, "SA.cal", "bck_scal"},
        {16, MasterCalName(5, "SA_Mastercal.cal"), "bck_smcal"},
        {17, "QF6T.cal", "bck_ncal"},
        {18, MasterCalName(1, "QF6T_Mastercal.cal"), "bck_nmcal"},
        {19, MemorySpacesFileName, "bck_mdat"},
        {20, "s.bmp", "bck_s"},
        {21, "ss.bmp", "bck_ss"},
        {23, "CalKit.jpg", "bck_CalKit_jpg"},
        {24, "CalKit_Short.jpg", "bck_CalKit_Short_jpg"},
        {25, "CalKit_Open.jpg", "bck_CalKit_Open_jpg"},
        {26, "CalKit_Load.jpg", "bck_CalKit_Load_jpg"},
        {27, "CalKit_Thru.jpg", "bck_CalKit_Thru_jpg"},
        {28, "QUIB.spec", "bck_spec"},
        {29, "SpecTesterOptimizerModel.jpg", "bck_spcjpg"},
        {30, "SpecTesterOptimizerModel.mod", "bck_mod"},
    };
}

bool WriteStateCopies(const std::string& stateFile, bool withMemorySpaces, std::string* failures) {
    const std::string base = StateBaseName(stateFile);
    const std::string folder = ProgramFolder();
    bool ok = true;
    for (const TStateFile& f : StateFiles()) {
        if (IsRow(f, MemorySpacesRow) && !withMemorySpaces) continue;
        const std::string source = folder + f.ProgramFile;
        if (!CheckFileExists(source)) continue;
        if (!CopyFileWritable(source, base + f.Tag, false)) {
            ok = false;
            Note(failures, base + f.Tag);
        }
    }
    if (!BackupDLLDeviceFiles(stateFile, failures)) ok = false;
    const std::string picture = OptImageName(Tools.OptImage);
    if (!picture.empty() && CheckFileExists(Tools.OptImage) &&
        !CopyFileWritable(Tools.OptImage, base + picture + OptImageTag, false)) {
        ok = false;
        Note(failures, base + picture + OptImageTag);
    }
    return ok;
}

bool WriteStateArchive(const std::string& zisFile, bool withMemorySpaces, std::string* failures) {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        Note(failures, "no temporary folder");
        return false;
    }
    const std::string folder = dir.path().toStdString() + "/";
    if (!WriteStateCopies(folder + GetFileBaseName(zisFile) + "." + StateMainTag, withMemorySpaces, failures))
        return false;
    if (AddFilesToZip(zisFile, folder, "*.bck_*")) return true;
    Note(failures, zisFile);
    return false;
}

TUnpackedState::TUnpackedState() = default;
TUnpackedState::~TUnpackedState() = default;

bool TUnpackedState::Unpack(const std::string& zisFile) {
    Main.clear();
    Dir = std::make_unique<QTemporaryDir>();
    if (!Dir->isValid()) return false;
    // Every entry is checked, not only the copies: an archive that carries a path, "..", or a
    // link is no state this program wrote, and none of it is taken.
    if (!ExtractFromZip(zisFile, Folder(), "*.*")) return false;
    Main = Folder() + GetFileBaseName(zisFile) + "." + StateMainTag;
    return true;
}

std::string TUnpackedState::Folder() const { return Dir ? Dir->path().toStdString() + "/" : std::string(); }

std::vector<std::string> ForeignProgramsInState(const std::string& stateFile, bool full) {
    const std::string base = StateBaseName(stateFile);
    std::vector<std::pair<std::string, const std::string*>> common{
        {"PostDLL=", &Instrument.PostDLL}, {"drawletname=", &Display.BackgroundPicture.DrawletName},
        {"SpecDLL=", &Tools.SpecDLL},      {"PS_dll=", &Tools.PS_dll}};
    for (size_t n = 1; n < Tools.ToolTable.size(); ++n) {
        common.push_back({"Tool" + std::to_string(n) + "Path=", &Tools.ToolTable[n].Path});
        common.push_back({"Tool" + std::to_string(n) + "Argument=", &Tools.ToolTable[n].Argument});
    }
    const std::vector<std::pair<std::string, const std::string*>> hardware{{"FreqDLL=", &Instrument.FreqDLL},
                                                                           {"HelpViewer=", &Core.HelpViewer}};
    std::vector<std::string> found;
    auto check = [&found](const std::string& file, const auto& keys) {
        TTextFile f;
        if (!f.Open(file)) return;
        for (const auto& [key, current] : keys) {
            const std::string value = ReadStateKey(f, key.c_str());
            if (!Trim(value).empty() && value != *current) found.push_back(key + value);
        }
    };
    check(base + StateMainTag, common);
    if (full) check(base + "bck_quib", hardware);
    return found;
}

bool RestoreStateSettings(const std::string& stateFile, bool full) {
    const std::string base = StateBaseName(stateFile);
    const std::string folder = ProgramFolder();
    bool memorySpaces = false;
    for (const TStateFile& f : StateFiles()) {
        const bool wanted = std::find(RowsBeforeSettings.begin(), RowsBeforeSettings.end(), f.Row) !=
                                RowsBeforeSettings.end() ||
                            (full && (f.Row == 2 || f.Row == 3));
        if (!wanted) continue;
        const bool copied = CopyFileIfExists(base + f.Tag, folder + f.ProgramFile, false);
        if (IsRow(f, MemorySpacesRow)) memorySpaces = copied;
    }
    return memorySpaces;
}

void RestoreStateFilesAfterSettings(const std::string& stateFile) {
    const std::string base = StateBaseName(stateFile);
    const std::string folder = ProgramFolder();
    for (const TStateFile& f : StateFiles()) {
        const bool kitPicture = std::find(KitPictureRows.begin(), KitPictureRows.end(), f.Row) != KitPictureRows.end();
        const bool afterSettings = (f.Row >= 8 && f.Row <= 18 && f.Row % 2 == 0) || f.Row == 20 || f.Row == 21 ||
                                   (f.Row >= 28 && f.Row <= 30);
        if (kitPicture) DeleteFileForced(folder + f.ProgramFile);
        if (kitPicture || afterSettings) CopyFileIfExists(base + f.Tag, folder + f.ProgramFile, false);
    }
    // The picture's path in the restored settings may name any folder: it comes back into the
    // program folder under its own name only.
    const std::string picture = OptImageName(Tools.OptImage);
    if (picture.empty()) return;
    if (CopyFileIfExists(base + picture + OptImageTag, folder + picture, false)) Tools.OptImage = folder + picture;
}

}  // namespace quib
