// files/DataLoadCommands.cpp
#include "files/DataLoadCommands.h"

#include "core/FileUtils.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "files/DataFileReader.h"

namespace quib {

TDroppedFileKind ClassifyDroppedFile(const std::string& fileName) {
    const std::string lower = LowerCaseAscii(fileName);
    const auto endsWithAny = [&](std::initializer_list<const char*> exts) {
        for (const char* ext : exts)
            if (NameEndsWithExt(lower, ext)) return true;
        return false;
    };
    if (endsWithAny({".s1p", ".v1b", ".csv"})) return TDroppedFileKind::OnePort;
    if (endsWithAny({".v2b", ".s2p", ".pli"})) return TDroppedFileKind::TwoPort;
    if (endsWithAny({".s3p"})) return TDroppedFileKind::ThreePort;
    if (endsWithAny({".zis"})) return TDroppedFileKind::InstrumentState;
    return TDroppedFileKind::Other;
}

std::optional<int32_t> TraceImportTarget(int32_t source) {
    if (source >= 0 && source <= 7) return source;
    if (source >= 23 && source <= 32) return -source;
    return std::nullopt;
}

std::string ClipboardFileName() { return ProgramFolder() + "clipbrd.s1p"; }

bool WriteClipboardFile(const std::string& text, std::string* error) {
    return WriteFileAtomically(ClipboardFileName(), text, error);
}

std::string DroppedFileLoadedText(const std::string& fileName, const std::string& targetName) {
    std::string text = "   File \"" + fileName + "\"";
    return targetName.empty() ? text + " loaded." : text + " loaded to " + targetName + ".";
}

}  // namespace quib
