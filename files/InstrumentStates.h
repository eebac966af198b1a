// files/InstrumentStates.h
#pragma once
#include <memory>
#include <string>
#include <vector>

class QTemporaryDir;

namespace quib {

// Instrument states: copies of the program folder's settings, calibration, memory-space,
// storage-screen, kit-picture and tester files under one base name (the state's file name with
// its extension replaced by "."), each copy the base followed by its tag; "<base>bck_qucom" is
// the main copy by which a state is chosen. A ".zis" archive holds the copies of one state
// whose base name is the archive's own name, without folders.

inline constexpr const char* StateMainTag = "bck_qucom";
inline constexpr const char* StateArchiveExt = ".zis";

// The state's base: the file name with its extension replaced by "." ("/m/filter.zis" and
// "/m/filter.bck_qucom" both give "/m/filter.").
std::string StateBaseName(const std::string& stateFile);
// The state's main copy: base + "bck_qucom".
std::string StateMainFile(const std::string& stateFile);
// True when the name ends in ".zis" (without regard to case).
bool IsStateArchive(const std::string& fileName);

// One copy of a state: the program-folder file (without folder) and its tag. The master
// calibration files are named by the settings in force when the list is made.
struct TStateFile {
    int Row;
    std::string ProgramFile;
    std::string Tag;
};
std::vector<TStateFile> StateFiles();

// Copies every file of the program folder that the state holds to base + tag, the memory
// spaces only WithMemorySpaces, and the optimizer picture (Tools.OptImage) to base + its name +
// ".bck_optjpg". A missing program-folder file leaves no copy and is no error. Each copy replaces
// its file only when complete. False, with Failures naming each copy that could not be written.
bool WriteStateCopies(const std::string& stateFile, bool withMemorySpaces, std::string* failures = nullptr);

// Packs the state into the archive ZisFile: the copies are written into a private temporary
// folder under the archive's name and added to the archive (an existing archive is updated,
// entries of the same name replaced; the archive is replaced only when complete).
bool WriteStateArchive(const std::string& zisFile, bool withMemorySpaces, std::string* failures = nullptr);

// A zipped state unpacked into a private temporary folder that lives as long as this object.
// Only plain entry names "<name>.bck_*" are taken, within the size cap of the archive reader;
// an archive with any other entry of that kind (a path, "..", a link) is refused whole.
class TUnpackedState {
public:
    TUnpackedState();
    ~TUnpackedState();
    // True when the archive was unpacked; MainFile() then names its main copy.
    bool Unpack(const std::string& zisFile);
    const std::string& MainFile() const { return Main; }
    std::string Folder() const;

private:
    std::unique_ptr<QTemporaryDir> Dir;
    std::string Main;
};

// The libraries and programs the state's settings name that differ from those in use now
// ("key=value" each): the post-processing, drawing, tester and power-sweep libraries and the
// external tools of the common settings, and with Full the counter's library and the help
// viewer of the instrument settings. A state from elsewhere may name any file; these are loaded
// or run only after the user agreed.
std::vector<std::string> ForeignProgramsInState(const std::string& stateFile, bool full);

// The load's copies back into the program folder, before the settings are read again: the common
// settings, with Full the instrument and second-family settings, the clock-multiplier tables,
// the modes' calibrations and the memory spaces. True when the memory spaces were restored.
bool RestoreStateSettings(const std::string& stateFile, bool full);
// And after the settings were read: the master calibrations under the names now in force, the
// storage-screen pictures, the kit pictures (the program folder's own deleted first, also when
// the state has none), the tester's and optimizer's files, and the optimizer picture, which
// goes into the program folder under its own name (Tools.OptImage then names it there).
void RestoreStateFilesAfterSettings(const std::string& stateFile);

}  // namespace quib
