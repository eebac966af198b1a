// instrument/DLLDevices.h
#pragma once
#include "state/InstrumentState.h"

#include <cstdint>
#include <string>

namespace quib {

// Instrument libraries as instruments: the libraries of the program folder's "dll_devices" found
// and listed (Instrument.DLLDevices), the selected one's description in the program state, and
// the start, stop and settings calls of its sweeps. Library k of the list is the instrument
// InstrumentTypeLibraryFirst - k (state/AppCodes.h). The menus and the selection's other steps
// belong to the main window. GUI thread only.

// The program folder's "dll_devices/".
std::string DLLDeviceFolder();
// The data-client library's file name; the client copy of the program measures through it.
inline constexpr const char* DataClientLibraryName = "QUIB_client.so";

// The data-client library a client copy of the program gets: the program folder's own, else the
// installation's ("dll_devices" of its library folder). Empty when there is none.
std::string DataClientLibrarySource();

// Scans DLLDeviceFolder for "*.so": each library is loaded for its information only and unloaded
// again; those that load are listed in the order of their file names (as bytes). In data-client
// mode only a data-client library is taken, and taking it makes it the instrument. Libraries that
// do not load are left out (their reason goes to the debug log). Sets DataClientDLLFound, every
// entry's Listed from ListedDLLNames, and DLLDeviceCount; returns the count. A library loaded
// fully at the time is unloaded first.
int32_t ScanDLLDevices();

// FileName (without folder) is on the instrument list; case-sensitive.
bool IsDLLDeviceListed(const std::string& fileName);
// The file names of the listed libraries, in list order, for the settings.
void CollectListedDLLNames();

// The selected library's name: its file name (Instrument.DLLDevicePath) without folder and
// extension. The library's own calibration and settings files carry this name.
std::string GetDLLDeviceName();

// The instrument code of the library whose file name (without folder) is FileName, the last
// match; without one the message 'Module "FileName" does not exist. Switching to QUIB mode' and
// the built-in model 3.
int32_t CheckDLLDeviceExists(const std::string& fileName);

// The list index of the library App.InstrumentType names, the last library for a code beyond the
// list; -1 when it names no library or the list is empty.
int32_t SelectedDLLDeviceIndex();

// The selected library's description (name, range, capabilities, DataMode, identifier) into the
// program state (Instrument.DLL*).
void ApplyDLLDeviceInfo(const TInstrumentDLLInfo& info);
// Calls the loaded library's information export with Arg and takes its answer into entry Index of
// the list and into the program state. False when it cannot be read.
bool RefreshDLLDeviceInfo(int32_t index, int32_t arg);

// The library may stop its running sweep now (_CanStopSweep; true without it).
bool CanStopDLLSweep();
// No more points are taken; the library is told to stop.
void StopDLLSweep();
// Starts the library's sweep of SweepMask on the current grid: True when it will deliver
// something. The record is taken as it stands now (Instrument.DLLSweepInfo); a record that
// became unusable refuses the sweep.
bool StartDLLSweep(int32_t sweepMask);
// The direction for libraries with a DataMode: 0 forward, 2 reverse.
void SetDLLSweepDirection(int32_t direction);

// The remote "timeperpoint": X ms into the library's settings record, when it takes one
// (TimePerPointTag). False otherwise.
bool SetDLLSettingsValue(double x);

}  // namespace quib
