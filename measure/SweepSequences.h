#pragma once
#include "platform/Messages.h"

#include <cstdint>
#include <string>

namespace quib {

// The two- and three-port measurement sequences. An analyzer with one source port measures a
// two-port completely only when the device is turned round between a forward and a reverse
// sweep (an automatic test set turns it by itself): the two-port sequence prompts the user,
// runs the passes of both directions and fills the two-port buffer; the three-port sequence
// repeats it for the terminal pairs (1, 2), (1, 3), (2, 3) and assembles the three-port matrix in
// data spaces 14..22. The passes between the prompts are run by the sweep-done handler
// (RequesterTwoPortSequence), which calls the main window's MeasureSParameters when the passes of a
// direction are done. GUI thread only.

// What a sequence needs of the main window beyond its sweep view.
class TSequenceWindow {
public:
    virtual ~TSequenceWindow() = default;
    // The whole window (menus and buttons with it) is disabled while a sequence runs.
    virtual void SetWindowEnabled(bool enabled) = 0;
    // "to &File": the sequence ends with the two-port buffer saved as a Touchstone file.
    virtual bool SavesToFile() const = 0;
    // Asks for the file and writes the two-port buffer. False when the user would not overwrite
    // an existing file: the sequence then leaves the saving to the user.
    virtual bool SaveTwoPortFile() = 0;
};

// The main window's message that runs the next pair of the three-port sequence.
constexpr uint32_t WM_NEXT_PORT_PAIR = WM_USER + 2;

// The prompt of a sequence step for the terminals I and J: "Terminal i => Terminal j", with an
// automatic test set "Terminal i <=> Terminal j".
std::string SequencePrompt(int32_t i, int32_t j, bool autoTestSet);

// The menu items "to &Memory" and "to &File" start a two-port sequence: its state back to the
// start, two ports.
void StartTwoPortSequence();
// One step of the sequence by Sweep.SeqState: 0 the start (prompt, forward passes), 3 the
// forward half acquired (prompt to reverse the device, reverse passes), 15 all four acquired
// (correction, de-embedding, the buffer, the optional file, the next port pair). While it runs
// the window is disabled and Calibration.DisplayCalOption follows AcquisitionCalOption; both
// come back when the sequence ends, whichever way it ends.
void MeasureSParameters(TSequenceWindow& window);
// A sweep of the sequence ended before its last pass (stopped, refused, failed): the sequence
// ends, the buffers stay invalid. Nothing while no sequence runs.
void SParameterSequenceInterrupted();
// Nothing of a running sequence may outlive Window: its hold on the calibration option is given
// back, the window left alone (it is going).
void ForgetSequenceWindow(TSequenceWindow& window);
// A sequence is running: the main window is disabled for it.
bool SequenceRunning();

// "&3-Port": the steps of the three pairs, each with the port extensions of its two terminals,
// and WM_NEXT_PORT_PAIR to the main window. False (nothing done) while the single-sweep button
// is down.
bool StartThreePortSequence();
// WM_NEXT_PORT_PAIR: the pair just measured into the three-port blocks, then the next pair's
// first step, or, after the last pair, the analyzer ports' extensions back to those of terminals
// 1 and 2.
void WMNextPortPair(TSequenceWindow& window);
// The two-port result of the pair (I, J) in data spaces 0..3 into the three-port blocks:
// S(i,i) from S11, S(i,j) from S12, S(j,i) from S21, S(j,j) from S22.
void CopyPairToThreePortBlocks(int32_t i, int32_t j);

// The direction the sequence began with, selected again.
void UpdateSweepDirection();

// The test set of the selected instrument switched to Direction (0 forward, 2 reverse) by its
// sweep driver: the built-in model's on the parallel port or by the USB switch-box request.
void SwitchTestSetDirection(int32_t direction);
// Whether a direction switch moves hardware: a test set of the instrument or a switch library.
bool TestSetSwitches();

// Points an instrument library hands over during its sweep (message 1125): with Count 0 or
// less, point N of the library's four blocks (S11, S21, S22, S12) into data spaces 1, 0, 3, 2;
// with Count above 0, entry N of plot spaces 1, 0, 3, 2 from the library's values N, Count + N,
// 2 Count + N, 3 Count + N, the plot spaces sized to Count entries (their frequencies stay).
// Then the sweep point is N and a redraw is requested. The message comes from outside the
// program's own code, so it is taken only while a library is loaded, and an index or count its
// data array or the data spaces do not cover changes nothing. True when the points were taken.
bool TakeLibraryPoints(int32_t n, int32_t count);

// "Isolation off": the isolation term of both current slots switched off, the correction
// sources and the calibration label after it.
void IsolationOff();

}  // namespace quib
