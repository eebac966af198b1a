// instrument/QL2DWThread.cpp
#include "instrument/QL2DWThread.h"

#include "core/DebugLog.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>

namespace quib {

T_QL2DW::T_QL2DW(TPointSink onPoint, std::function<void()> onDone)
    : OnPoint(std::move(onPoint)),
      OnDone(std::move(onDone)),
      Frequencies(Sweep.Frequencies),
      PhaseTable(Sweep.QF6TPhaseTable),
      NumPoints(std::min<int32_t>(Sweep.NumPoints, int32_t(Sweep.Frequencies.size()))),
      PhaseSteps(std::clamp<int32_t>(std::min<int32_t>(Sweep.QF6TPhaseSteps, int32_t(Sweep.QF6TPhaseTable.size())), 1, 32)),
      Average(std::max<int32_t>(Instrument.QF6TAverage, 1)) {
    Thread = std::thread([this] { Execute(); });
}

T_QL2DW::~T_QL2DW() {
    Terminate();
    if (Thread.joinable()) Thread.join();
}

void T_QL2DW::Send(uint8_t phaseByte, TQF6TPacketKind kind, double f, bool running) {
    ++Outstanding;
    BuildQF6TMeasurementPacket(Packet, kind, phaseByte, f, running);
    SendQF6TPacket(Packet.data(), int32_t(Packet.size()));
}

bool T_QL2DW::Answer(int32_t& v1, int32_t& v2) {
    --Outstanding;
    const int64_t start = ReadPerfCounter();
    const double frequency = double(std::max<int64_t>(Core.PerfFrequency, 1));
    for (;;) {
        if (!ReadQF6TAnswer(AnswerBuffer)) return false;
        if (AnswerBuffer[1] & (QF6TStatusError | QF6TStatusReady)) break;
        if (double(ReadPerfCounter() - start) * 1000 / frequency > AnswerTimeoutMs) return false;
        std::this_thread::yield();
    }
    if (AnswerBuffer[1] & QF6TStatusError) return false;
    v1 = QF6TWordReading(QF6TAnswerWord(AnswerBuffer, 1));
    v2 = QF6TWordReading(QF6TAnswerWord(AnswerBuffer, 2));
    return true;
}

void T_QL2DW::Execute() {
    if (NumPoints < 1 || PhaseSteps < 1) {
        Done.store(true);
        if (!TerminateRequested.load() && OnDone) OnDone();
        return;
    }
    std::vector<double> sums1(size_t(PhaseSteps), 0.0), sums2(size_t(PhaseSteps), 0.0);
    int32_t readAverage = -1, sendAverage = 0;
    int32_t readStep = 0, sendStep = 0;
    int32_t readPoint = 0, sendPoint = 0;
    bool readingDone = false, sendingDone = false;
    const auto take = [&](int32_t step) {
        int32_t v1 = 0, v2 = 0;
        const bool ok = Answer(v1, v2);
        LastReadOk.store(ok);
        if (!ok) return;
        sums1[size_t(step)] += v1;
        sums2[size_t(step)] += v2;
    };

    Send(PhaseTable[0], TQF6TPacketKind::NewPoint, Frequencies[0], true);
    do {
        if (!sendingDone) {
            if (sendAverage < Average - 1) {
                ++sendAverage;
                Send(PhaseTable[size_t(sendStep)], TQF6TPacketKind::Repeat, Frequencies[size_t(sendPoint)], true);
            } else {
                sendAverage = 0;
                if (sendStep < PhaseSteps - 1) {
                    ++sendStep;
                    Send(PhaseTable[size_t(sendStep)], TQF6TPacketKind::NextPhaseStep, Frequencies[size_t(sendPoint)],
                         true);
                } else {
                    sendStep = 0;
                    if (sendPoint < NumPoints - 1) {
                        ++sendPoint;
                        Send(PhaseTable[0], TQF6TPacketKind::NewPoint, Frequencies[size_t(sendPoint)], true);
                    } else {
                        sendingDone = true;
                    }
                }
            }
        }
        if (!readingDone) {
            if (readAverage < Average - 1) {
                ++readAverage;
                take(readStep);
            } else {
                readAverage = 0;
                if (readStep < PhaseSteps - 1) {
                    ++readStep;
                    take(readStep);
                } else {
                    if (OnPoint) OnPoint(readPoint, sums1, sums2);
                    std::fill(sums1.begin(), sums1.end(), 0.0);
                    std::fill(sums2.begin(), sums2.end(), 0.0);
                    readStep = 0;
                    if (readPoint < NumPoints - 1) {
                        ++readPoint;
                        take(0);
                    } else {
                        readingDone = true;
                    }
                }
            }
        }
    } while (!readingDone && LastReadOk.load() && !TerminateRequested.load());

    if (LastReadOk.load() && TerminateRequested.load()) {
        int32_t v1 = 0, v2 = 0;
        while (Outstanding > 0) Answer(v1, v2);
    }
    Send(0, TQF6TPacketKind::End, Frequencies[0], false);
    Done.store(true);
    if (!TerminateRequested.load() && OnDone) OnDone();
}

}  // namespace quib
