// files/DataFileView.h
#pragma once
#include "state/SweepState.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quib {

// What the data-file readers and writers need of the windows above them: the main window's
// status bar, zoom, sweep button, trace labels and port-extension switch, the sweep dialogs
// (sweep type, point count, start and stop), the comment windows and the three-port tool. The
// main window registers its implementation when it is created and withdraws it when it goes.
// Without one (tests, a silent run) the readers change the sweep state themselves, as the
// dialogs would, the writers take the defaults written beside each method, and nothing is shown.
class TDataFileView {
public:
    virtual ~TDataFileView() = default;
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void AppendStatus(const std::string& text) = 0;
    // Unticks "Port Ext. ON" of the port-extension window (Calibration.PortExtOn off).
    virtual void SwitchPortExtensionsOff() = 0;
    // The single-sweep button is down: a sweep is running. Default: false.
    virtual bool SingleSweepRunning() = 0;
    // The three-port tool sets its reference impedances to 50 ohms and renormalises data
    // spaces 14..22; False when that could not be done (no tool), which ends the three-port
    // save: the data would otherwise be written as 50-ohm data without being so.
    virtual bool ResetThreePortTo50Ohm() = 0;
    // The captions of trace n's source and format labels. Default: the source and format names.
    virtual std::string TraceSourceCaption(int32_t trace) = 0;
    virtual std::string TraceFormatCaption(int32_t trace) = 0;
    // Shows the comment window modally on Calibration.CommentText, which it edits, before a
    // file is written; answers mrOk (also for "No Comment", which empties the text), mrCancel
    // or mrAbort. Default: mrOk.
    virtual int EditComment() = 0;
    virtual void LeaveZoom() = 0;
    // The main window's sweep-type commands: 1 linear, 2 logarithmic, 3 listed. An ordinary
    // change, which clears the data spaces when Sweep.ClearDataOnSweepTypeChange is set. The
    // listed sweep takes Sweep.ListSegments into the frequency-list editor and applies them.
    virtual void SelectSweepType(int32_t sweepType) = 0;
    // The point count through the sweep dialog of the operation mode, whose change handler
    // checks and applies it.
    virtual void SetNumPoints(int32_t n) = 0;
    // The point count through the sweep settings dialog whatever the mode, then the display
    // arrays sized.
    virtual void SetSweepSettingsPoints(int32_t n) = 0;
    // Start and stop into the frequency-axis dialog in unit UnitIndex (0 Hz .. 3 GHz) and
    // applied; with KeepUnit the unit shown before is selected again afterwards.
    virtual void SetStartStop(int32_t unitIndex, bool keepUnit, double start, double stop) = 0;
    // Start and stop (Hz) into the frequency-axis dialog in the unit it shows, and applied.
    virtual void SetStartStopHz(double startHz, double stopHz) = 0;
    // The Touchstone comment window: shown, in front and refilled with the comments read.
    virtual void ShowTouchstoneComments() = 0;
};

void SetDataFileView(TDataFileView* view);
TDataFileView* DataFileView();

// The calls below go to the registered view; without one they act on the program state alone.
void ShowDataFileStatus(const std::string& text);
// The text the readers and writers showed last (with or without a view), for windows that
// report a load in their own status line.
const std::string& LastDataFileStatus();
void AppendDataFileStatus(const std::string& text);
void SelectSweepType(int32_t sweepType);
void SetNumPoints(int32_t n);
void SetSweepSettingsPoints(int32_t n);
void SetStartStop(int32_t unitIndex, bool keepUnit, double start, double stop);
void SetStartStopHz(double startHz, double stopHz);

// The same changes made on the program state alone, as the dialogs would make them: for a view
// whose window has no sweep dialogs (yet), and for the calls above without a view.
void SelectSweepTypeDirect(int32_t sweepType);
void SetNumPointsDirect(int32_t n);
void SetSweepSettingsPointsDirect(int32_t n);
void SetStartStopDirect(int32_t unitIndex, double start, double stop);
void SetStartStopHzDirect(double startHz, double stopHz);

// The comment list of the Touchstone reader: mode 0 drops it, mode 1 appends Text when it
// begins with "!" (creating the list), mode 2 records Text as the last Touchstone file read.
// The list keeps what the comment window can show, at most MaxKeptCommentLines lines and
// MaxKeptCommentBytes bytes of the file's comments (the line that crosses the byte limit cut
// there); a list that was cut ends with the line TouchstoneCommentsCut.
void UpdateCommentList(int32_t mode, const std::string& text = {});
inline constexpr size_t MaxKeptCommentLines = 500;
inline constexpr size_t MaxKeptCommentBytes = 64 * 1024;
inline constexpr const char* TouchstoneCommentsCut = "! ... further comment lines of the file not kept";

}  // namespace quib
