// calibration/MasterCal.h
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace quib {

// The master calibration: a full calibration captured once, usually over a wide grid, kept in a
// file of the program folder and interpolated onto whatever grid the sweep has (slots 1 and 3).
// For each correction term the current calibration, where it has one, wins over the master.

// The entry of Calibration.MasterCalFileNames for the running instrument and operation mode:
// 0 an instrument library, 1 the QF6T family, 2 + OperationMode for a built-in model in modes
// 0..4; -1 for any other instrument or mode.
int32_t MasterCalKindIndex();

// The name of Path (without its folder) is one of the operation modes' own files, which no
// master calibration may use. Compared without regard to case: a file saved as "Sa.Cal" on a
// case-blind disk is the same file.
bool IsReservedCalFileName(const std::string& path);

// The folder of Path is the program folder: the same folder on disk, however it is spelled.
bool IsInProgramFolder(const std::string& path);

// A standard of either direction is measured, so there is something to capture as master.
bool HasCalibrationToCapture();

// Captures the current calibration of both directions (slots 0 and 2) with the current grid
// into the master storage. The LLC bits do not go with it. Activation follows separately.
void CopyCalToMasterCal();

// Interpolates the master storage onto the current grid into slots 1 and 3 (linearly in real
// and imaginary part, and beyond the master's ends along the two outermost points), recomputes
// their one-port terms and activates the master. A master of a single frequency is refused with
// a message and discarded. Nothing happens without a master grid.
void ActivateMasterCal();

// Switches the master calibration off: slots 1 and 3 lose their status, the master grid is
// emptied (its readings stay), the correction sources and the calibration label follow.
void MasterCalibrationOff();

// What the main window's calibration label shows: "Cal" with the terms in use as its hint while
// a current calibration exists, "MC" with the master file's name while only a master is active,
// hidden otherwise. MasterCalOffVisible is the menu item "MasterCal off" (no value: unchanged).
struct TCalLabel {
    bool Visible = false;
    std::string Text;
    std::string Hint;
    std::optional<bool> MasterCalOffVisible;
};
TCalLabel GetCalLabel();

}  // namespace quib
