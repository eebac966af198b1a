// files/DataFileView.cpp
#include "files/DataFileView.h"

#include "calibration/CalibrationView.h"
#include "calibration/UDeembed.h"
#include "measure/DataSpaceCommands.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "measure/PlotSpaces.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"


namespace quib {

namespace {

TDataFileView* View = nullptr;
std::string LastStatusText;

constexpr double UnitFactor(int32_t unitIndex) {
    return unitIndex == 1 ? 1e3 : unitIndex == 2 ? 1e6 : unitIndex == 3 ? 1e9 : 1;
}

// The list editor's rule: each segment's points evenly from its start to its stop.
TFloatArray ListFromSegments(const TAFList& segments) {
    TFloatArray list;
    for (const TAFListSegment& s : segments) {
        if (s.Points <= 1) {
            list.push_back(s.Start);
            continue;
        }
        for (int32_t i = 0; i < s.Points; ++i) list.push_back(s.Start + (s.Stop - s.Start) * i / (s.Points - 1));
    }
    return list;
}

// A new range (Hz) as the frequency-axis dialog applies it; the same range again changes no
// field of the dialog and so does nothing.
void ApplyRange(double startHz, double stopHz) {
    const bool changed = startHz != Sweep.FStart || stopHz != Sweep.FStop;
    if (!changed) return;
    Sweep.FStart = startHz;
    Sweep.FStop = stopHz;
    Display.DispFStart = startHz;
    Display.DispFStop = stopHz;
    Sweep.USBReloadNeeded = true;
    FillFrequencyGrid();
    UpdateDeembedding();
    InvalidateCalibration();
    ResampleFilledPlotSpaces();
    Display.RedrawRequested = true;
}

void EnsurePointArrays() {
    if (Sweep.DataSpaces.size() != size_t(DataSpaceCount) * size_t(Sweep.NumPoints)) AllocatePointArrays();
}

}  // namespace

void SetDataFileView(TDataFileView* view) { View = view; }
TDataFileView* DataFileView() { return View; }

void ShowDataFileStatus(const std::string& text) {
    LastStatusText = text;
    if (View) View->ShowStatus(text);
}

const std::string& LastDataFileStatus() { return LastStatusText; }

void AppendDataFileStatus(const std::string& text) {
    if (View) View->AppendStatus(text);
}

void SelectSweepType(int32_t sweepType) {
    if (View)
        View->SelectSweepType(sweepType);
    else
        SelectSweepTypeDirect(sweepType);
}

void SetNumPoints(int32_t n) {
    if (View)
        View->SetNumPoints(n);
    else
        SetNumPointsDirect(n);
}

void SetSweepSettingsPoints(int32_t n) {
    if (View)
        View->SetSweepSettingsPoints(n);
    else
        SetSweepSettingsPointsDirect(n);
}

void SetStartStop(int32_t unitIndex, bool keepUnit, double start, double stop) {
    if (View)
        View->SetStartStop(unitIndex, keepUnit, start, stop);
    else
        SetStartStopDirect(unitIndex, start, stop);
}

void SetStartStopHz(double startHz, double stopHz) {
    if (View)
        View->SetStartStopHz(startHz, stopHz);
    else
        SetStartStopHzDirect(startHz, stopHz);
}

void SelectSweepTypeDirect(int32_t sweepType) {
    if (sweepType < 1 || sweepType > 3) return;
    // The same linear or logarithmic sweep again is no change; the listed sweep always takes
    // the list editor's segments.
    if (sweepType == Sweep.SweepType && sweepType != 3) return;
    if (sweepType != Sweep.SweepType) {
        if (Sweep.ClearDataOnSweepTypeChange) ClearAllButPlotDataSpaces();
        Sweep.SweepType = sweepType;
        InvalidateCalibration();
    }
    if (sweepType == 3) {
        // The list editor applies its segments: point count, list and range.
        const TFloatArray list = ListFromSegments(Sweep.ListSegments);
        if (!list.empty() && SetNumberOfPoints(int32_t(list.size()))) {
            EnsurePointArrays();
            Sweep.ListFreqs = list;
            ApplyRange(list.front(), list.back());
            return;
        }
    }
    FillFrequencyGrid();
    ResampleFilledPlotSpaces();
    UpdateDeembedding();
    Display.RedrawRequested = true;
}

void SetNumPointsDirect(int32_t n) {
    if (SetNumberOfPoints(n)) EnsurePointArrays();
}

void SetSweepSettingsPointsDirect(int32_t n) {
    if (SetNumberOfPoints(n)) EnsurePointArrays();
    SizeDisplayArrays();
}

void SetStartStopDirect(int32_t unitIndex, double start, double stop) {
    const double factor = UnitFactor(unitIndex);
    ApplyRange(start * factor, stop * factor);
}

void SetStartStopHzDirect(double startHz, double stopHz) { ApplyRange(startHz, stopHz); }

namespace {

// A header of millions of comment lines must not be kept whole: the window shows a few screens.
void AddTouchstoneComment(const std::string& text) {
    if (!Files.TouchstoneComments) Files.TouchstoneComments.emplace();
    std::vector<std::string>& list = *Files.TouchstoneComments;
    if (!list.empty() && list.back() == TouchstoneCommentsCut) return;
    size_t bytes = 0;
    for (const std::string& line : list) bytes += line.size();
    if (list.size() < MaxKeptCommentLines && bytes + text.size() <= MaxKeptCommentBytes) {
        list.push_back(text);
        return;
    }
    if (list.size() < MaxKeptCommentLines && bytes < MaxKeptCommentBytes)
        list.push_back(text.substr(0, MaxKeptCommentBytes - bytes));
    list.emplace_back(TouchstoneCommentsCut);
}

}  // namespace

void UpdateCommentList(int32_t mode, const std::string& text) {
    switch (mode) {
        case 0:
            Files.TouchstoneComments.reset();
            break;
        case 1:
            if (!text.empty() && text[0] == '!') AddTouchstoneComment(text);
            break;
        case 2:
            Files.LastTouchstoneFile = text;
            break;
        default:
            break;
    }
}

}  // namespace quib
