// files/CommonIni.cpp
#include "files/CommonIni.h"
#include "files/CommonIniGroups.h"

#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "state/CoreState.h"
#include "state/FilesState.h"

namespace quib {

namespace {

std::string CommonIniPath(const std::string& fileName) {
    return fileName.empty() ? ProgramFolder() + CommonIniName : fileName;
}

}  // namespace

void CommonIniKeys(TSettingsIO& io) {
    TCommonIniReading reading;
    GeneralKeys(io, reading);
    WindowKeys(io);
    MarkerKeys(io);
    ToolKeys(io);
    SmithGridKeys(io);
    LabelKeys(io);
    VersionKeys(io);
    KitAndToolKeys(io);
}

std::string FormatCommonIni() {
    TSettingsWriter writer;
    CommonIniKeys(writer);
    return writer.Bytes();
}

bool WriteCommonIni(const std::string& fileName, std::string* error) {
    if (Core.DebugLevel >= 6) WriteDebugLog("Writing File QUCommon.ini");
    return WriteFileAtomically(CommonIniPath(fileName), FormatCommonIni(), error);
}

bool ReadCommonIni(const std::string& fileName) {
    if (!OpenTextFile(SettingsTextFile, CommonIniPath(fileName))) return false;
    TSettingsReader reader(SettingsTextFile);
    CommonIniKeys(reader);
    SettingsTextFile.Close();
    return true;
}

void StripDisplayStatePrefix() {
    static const std::string Prefix = "Disp.State: ";
    if (Files.StateComment.compare(0, Prefix.size(), Prefix) == 0) Files.StateComment.erase(0, Prefix.size());
}

bool ChangeDisplayResolution(int32_t width, int32_t height, int32_t bitsPerPixel) {
    // The desktop, not a program, decides the display mode here.
    if (Core.DebugLevel > 0)
        WriteDebugLog("Display mode " + IntToStr(width) + "x" + IntToStr(height) + "x" +
                      IntToStr(bitsPerPixel) + " not switched");
    return false;
}

}  // namespace quib
