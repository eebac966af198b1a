// files/DataFileView.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// What the data-file commands need of the windows above them: the comment window, the main
// window's status bar, its sweep button and trace labels, and two commands of other windows.
// The main window registers itself when it is created; without one (tests that install none,
// silent runs) the commands take the defaults written beside each method.
class TDataFileView {
public:
    virtual ~TDataFileView() = default;
    // Shows the comment window modally on Calibration.CommentText, which it edits; answers mrOk
    // (also for "No Comment", which empties the text), mrCancel or mrAbort. Default: mrOk.
    virtual int ShowCommentWindow() = 0;
    // The main window's status bar text. Default: nothing shown.
    virtual void ShowStatusText(const std::string& text) = 0;
    // The single-sweep button is down: a sweep is running. Default: false.
    virtual bool SingleSweepRunning() = 0;
    // The main window's "Delay Off": switches the port extensions off. Default: nothing.
    virtual void PortExtensionsOff() = 0;
    // The three-port tool sets its reference impedances to 50 ohms and renormalises data
    // spaces 14..22. Default: not possible, so the three-port save ends.
    virtual void ResetThreePortTo50Ohm() = 0;
    // The captions of trace n's source and format labels. Default: the source and format names.
    virtual std::string TraceSourceCaption(int32_t trace) = 0;
    virtual std::string TraceFormatCaption(int32_t trace) = 0;
};

void SetDataFileView(TDataFileView* view);
TDataFileView* DataFileView();

}  // namespace quib
