// instrument/QL2DWThread.h
#pragma once
#include "instrument/QF6TUSB.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace quib {

// One sweep of the QF6T family on its USB interface, measured by a thread of its own: for every
// point and every LO phase step it asks for QF6TAverage conversions, one packet ahead of the
// answer it awaits, so that the interface converts the next reading while the last one is
// collected. Each finished point goes to OnPoint with the sums of both
// detectors' readings per phase step (the caller turns them into complex readings and stores
// them on the GUI thread); the end of a sweep that was not terminated to OnDone. An answer that
// does not come within 5000 ms, or carries the error bit, ends the sweep: the end packet and
// OnDone still follow, and ReadFailed says so.
//
// The sweep's settings (frequencies, points, phase table, averaging) are taken at creation; the
// packets read the QF6T settings, which nothing changes while a sweep runs.
class T_QL2DW {
public:
    using TPointSink =
        std::function<void(int32_t point, const std::vector<double>& sums1, const std::vector<double>& sums2)>;

    // Creates the thread and starts it (normal priority).
    T_QL2DW(TPointSink onPoint, std::function<void()> onDone);
    // Terminates the sweep and waits for the thread's end.
    ~T_QL2DW();
    T_QL2DW(const T_QL2DW&) = delete;
    T_QL2DW& operator=(const T_QL2DW&) = delete;

    // Asks the thread to end: it reads the answer it awaits, sends the end packet and posts
    // nothing.
    void Terminate() { TerminateRequested.store(true); }
    // The last answer wait failed (time-out or error bit).
    bool ReadFailed() const { return !LastReadOk.load(); }
    // The thread has ended.
    bool Finished() const { return Done.load(); }

    // Milliseconds an answer may take.
    static constexpr double AnswerTimeoutMs = 5000;

private:
    void Execute();
    void Send(uint8_t phaseByte, TQF6TPacketKind kind, double f, bool running);
    bool Answer(int32_t& v1, int32_t& v2);

    TPointSink OnPoint;
    std::function<void()> OnDone;
    std::vector<double> Frequencies;
    std::vector<uint8_t> PhaseTable;
    int32_t NumPoints = 0;
    int32_t PhaseSteps = 0;
    int32_t Average = 1;

    TQF6TAnswer AnswerBuffer{};
    TQF6TLongPacket Packet{};
    int32_t Outstanding = 0;
    std::atomic<bool> TerminateRequested{false};
    std::atomic<bool> LastReadOk{true};
    std::atomic<bool> Done{false};
    std::thread Thread;
};

}  // namespace quib
