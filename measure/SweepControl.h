#pragma once
#include "platform/Messages.h"

#include <cstdint>
#include <string>

namespace quib {

// Sweep control: the logic behind the main window's two sweep buttons, the choice of the
// S-parameters a sweep acquires and of its passes, the test-set and detector switches, the
// start of the instrument's hardware and the stop rules. The main window's handlers of the
// same names call these; remote control, tools and the sweep-done handler start and stop
// sweeps by setting the button's state (TSweepView) and calling the handler. GUI thread only.
// Mask bits: 1 S11, 2 S21, 4 S22, 8 S12.

// Handler of "Single Sweep": the button down starts a sweep series, up stops it.
void SpeedButtonSweepClick();
// Handler of "Continuous": down runs sweeps one after the other until it is released (the
// running sweep then finishes).
void SpeedButtonContClick();
// The calibration window's stop: a sweep that cannot be interrupted is stopped when it ends.
void StopSweep();
// Starts the hardware for the next sweep or pass, after its preparation.
void InitSweep();

// The state part of the running and the idle look; the view shows the look (TSweepView).
void MarkSweepRunning();
void MarkSweepStopped();

// A sweep of the two-port sequence (RequesterTwoPortSequence) ended before its last pass (stopped,
// refused, failed): the sequence ends with it, so that it gives the main window and the
// calibration option back.
void InterruptSequence();

// A sweep that ended without its data (stopped, or it could not start or go on): the remote
// client learns it on its command connection and the data stream, a script goes on with
// status 1. Every such end calls it once, so nobody waits for a sweep that is over.
void NotifySweepAbandoned();
// A sweep that cannot start or go on: the analysis and the capture end, the idle look, the
// two-port sequence ends, the text in the status bar, and NotifySweepAbandoned.
void AbandonSweep(const std::string& status);
// A calibration standard's sweep (IsCalibrationRequester) that ends without its data: the
// calibrator's sequence that waits for that sweep's end ends now, or it would wait for ever or
// take a later standard's sweep for its next step; the calibration window shows the standards it
// has. Nothing for any other sweep.
void EndWaitingCalibrationSequence();
// AbandonSweep for a sweep the instrument itself does not run: not found, lost, or refusing the
// start or the data of the pass. A calibrator's sequence waiting for it ends as well.
void AbandonInstrumentSweep(const std::string& status);

// The instrument that was opened is gone: for the USB analyzer a failed request closed it
// already, or a stop request or a scan of the bus finds it gone now. False when none was opened,
// and for the instruments that have no such test.
bool InstrumentLost();

// The direction commands "&Forward (S11,S21)" and "&Reverse (S22,S12)" of the main window, or
// without one the direction alone.
void SelectForward();
void SelectReverse();

// The sweep button's state, through the view when one is registered.
bool SweepButtonIsDown();
void SetSweepButton(bool down);
bool ContButtonIsDown();
void SetContButton(bool down);

// The selected instrument's sweep runs to its end once started (the USB analyzer's with a timer
// prescaler below 125): a stop then waits for that end.
bool UninterruptibleSweep();

// Empty when the selected instrument is reachable, else the text that says why not.
void GetDeviceOfflineText(std::string& text);
// False (after MarkSweepStopped and the text in the status bar) when it is not reachable.
bool CheckDeviceOnline();

// The S-parameters the next sweep must acquire.
int32_t SelectSweepSParameters();
// Instruments that switch direction themselves: the direction of the first pass, then the
// test set's settling time.
void PrepareSweepDirection();
// The detector switch for the coming pass and, under USB control, the test-set word; a series'
// first sweep re-opens the interface.
void PrepareSweepSwitches();
// TestSetSwitchWord for SweepMask, and its low byte to the instrument.
void SetTestSetSwitches();
// The two bytes of the test-set word for Mask, applied to Word as it is: the table of the
// switch operations with and without an auxiliary receiver. Mask 0 (or above 15) keeps Word.
uint16_t TestSetSwitchWordFor(int32_t mask, bool auxReceiver, uint16_t word);

// Between passes (the sweep-done handler): the bookkeeping of the pass just done (LParam 15:
// all four S-parameters delivered at once), the direction of the next pass (or of the series'
// start after the last one), and the detector switch of the next pass.
void AdvanceSweepGroup(intptr_t lParam);
void SwitchDirectionForNextGroup();
void SetDetectorSwitchForGroup();

// The QF6T family's stop: its sweep timer killed.
void StopQF6TSweep();
// WM_USER+1: the sweep timer of a timer-driven sweep is killed (not from its own callback).
void WMStopSweepTimer();

// The sweep engine's messages to the main window: the audio buffers, the sweep-done message and
// the timer kill. True when Message was one of them and has been handled.
constexpr uint32_t WM_STOP_SWEEP_TIMER = WM_USER + 1;
bool HandleSweepMessage(const TMessage& message);

}  // namespace quib
