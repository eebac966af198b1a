// files/DataLoadCommands.h
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace quib {

// The rules behind the main window's load commands: which load a dropped file starts, where a
// trace's "Import s1p" loads to, and the file the clipboard's text goes through.

enum class TDroppedFileKind {
    OnePort,          // ".s1p", ".v1b", ".csv": the user picks the target
    TwoPort,          // ".v2b", ".s2p", ".pli"
    ThreePort,        // ".s3p"
    InstrumentState,  // ".zis"
    Other,            // passed over without a message
};

// By the lower-cased name, each extension passing when its first occurrence ends the name.
TDroppedFileKind ClassifyDroppedFile(const std::string& fileName);

// The one-port target that loads the data a trace shows from source Source: S21..Mem4 (0..7)
// themselves, the plot sources 23..32 their plot spaces (-Source); nothing for any other source.
std::optional<int32_t> TraceImportTarget(int32_t source);

// "clipbrd.s1p" in the program folder: the clipboard's Touchstone text, unchanged, to be loaded
// like any file.
std::string ClipboardFileName();
bool WriteClipboardFile(const std::string& text, std::string* error = nullptr);

// The status texts of a dropped file: "   File "<name>" loaded." and, for a one-port file,
// "   File "<name>" loaded to <target>.".
std::string DroppedFileLoadedText(const std::string& fileName, const std::string& targetName = {});

}  // namespace quib
