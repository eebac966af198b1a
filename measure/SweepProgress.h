// measure/SweepProgress.h
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace quib {

// How the main window shows the sweep: the commands locked while the hardware sweeps, the
// progress, the labels of the sweep range and the display timer's rate and labels. The rules
// read the program state and return what to show; the window only puts it on its controls.

// The display timer's interval (ms) for a sweep of numPoints points: 20 below 500 points, 40
// up to 1,999, 100 up to 9,999; longer sweeps keep currentMs. The QF6T family with traces
// wider than one pixel redraws every 200 ms whatever the point count.
int32_t DisplayTimerInterval(int32_t numPoints, int32_t currentMs);

// The status-bar text of the progress by Sweep.ProgressTextOn (percentage, current frequency or
// point number); nothing when the status bar is to be left alone. A text that cannot be formed
// (no points, no grid) reads "Sweep Progress = 100%".
std::optional<std::string> SweepProgressText();

// Width of the progress shape along a diagram fullWidth pixels wide: the part of the sweep
// done, the whole width for a one-point sweep.
int32_t SweepProgressWidth(int32_t fullWidth);

// The four frequency labels and what the range check of an instrument library says about them.
struct TSweepRangeLabels {
    std::string Start, Stop, Center, Span;
    bool StartOutside = false;  // the start lies outside the library instrument's range
    bool StopOutside = false;
    bool LibraryRange = false;  // an instrument library is selected: the status bar is its
    std::string Status;         // range warning, empty for none
};
// The labels of the displayed range (Display.DispFStart .. DispFStop) in the units Core.fUnit,
// cUnit and sUnit. For a loaded instrument library it also decides Sweep.DLLRangeExceeded,
// which keeps its value for every other instrument.
TSweepRangeLabels BuildSweepRangeLabels();

// Bit k (0..9) set when a shown trace displays plot space k (data space 23 + k).
int32_t ShownPlotSpaceMask();

// The commands of the main window while the sweep runs or rests: which are enabled, which are
// shown.
struct TSweepControls {
    bool Enabled = true;          // sweep settings, matching tool, calibration kit, calibrate, options, ...
    bool EnabledPanelHidden = true;  // frequency range, direction, S-parameters, files, power levels, ...
    bool SetSweepButtons = false; // only while the signal generator's panel shows:
    bool SweepButtonsEnabled = true;  // the sweep buttons follow the lock
    bool OperationModeVisible = true;
    bool FrequencyRangeVisible = true;
    bool LinearSweepVisible = true;       // the frequency labels' menu: the sweep types not in use
    bool LogarithmicSweepVisible = true;
    bool ListedSweepVisible = true;
    bool ListEditorVisible = false;       // ... and the list editor of a listed sweep
    bool HideDataClientItems = false;     // data-client mode: the instrument and measurement commands
    bool SweepSettingsVisible = true;
};
TSweepControls BuildSweepControls(bool enable, bool sigGenPanelVisible);

// What the display timer puts on the main window besides the redraw.
struct TDisplayTimerLook {
    std::string Caption;
    bool SetOffLook = false;      // built-in instruments: the "QUIB is OFF" look is decided
    bool InstrumentOff = false;   // the instrument's supply is off: label shown, sweep buttons hidden
    bool SetTemperature = false;  // the temperature label is managed (USB instrument open)
    bool TemperatureShown = false;  // "DispTemp=": it shows the temperature, else it is empty
    std::optional<std::string> PostCaption;
    bool LoggingVisible = false;
    bool PostVisible = false;
    bool DebugVisible = false;
    bool OffsetVisible = false;
};
TDisplayTimerLook BuildDisplayTimerLook();

// "T=" + the instrument temperature + "°C" (Windows-1252), or empty without a reading.
std::string TemperatureLabelText();

}  // namespace quib
