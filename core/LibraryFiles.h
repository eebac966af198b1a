// core/LibraryFiles.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// A library the program loads runs as the user. A file anyone else could have written is
// therefore never loaded: the library (the file a link leads to) must belong to the user or to
// the system (root) and be writable by its owner alone, and so must the folder it lies in and
// the folder of the name it was given by (else another user could put his own file in its
// place between the check and the load).

// What every library loader returns for a file it refuses on these grounds.
inline constexpr int32_t LibraryRefused = -3;

// Why the library file Path may not be loaded, empty when it may. A bare name (no "/") is the
// system's library search, which only the system administers: it is not checked.
std::string LibraryFileRefusal(const std::string& path);

// dlopen(Path, Flags) once LibraryFileRefusal finds nothing against Path. A refusal is written to
// standard error and to the debug log, sets Refused and gives null; a file the loader itself
// cannot take gives null with Refused clear.
void* OpenLibraryFile(const std::string& path, int flags, bool& refused);

}  // namespace quib
