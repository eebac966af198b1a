// files/MasterCalFiles.h
#pragma once
#include <string>

namespace quib {

// The master calibration's files in the program folder, and the calibration state that follows
// an instrument or operation mode from them.

// The running instrument and mode's own calibration file, without folder: the instrument
// library's name + ".cal", "QF6T.cal", or by operation mode "QUIB.cal", "QUEB.cal", "QUIV.cal",
// "SA.cal", "QU2B.cal"; empty for other instruments and modes.
std::string CalModeFileName();

// Reads the master file (Calibration.MasterCalFileName in the program folder) as a calibration
// file and captures it as the master; it becomes the current calibration as well. Without a
// readable file (or with a name that has a folder part) there is no master grid afterwards; a
// file that is refused or damaged leaves everything as it was.
void LoadMasterCalibration();

// After a change of instrument or operation mode, and at start: loads the master calibration,
// then the mode's own calibration file over it when there is one, activates the master on the
// resulting grid, applies the timing of the mode's time slider (built-in analyzers), and brings
// the frequency plan, the de-embedding and the DDS frequency error up to date. While the program
// starts it also switches the measurement direction over and back and, with auto-retrieve on and
// no remote control, loads "MemorySpaces.dat" before the calibration files and again at the end,
// since reading a calibration empties the readings of both directions.
void ReloadCalibrationState();

// The master file is kept as ".bak" (DeleteMasterCalibration) and the master switched off.
// False when the file could not be renamed or its name was refused; the master is off either
// way.
bool DeleteMasterCalibrationAndOff();

// "Save Cal as Mastercal" once the comment is settled: asks for a file of the program folder
// (refusing the modes' own names and other folders, and asking again), makes it the master
// file of the instrument and mode, captures the calibration as master and writes it there with
// Files.CalComment. False when there is nothing to save, the dialog was cancelled or the file
// could not be written (which is reported).
bool SaveCalibrationAsMaster();

}  // namespace quib
