// measure/QF6TSweep.cpp
#include "measure/QF6TSweep.h"

#include "core/DebugLog.h"
#include "core/PerfTicks.h"
#include "instrument/QF6TPort.h"
#include "instrument/QL2DWThread.h"
#include "measure/AudioAnalysis.h"
#include "measure/CaptureTiming.h"
#include "measure/PointStorage.h"
#include "measure/QF6TSweepSettings.h"
#include "measure/SweepView.h"
#include "platform/MultimediaTimer.h"
#include "platform/ParallelPort.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <memory>

namespace quib {

namespace {

std::atomic<uint32_t> SweepSerial{0};
std::unique_ptr<TQF6TTimerSweep> TimerSweep;
std::unique_ptr<T_QL2DW> USBSweep;

// The 24-bit words of the fast modes.
constexpr uint8_t FastModeBits = 24;
constexpr uint8_t NormalModeBits = 31;

void PostPoint(int32_t i, const TComplex& z1, const TComplex& z2) {
    PostMessage(App.MainWindowHandle, WM_QF6T_POINT, i, 0,
                MakeMessageBlock(TQF6TPoint{i, z1, z2, CurrentQF6TSweep()}));
}

}  // namespace

uint32_t CurrentQF6TSweep() { return SweepSerial.load(); }
uint32_t NextQF6TSweep() { return ++SweepSerial; }

void WMQF6TPoint(const TMessage& message) {
    const TQF6TPoint* point = message.BlockValue<TQF6TPoint>();
    if (!point || point->Sweep != CurrentQF6TSweep()) return;
    StoreQF6TPoint(point->Point, point->Z1, point->Z2);
}

void StoreQF6TPoint(int32_t i, const TComplex& z1, const TComplex& z2) {
    const int32_t thru = Instrument.QF6TThruDetector[Sweep.MeasDirection == 0 ? 0 : 1];
    switch (Instrument.QF6TDetectorMask) {
        case 1:
            if (thru == 1) StoreTransmissionPoint(ReadingOfPass(i, z1));
            else StoreReflectionPoint(ReadingOfPass(i, z1));
            break;
        case 2:
            if (thru == 1) StoreReflectionPoint(ReadingOfPass(i, z2));
            else StoreTransmissionPoint(ReadingOfPass(i, z2));
            break;
        case 3: {
            const TComplex& reflection = thru == 1 ? z2 : z1;
            const TComplex& transmission = thru == 1 ? z1 : z2;
            if (Instrument.QF6TSweepReflection) StoreReflectionPoint(ReadingOfPass(i, reflection));
            if (Instrument.QF6TSweepTransmission) StoreTransmissionPoint(ReadingOfPass(i, transmission));
            break;
        }
        default: break;
    }
    Sweep.SweepPoint = std::max(Sweep.SweepPoint, i + 1);
    Instrument.QF6TRedrawRequested = true;
}

TComplex QF6TReadingOfSums(const std::vector<double>& sums, int32_t steps, double scale) {
    TComplex z{};
    if (steps == 2 && sums.size() >= 2)
        z = {sums[0], sums[1]};
    else
        ComputeGoertzelBin(steps, sums, Instrument.QF6THarmonic, z);
    return {z.Re * scale, z.Im * scale};
}

// ---- The timer sweep ---------------------------------------------------------------------------

double TQF6TTimerSweep::F(int32_t n) const {
    if (NumPoints < 1) return 0;
    return Frequencies[size_t(std::max(n, 0) % NumPoints)];
}

uint8_t TQF6TTimerSweep::PT(int32_t k) const { return k >= 0 && size_t(k) < Table.size() ? Table[size_t(k)] : 0; }

void TQF6TTimerSweep::Read(int32_t k, double f, bool limit, int32_t& v1, int32_t& v2) {
    ReadLPTDetectors(PT(k), 0, limit, f, v1, v2);
}

void TQF6TTimerSweep::Store(const TComplex& z1, const TComplex& z2) {
    if (OnPoint) OnPoint(PointsIssued, z1, z2);
}

void TQF6TTimerSweep::Start() {
    Frequencies = Sweep.Frequencies;
    NumPoints = std::min<int32_t>(Sweep.NumPoints, int32_t(Frequencies.size()));
    Table = Sweep.QF6TPhaseTable;
    Mode = Sweep.QF6TAcqMode;
    PointsIssued = 0;
    QF6TPhaseIndex = 0;
    QF6TAverageIndex = 0;
    NextTickTime = 0;
    QF6TReleasePending = false;
    std::fill(QF6TSums1.begin(), QF6TSums1.end(), 0.0);
    std::fill(QF6TSums2.begin(), QF6TSums2.end(), 0.0);
    if (NumPoints < 1 || Table.empty()) return;

    SetLPTDDS(PT(0), 0, F(0), F(0));
    ResetLPTADCs();
    QF6TSweepRunning.store(true);
    int32_t v1 = 0, v2 = 0;
    switch (Mode) {
        case 0:
            Instrument.QF6TADCBits = FastModeBits;
            Read(1, F(0), true, v1, v2);
            NextTickTime = ReadPerfCounter() + MsToTicks(1);
            break;
        case 1:
            Instrument.QF6TADCBits = FastModeBits;
            Read(2, F(0), true, v1, v2);
            NextTickTime = ReadPerfCounter() + MsToTicks(1);
            break;
        case 3:
            Instrument.QF6TADCBits = FastModeBits;
            Read(1, F(0), false, v1, v2);
            QF6TReleasePending = true;
            NextTickTime = ReadPerfCounter() + MsToTicks(10);
            break;
        default:
            ReadLPTADCBits(Instrument.QF6TDetectorMask, Instrument.QF6TADCBits, v1, v2);
            QF6TReleasePending = true;
            SleepMs(10);
            NextTickTime = ReadPerfCounter() + MsToTicks(Instrument.QF6TDUTSettling);
            Instrument.QF6TADCBits = NormalModeBits;
            break;
    }
}

void TQF6TTimerSweep::Tick() {
    if (!QF6TSweepRunning.load()) return;
    TickNow = ReadPerfCounter();
    if (TickNow < NextTickTime) return;
    if (Mode != 2) NextTickTime = TickNow + MsToTicks(0.95);
    switch (Mode) {
        case 0: QF6TUltrafastStep(); break;
        case 1: QF6TFastStep(); break;
        case 3: QF6TAltFastStep(); break;
        default: QF6TNormalStep(); break;
    }
}

void TQF6TTimerSweep::EndIfLast(bool release) {
    if (PointsIssued < NumPoints) return;
    QF6TSweepRunning.store(false);
    if (release) ReleaseLPTADCs();
    SetLPTDDS(PhaseToLPTDDSBits(0), 0, F(0), F(0));
    if (OnDone) OnDone();
}

void TQF6TTimerSweep::QF6TUltrafastStep() {
    int32_t v1 = 0, v2 = 0;
    const int32_t i = PointsIssued;
    Read(0, F(i + 1), true, v1, v2);
    TComplex z1{2.0 * v1, 0}, z2{2.0 * v2, 0};
    Read(1, F(i + 1), true, v1, v2);
    z1.Im = 2.0 * v1;
    z2.Im = 2.0 * v2;
    Store(z1, z2);
    PointsIssued = i + 1;
    EndIfLast(false);
}

void TQF6TTimerSweep::QF6TFastStep() {
    int32_t a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    const int32_t i = PointsIssued;
    if (QF6TPhaseIndex == 0) {
        Read(1, F(i), true, a1, a2);
        Read(3, F(i), true, b1, b2);
        FastReal1 = double(a1) - b1;
        FastReal2 = double(a2) - b2;
        QF6TPhaseIndex = 1;
        return;
    }
    Read(0, F(i + 1), true, a1, a2);
    Read(2, F(i + 1), true, b1, b2);
    QF6TPhaseIndex = 0;
    Store({FastReal1, double(a1) - b1}, {FastReal2, double(a2) - b2});
    PointsIssued = i + 1;
    EndIfLast(false);
}

void TQF6TTimerSweep::QF6TAltFastStep() {
    if (QF6TReleasePending) {
        // The conversion starts once the DUT has settled for one tick.
        ReleaseLPTADCs();
        QF6TReleasePending = false;
        return;
    }
    int32_t v1 = 0, v2 = 0;
    const int32_t i = PointsIssued;
    Read(0, F(i + 1), true, v1, v2);
    TComplex z1{2.0 * v1, 0}, z2{2.0 * v2, 0};
    // The converters stay selected: no conversion starts before the next tick's release.
    Read(1, F(i + 1), false, v1, v2);
    z1.Im = 2.0 * v1;
    z2.Im = 2.0 * v2;
    QF6TReleasePending = true;
    Store(z1, z2);
    PointsIssued = i + 1;
    EndIfLast(true);
}

void TQF6TTimerSweep::QF6TNormalStep() {
    const int32_t steps = std::clamp<int32_t>(int32_t(Table.size()), 1, 32);
    const int32_t average = std::max<int32_t>(Instrument.QF6TAverage, 1);
    const double conv = QF6TConversionMs(Instrument.QF6TADCRate);
    int32_t& p = QF6TPhaseIndex;
    int32_t& a = QF6TAverageIndex;
    int32_t v1 = 0, v2 = 0;
    if (a == 0 && p == 0 && QF6TReleasePending) {
        std::fill(QF6TSums1.begin(), QF6TSums1.end(), 0.0);
        std::fill(QF6TSums2.begin(), QF6TSums2.end(), 0.0);
    }
    if (QF6TReleasePending) {
        ReleaseLPTADCs();
        QF6TReleasePending = false;
        NextTickTime = TickNow + MsToTicks(conv - 0.15);
        return;
    }
    if (a < average - 1) {
        // The converters are deselected at the end: the next conversion starts at once.
        ReadLPTADCBitsAndEnd(Instrument.QF6TDetectorMask, Instrument.QF6TADCBits, v1, v2);
        QF6TReleasePending = false;
        QF6TSums1[size_t(p)] += v1;
        QF6TSums2[size_t(p)] += v2;
        ++a;
        NextTickTime = TickNow + MsToTicks(conv - 0.15);
        return;
    }
    const int32_t i = PointsIssued;
    if (p < steps - 1) {
        // The next phase step takes effect at once and settles before its conversion.
        Read(p + 1, F(i), false, v1, v2);
        PulseLPTFrequencyUpdate();
        QF6TSums1[size_t(p)] += v1;
        QF6TSums2[size_t(p)] += v2;
        a = 0;
        ++p;
        QF6TReleasePending = true;
        NextTickTime = TickNow + MsToTicks(Instrument.QF6TDUTSettling);
        return;
    }
    Read(0, F(i + 1), false, v1, v2);
    PulseLPTFrequencyUpdate();
    QF6TSums1[size_t(p)] += v1;
    QF6TSums2[size_t(p)] += v2;
    const double scale = 2.0 / (average * 128.0);
    const std::vector<double> sums1(QF6TSums1.begin(), QF6TSums1.begin() + steps);
    const std::vector<double> sums2(QF6TSums2.begin(), QF6TSums2.begin() + steps);
    Store(QF6TReadingOfSums(sums1, steps, scale), QF6TReadingOfSums(sums2, steps, scale));
    a = 0;
    p = 0;
    if (i < NumPoints - 1) {
        PointsIssued = i + 1;
        QF6TReleasePending = true;
        NextTickTime = TickNow + MsToTicks(Instrument.QF6TDUTSettling);
        return;
    }
    QF6TSweepRunning.store(false);
    ReleaseLPTADCs();
    if (OnDone) OnDone();
}

bool StartQF6TSweep() {
    StopQF6TTimerSweep();
    Sweep.SweepPoint = 0;
    if (TSweepView* view = SweepView()) view->ShowStatus("");
    EnableDirectPortAccess(static_cast<uint16_t>(Instrument.QF6TLPTAdress));
    NextQF6TSweep();
    TimerSweep = std::make_unique<TQF6TTimerSweep>();
    TimerSweep->OnPoint = PostPoint;
    TimerSweep->OnDone = [] { PostMessage(App.MainWindowHandle, WM_SWEEP_DONE, 0, 0); };
    TimerSweep->Start();
    TQF6TTimerSweep* sweep = TimerSweep.get();
    Sweep.SweepTimerId = TimeSetEvent(1, [sweep] { sweep->Tick(); });
    return Sweep.SweepTimerId != -1;
}

TQF6TTimerSweep* QF6TTimerSweep() { return TimerSweep.get(); }

void StopQF6TTimerSweep() {
    if (Sweep.SweepTimerId != -1) TimeKillEvent(Sweep.SweepTimerId);
    Sweep.SweepTimerId = -1;
    if (TimerSweep) TimerSweep->Stop();
}

// ---- The USB interface's sweep --------------------------------------------------------------------

bool StartQF6TUSBSweep() {
    StopQF6TUSBSweep();
    Sweep.SweepPoint = 0;
    NextQF6TSweep();
    const int32_t steps =
        std::clamp<int32_t>(std::min<int32_t>(Sweep.QF6TPhaseSteps, int32_t(Sweep.QF6TPhaseTable.size())), 1, 32);
    const double scale = 1.0 / (std::max<int32_t>(Instrument.QF6TAverage, 1) * 128.0);
    USBSweep = std::make_unique<T_QL2DW>(
        [steps, scale](int32_t i, const std::vector<double>& sums1, const std::vector<double>& sums2) {
            PostPoint(i, QF6TReadingOfSums(sums1, steps, scale), QF6TReadingOfSums(sums2, steps, scale));
        },
        [] { PostMessage(App.MainWindowHandle, WM_SWEEP_DONE, 0, 0); });
    return true;
}

void StopQF6TUSBSweep() { USBSweep.reset(); }

bool QF6TUSBSweepFailed() { return USBSweep && USBSweep->ReadFailed(); }

}  // namespace quib
