// files/PathsIni.cpp
#include "files/PathsIni.h"

#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "state/CoreState.h"
#include "state/FilesState.h"

#include <array>
#include <utility>

namespace quib {

namespace {

std::string PathOf(const std::string& fileName, const char* name) {
    return fileName.empty() ? ProgramFolder() + name : fileName;
}

void IStatesKeys(TSettingsIO& io) {
    for (int n = 1; n <= 9; ++n) io.Text("IState" + IntToStr(n) + "=", Files.DefaultStates[size_t(n)]);
}

// The dialogs' masks in the file's order, with each one's own default mask.
std::array<std::pair<const char*, std::string*>, 9> PathKeys(TFilesState& f) {
    return {{{"StateDir=", &f.StateDir},
             {"S1PDir=", &f.S1PDir},
             {"S2PDir=", &f.S2PDir},
             {"S3PDir=", &f.S3PDir},
             {"BMPDir=", &f.BMPDir},
             {"DatDir=", &f.DatDir},
             {"FreqDir=", &f.FreqDir},
             {"DLLDir=", &f.DLLDir},
             {"ModelDir=", &f.ModelDir}}};
}

void PathsKeys(TSettingsIO& io) {
    for (const auto& [key, value] : PathKeys(Files)) io.Text(key, *value);
}

// Reads the keys of a file through File; False when it does not exist.
bool ReadKeys(TTextFile& file, const std::string& path, void (*keys)(TSettingsIO&)) {
    if (!OpenTextFile(file, path)) return false;
    TSettingsReader reader(file);
    keys(reader);
    file.Close();
    return true;
}

std::string Format(void (*keys)(TSettingsIO&)) {
    TSettingsWriter writer;
    keys(writer);
    return writer.Bytes();
}

}  // namespace

std::string FormatIStatesIni() { return Format(IStatesKeys); }

bool WriteIStatesIni(const std::string& fileName, std::string* error) {
    if (Core.DebugLevel >= 6) WriteDebugLog("Writing File IStates.ini");
    return WriteFileAtomically(PathOf(fileName, IStatesIniName), FormatIStatesIni(), error);
}

bool ReadIStatesIni(const std::string& fileName) {
    return ReadKeys(SettingsTextFile, PathOf(fileName, IStatesIniName), IStatesKeys);
}

std::string FormatPathsIni() { return Format(PathsKeys); }

bool WritePathsIni(const std::string& fileName, std::string* error) {
    if (Core.DebugLevel >= 6) WriteDebugLog("Writing File Paths.ini");
    return WriteFileAtomically(PathOf(fileName, PathsIniName), FormatPathsIni(), error);
}

bool ReadPathsIni(const std::string& fileName) {
    TFilesState defaults;
    const auto masks = PathKeys(defaults);
    const auto paths = PathKeys(Files);
    for (size_t i = 0; i < paths.size(); ++i) *paths[i].second = ProgramFolder() + *masks[i].second;
    // The paths file has a text file of its own: it is read while another may be open.
    TTextFile file;
    return ReadKeys(file, PathOf(fileName, PathsIniName), PathsKeys);
}

}  // namespace quib
