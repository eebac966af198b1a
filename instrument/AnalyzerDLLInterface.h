// instrument/AnalyzerDLLInterface.h
#pragma once
#include "platform/Messages.h"
#include "plugins/InstrumentDLL.h"
#include "state/InstrumentState.h"
#include "state/SplineTypes.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quib {

// The binding of one instrument library (plugins/InstrumentDLL.h) at a time: loading it for its
// information only (the folder scan) or fully, its exports, the interface record it shares with
// the program, the messages it posts and the grid callback it may call. GUI thread only, except
// the library's PostMessage, which any of its threads may call.

// The exports of the bound library; a missing optional export is null. The five exports looked up
// but never called are kept only as whether they are there.
struct TInstrumentDLLInterface {
    TDLLInit Init = nullptr;
    TDLLClose Close = nullptr;
    TDLLSaveState SaveState = nullptr;
    TDLLSweep Sweep = nullptr;
    TDLLStopSweep StopSweep = nullptr;
    TDLLCanStopSweep CanStopSweep = nullptr;
    TDLLSweepProgress SweepProgress = nullptr;
    TDLLSweepDir SweepDir = nullptr;
    TDLLOpenSettings OpenSettings = nullptr;
    TDLLSettings Settings = nullptr;
    TDLLSetUp SetUp = nullptr;
    TDLLDeviceOnline DeviceOnline = nullptr;
    TDLLInterfaceInfo InterfaceInfo = nullptr;
    TDLLBuildSpline BuildSpline = nullptr;
    bool HasCalcSpline = false;
    bool HasReconnect = false;
    TDLLSetCalibrator SetCalibrator = nullptr;
    TDLLReadSplineHeader ReadSplineHeader = nullptr;
    TDLLReadSplinePoints ReadSplinePoints = nullptr;
    bool HasSetSerialNo = false;
    bool HasGetVersions = false;
    bool HasGetDiagnostics = false;
};


// The largest point count a library may dictate (SweepControl 2) or ask for in a grid.
inline constexpr int32_t MaxLibraryPoints = 1048576;

// Why the record a library handed over cannot be used (null, too short for this program's
// record, another version, a negative identifier, a range that is no number, a dictated point
// count or a wave block out of range), empty when it can. On success Info holds its copy.
std::string CheckDLLRecord(const TInstrumentDLLRecord* record, TInstrumentDLLInfo& info);

// Binds the library at FileName (absolute): 0 bound, -1 it cannot be loaded (also a file another
// user could have written), -2 a required export is missing, -3 the information export is missing
// or its record is unusable (CheckDLLRecord). A bound library is unloaded first (with _Close when
// it was fully loaded). ID receives the library's DLLID. With InfoOnly the library stays mapped
// without _Init; the caller unloads it with UnloadAnalyzerDLL(true). Otherwise _Init is called and
// its record checked the same way (a record that fails gets _Close, and -3); the program's fields
// of the record are then filled in. AnalyzerDLLError() says why a load failed.
int32_t LoadAnalyzerDLL(const std::string& fileName, bool infoOnly, int32_t& id);
// Unloads the library: _Close first unless SkipClose. Messages the library posted before and that
// are still queued are dropped when they arrive (IsCurrentLibraryMessage).
void UnloadAnalyzerDLL(bool skipClose);
std::string AnalyzerDLLError();

// A library is fully loaded (Instrument.AnalyzerDLLLoaded follows it).
bool AnalyzerDLLLoaded();
const TInstrumentDLLInterface& AnalyzerDLL();
// The record of the fully loaded library, null otherwise. The library may change its own fields
// during each call into it: read them through CheckDLLRecord.
TInstrumentDLLRecord* InstrumentDLL();
// What the information export answered (with 1) when the library was loaded.
const TInstrumentDLLInfo& AnalyzerDLLInfo();
// The information export called with Arg and checked; False (Info unchanged) without a library
// or when its record is unusable, the reason then in AnalyzerDLLError().
bool ReadDLLInterfaceInfo(int32_t arg, TInstrumentDLLInfo& info);
// The title the library's record held after _Init.
std::string AnalyzerDLLTitle();

// The instrument answers (_DeviceOnline); False without a full load.
bool DLLDeviceOnline();
// Whether the loaded library switches a built-in calibrator (_SetCalibrator).
bool DLLHasCalibrator();
// Switches the instrument's built-in calibrator: 0 off, 1 SHORT, 2 OPEN, 3 LOAD. False, nothing
// called, without _SetCalibrator.
bool SetDLLCalibrator(uint8_t code);
// The model of Standard (0 SHORT, 1 OPEN, 2 LOAD) of Calibrator kept in the instrument: its header
// (Count, Mode, Order, the slopes, Alias) and its points, Created the model's date (days since
// 30 December 1899). False without both read exports, when a read answers false, or for a count
// of 0 or above MaxDLLSplinePoints; Spline then keeps what it held.
inline constexpr int32_t MaxDLLSplinePoints = 65536;
bool ReadDLLSpline(int32_t calibrator, int32_t standard, TSPL& spline, double& created);
// Stores Spline as the model of Standard in the instrument; False without _BuildSpline or when it
// refuses.
bool BuildDLLSpline(int32_t calibrator, int32_t standard, const TSPL& spline, double created);

// ---- Messages from the library -------------------------------------------------------------------
// The library's PostMessage reaches the main window (App.MainWindowHandle) as a message with this
// block: the load it came from and, for the status message, the text it showed at that moment.
struct TLibraryMessage {
    uint32_t Generation = 0;
    std::string StatusText;
};
// False for a message a library posted before it was unloaded, or before the library now loaded
// was loaded; True for every other message.
bool IsCurrentLibraryMessage(const TMessage& message);

// ---- The grid callback ------------------------------------------------------------------------
// A grid a library asks for, checked: GridType 1..3, Count 1..MaxLibraryPoints, finite frequencies,
// segments (for GridType 3) each of at least one point and together of Count points.
struct TLibraryGrid {
    int32_t GridType = 1;
    int32_t Count = 0;
    double Start = 0;
    double Stop = 0;
    struct TSegment {
        double Start = 0, Stop = 0;
        int32_t Count = 0;
    };
    std::vector<TSegment> Segments;
};
// Checks and copies what a library passes to its grid callback; False for anything unusable.
bool CopyLibraryGrid(const TDLLFGrid* grid, TLibraryGrid& out);
// What the program does with a grid (the device layer above): answers the first element of
// the resized data buffer, or null. Installed by the program; without one every grid is refused.
using TLibraryGridHandler = std::function<TPluginComplex*(const TLibraryGrid& grid, int32_t mode)>;
void SetLibraryGridHandler(TLibraryGridHandler handler);

}  // namespace quib
