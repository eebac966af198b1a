// tests/support/FileViews.h
//
// Recording stand-ins for the windows above the file readers, writers and commands: each
// registers itself for its lifetime and records what it was asked.
#pragma once
#include "files/CalFileCommands.h"
#include "files/DataFileView.h"
#include "platform/Dialogs.h"
#include "state/CalibrationState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quib::test {

// The main window, the sweep dialogs, the comment windows and the three-port tool as the data
// files see them. The sweep changes a reader asks for are applied as a window would, through
// the program state alone.
class TRecordingDataFileView : public TDataFileView {
public:
    TRecordingDataFileView() { SetDataFileView(this); }
    ~TRecordingDataFileView() override {
        if (DataFileView() == this) SetDataFileView(nullptr);
    }

    // The status bar: Status holds its text, StatusTexts every text shown or appended.
    void ShowStatus(const std::string& text) override {
        Status = text;
        StatusTexts.push_back(text);
    }
    void AppendStatus(const std::string& text) override {
        Status += text;
        StatusTexts.push_back(text);
    }
    void SwitchPortExtensionsOff() override { ++PortExtOffCount; }
    bool SingleSweepRunning() override { return Running; }
    bool ResetThreePortTo50Ohm() override {
        ++ResetTo50Calls;
        return ThreePortToolPresent;
    }
    std::string TraceSourceCaption(int32_t trace) override { return "Src " + std::to_string(trace); }
    std::string TraceFormatCaption(int32_t trace) override { return "Fmt" + std::to_string(trace); }
    // The comment window: shows CommentText and, answered with mrOk, leaves TypedComment in it.
    int EditComment() override {
        ++CommentEdits;
        CommentShown = Calibration.CommentText;
        if (CommentAnswer == mrOk) Calibration.CommentText = TypedComment;
        return CommentAnswer;
    }
    void LeaveZoom() override { ++LeaveZoomCount; }
    void SelectSweepType(int32_t sweepType) override {
        SweepTypeCalls.push_back(sweepType);
        Headless([&] { quib::SelectSweepType(sweepType); });
    }
    void SetNumPoints(int32_t n) override {
        Headless([&] { quib::SetNumPoints(n); });
    }
    void SetSweepSettingsPoints(int32_t n) override {
        Headless([&] { quib::SetSweepSettingsPoints(n); });
    }
    void SetStartStop(int32_t unitIndex, bool keepUnit, double start, double stop) override {
        StartStopUnit = unitIndex;
        Headless([&] { quib::SetStartStop(unitIndex, keepUnit, start, stop); });
    }
    void SetStartStopHz(double startHz, double stopHz) override {
        Headless([&] { quib::SetStartStopHz(startHz, stopHz); });
    }
    void ShowTouchstoneComments() override { ++TouchstoneCommentsShown; }

    std::string Status;
    std::vector<std::string> StatusTexts;
    bool Running = false;              // the single-sweep button is down
    bool ThreePortToolPresent = true;  // the three-port tool can renormalise
    int CommentAnswer = mrOk;
    std::string TypedComment;  // what the user types, when the answer is mrOk
    std::string CommentShown;  // CommentText when the comment window opened
    int CommentEdits = 0, TouchstoneCommentsShown = 0;
    int PortExtOffCount = 0, ResetTo50Calls = 0, LeaveZoomCount = 0;
    int32_t StartStopUnit = -1;
    std::vector<int32_t> SweepTypeCalls;

private:
    template <class F>
    void Headless(F f) {
        SetDataFileView(nullptr);
        f();
        SetDataFileView(this);
    }
};

// The comment window, the calibration-file browser and the status bar of the calibration file
// commands.
class TRecordingCalCommandView : public TCalCommandView {
public:
    TRecordingCalCommandView() { SetCalCommandView(this); }
    ~TRecordingCalCommandView() override {
        if (CalCommandView() == this) SetCalCommandView(nullptr);
    }
    int AskCalComment(std::string& comment) override {
        Asked.push_back(comment);
        comment = NewComment;
        return Answer;
    }
    bool BrowseCalFile(std::string& fileName) override {
        fileName = Chosen;
        return !Chosen.empty();
    }
    void ShowStatusText(const std::string& text) override { Status.push_back(text); }
    void LeaveZoom() override { ++Unzoomed; }

    int Answer = mrOk;
    std::string NewComment = "new comment";
    std::string Chosen;  // the file the browser gives; none: the user cancels
    std::vector<std::string> Asked, Status;
    int Unzoomed = 0;
};

}  // namespace quib::test
