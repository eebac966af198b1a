// core/MultiplierFiles.h
#pragma once
#include "state/CoreState.h"

#include <string>

namespace quib {

// The four clock-multiplier table files of the program folder (MultiplierFileNames, in the
// order of Core.StoredMultipliers), their built-in tables and their loading. A table in memory
// always closes with a copy of its last row at Frequency 1e99 and starts at Frequency 0.

// The built-in table of file k (0..3): 14 rows with premultiplier 3 for "QUIB.mul", "QUIB3.mul"
// and "QUIB3E.mul", 60 rows with premultipliers 2 to 8 for the automatic premultiplier
// ("QUIB3A.mul"). Each row's PremultIndex is derived from its premultiplier.
TMultipliersAy BuiltInMultipliers(int fileIndex);

// Reads fileName of the program folder into table: one row per line of five blank-separated
// fields (Frequency, LOMult, RFMult, Premult, PremultIndex; a missing field is 0), then the
// closing copy of the last row at 1e99, and the first row's Frequency forced to 0. A file of
// fewer than two rows gives an empty table. False, with an empty table, when the file cannot be
// opened or read, holds a field that is not a number, or has more rows than any table needs.
bool LoadMultipliersFile(const std::string& fileName, TMultipliersAy& table);

// Loads the four stored tables at start. When App.MultiplierUpdateMask has bits set, asks once
// whether to take the newer built-in tables (Cancel clears the bits); a file whose bit is set
// is not read. Every table still empty then takes its built-in table, the current model's table
// becomes ActiveMultipliers, and the bits are cleared.
void LoadMultiplierTableFiles();

// Writes the four stored tables to their files; False when any of them could not be written.
[[nodiscard]] bool SaveMultiplierTableFiles();

}  // namespace quib
