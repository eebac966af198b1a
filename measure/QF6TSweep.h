// measure/QF6TSweep.h
#pragma once
#include "platform/Messages.h"
#include "state/FloatTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace quib {

// The QF6T family's sweeps: on the parallel port from a periodic 1 ms timer whose ticks drive the
// DDS and the detector converters themselves (instrument/QF6TPort.h), on the USB interface from
// its sweep thread (instrument/QL2DWThread.h). Both run outside the GUI thread and hand every
// finished point to the main window as a WM_QF6T_POINT message; the GUI thread stores it
// (StoreQF6TPoint), so that the point storage and the data spaces are written by that thread
// alone. The end of a sweep is the usual WM_SWEEP_DONE, posted after the last point.

// A finished point: its complex readings of detector 1 and 2, and the sweep it belongs to.
constexpr uint32_t WM_QF6T_POINT = WM_USER + 12;
struct TQF6TPoint {
    int32_t Point = 0;
    TComplex Z1, Z2;
    uint32_t Sweep = 0;
};
// Takes a WM_QF6T_POINT message: a point of the running sweep is stored, one of an older sweep is
// dropped.
void WMQF6TPoint(const TMessage& message);
// Stores point I: with one detector (QF6TDetectorMask 1 or 2) its reading is the transmission or
// the reflection by the thru detector of the direction (QF6TThruDetector); with both, each is
// stored as QF6TSweepReflection and QF6TSweepTransmission ask, reflection first. Then the
// progress (SweepPoint) and the redraw request follow.
void StoreQF6TPoint(int32_t i, const TComplex& z1, const TComplex& z2);

// The complex reading of one detector from its sums per phase step: in the basic mode (two
// steps, 0 and 90 degrees) (Sums[0], Sums[1]), otherwise the Goertzel bin of QF6THarmonic across
// the steps; times Scale.
TComplex QF6TReadingOfSums(const std::vector<double>& sums, int32_t steps, double scale);

// The sweep the points now belong to; a start moves it on.
uint32_t CurrentQF6TSweep();
uint32_t NextQF6TSweep();

// ---- The parallel-port sweep and its timer callbacks -------------------------------------------
// One sweep's state, run by the 1 ms ticks of its timer thread. Start prepares the hardware (the
// first DDS setting, the converters reset and the first read of the pipeline); each Tick does
// nothing before NextTickTime, then the step of the acquisition mode (QF6TAcqMode): ultrafast one
// point per tick, fast and alternative fast one point per two ticks, normal a release, averaging
// and phase-step reads with settling in between. Points go to OnPoint, the end to OnDone.
class TQF6TTimerSweep {
public:
    std::function<void(int32_t point, const TComplex& z1, const TComplex& z2)> OnPoint;
    std::function<void()> OnDone;

    void Start();
    // One timer tick; returns at once while the sweep does not run.
    void Tick();
    void Stop() { QF6TSweepRunning.store(false); }
    bool Running() const { return QF6TSweepRunning.load(); }

    // The mode's steps, each one due tick.
    void QF6TUltrafastStep();
    void QF6TFastStep();
    void QF6TNormalStep();
    void QF6TAltFastStep();

    std::atomic<bool> QF6TSweepRunning{false};
    int32_t PointsIssued = 0;     // the point being measured
    int32_t QF6TPhaseIndex = 0;   // normal mode: the phase step; fast mode: the half of the point
    int32_t QF6TAverageIndex = 0; // normal mode: readings of the current phase step
    bool QF6TReleasePending = false;
    int64_t TickNow = 0;
    int64_t NextTickTime = 0;
    std::vector<double> QF6TSums1 = std::vector<double>(32, 0.0);
    std::vector<double> QF6TSums2 = std::vector<double>(32, 0.0);

private:
    double F(int32_t n) const;
    uint8_t PT(int32_t k) const;
    void Read(int32_t k, double f, bool limit, int32_t& v1, int32_t& v2);
    void Store(const TComplex& z1, const TComplex& z2);
    // Ultrafast, fast, alternative fast: after point i the end of the sweep when it was the last.
    void EndIfLast(bool release);

    std::vector<double> Frequencies;
    std::vector<uint8_t> Table;
    int32_t NumPoints = 0;
    int32_t Mode = 2;
    double FastReal1 = 0, FastReal2 = 0;  // fast mode: the real parts from the point's first tick
};

// Starts the parallel-port sweep: the hardware prepared and the 1 ms timer armed
// (Sweep.SweepTimerId). False when no timer could be started.
bool StartQF6TSweep();
// The running parallel-port sweep, while there is one.
TQF6TTimerSweep* QF6TTimerSweep();
// Ends the parallel-port sweep: its timer and its state.
void StopQF6TTimerSweep();

// ---- The USB interface's sweep (its thread, instrument/QL2DWThread.h) ----------------------------
// Starts the thread of one sweep; its points arrive as WM_QF6T_POINT, its end as WM_SWEEP_DONE.
bool StartQF6TUSBSweep();
// Terminates the thread (when one runs) and waits for its end.
void StopQF6TUSBSweep();
// The sweep that ended failed to read an answer (a time-out or the interface's error bit).
bool QF6TUSBSweepFailed();

}  // namespace quib
