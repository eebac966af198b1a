// app/FormSetUpSystemTiming.cpp
// The audio-delay measurement of the parallel-port interface in its timing mode 0 (tab
// "Calibrate System Timing"): a timer thread switches the test tone on and off 51 times at
// known moments, the dialog records the audio and finds the delay between the switching and the
// audio by cross-correlation. Each "Recalibrate" measures twice and keeps the second result,
// since the first recording after a pause often starts with a driver that is still settling.
#include "app/FormSetUp.h"

#include "app/SetupRules.h"
#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/FrequencyPlan.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "instrument/CaptureStart.h"
#include "instrument/CaptureThread.h"
#include "platform/MultimediaTimer.h"
#include "platform/ParallelPort.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QGroupBox>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

// The LO this far above the tone-on frequency mixes the tone far out of the audio band.
constexpr double ToneOffShiftHz = 160000;
// A recording that has not covered the switching after this many buffers is correlated as it
// is (the result then reports no correlation).
constexpr int32_t MaxDelayCalBuffers = 64;
constexpr size_t SwitchingStamps = 52;  // [0] the capture start, [1] .. [51] the steps

}  // namespace

void TFormSetUp::CreateCalTab() {
    PaintBoxKorr = new TLineChart(TabCal);
    PaintBoxKorr->XMin = 0, PaintBoxKorr->XMax = DelayCalMaxLag, PaintBoxKorr->YMin = 0, PaintBoxKorr->YMax = 1000;
    PaintBoxData = new TLineChart(TabCal);
    PaintBoxData->XMin = 0, PaintBoxData->XMax = 2000, PaintBoxData->YMin = 0, PaintBoxData->YMax = 256;
    PaintBoxData->CentreLine = true;
    ButtonCal = new QPushButton("Recalibrate", TabCal);
    connect(ButtonCal, &QPushButton::clicked, this, [this] { ButtonCalClick(); });
    CalTimestamps.assign(1001, 0);
}

void TFormSetUp::LayoutCalTab() {
    const int w = TabCal->width(), h = TabCal->height();
    PaintBoxKorr->setGeometry(0, 0, w, h / 2);
    PaintBoxData->setGeometry(0, h / 2, w, h - h / 2);
    const QSize button = ButtonCal->sizeHint();
    ButtonCal->setGeometry(w - button.width() - 3, h - button.height() - 3, button.width(), button.height());
    ButtonCal->raise();
}

void TFormSetUp::TabCalShow() {
    FormResize();
    TimeWindowStart = 0;
    TimeWindowEnd = App.NominalSampleRate > 0 ? 4800.0 / App.NominalSampleRate : 0;
    EnableMainWindow(false);
    PaintBoxKorrPaint();
    PaintBoxDataPaint();
}

void TFormSetUp::StopSweepTimer() {
    if (Sweep.SweepTimerId != -1) TimeKillEvent(Sweep.SweepTimerId);
    Sweep.SweepTimerId = -1;
    TimerIdForTick.store(-1);
}

void TFormSetUp::ButtonCalClick() {
    R0Click();
    if (!EnableDirectPortAccess(uint16_t(Core.LPTAddress))) {
        ShowStatus("Error: LPT Driver problem!");
        return;
    }
    App.CaptureBufferSamples = App.BufferSamples / 8 * 8;
    SetS11S21Switch();
    DelayCalPass = DelayCalPass == 0 ? 123 : 0;
    Core.ControlByte = Core.ControlByteRest = uint8_t(App.RFLevel);
    CorrelationCurve.assign(DelayCalMaxLag + 1, 0);
    DelayDataReady = false;
    const TDelayCalPlan plan = PlanDelayCalibration(App.NominalSampleRate, Core.DDS2Freq);
    ToneOnLO = plan.ToneOnLOHz;
    DelayStepCount = 51;
    DelayStepCounter.store(-20);
    App.CaptureBufferSamples = plan.CaptureBufferSamples;
    if (CalTimestamps.size() < SwitchingStamps) CalTimestamps.assign(1001, 0);
    std::fill_n(CalTimestamps.begin(), SwitchingStamps, 0);
    GroupBoxAudio->setEnabled(false);
    GroupBoxBufs->setEnabled(false);
    Core.DDS1Freq = ToneOnLO;
    SetDDSFrequencies();

    DelayCapture.clear();
    DelayCalBuffers = 0;
    // Buffers may arrive while the start is awaited (it runs the message loop).
    CaptureRunning = true;
    StartCaptureThread(CaptureThreadMain, Instrument.MainDeviceID, App.Resolution, WindowHandle,
                       WM_SETUP_DELAY_BLOCK, nullptr, 0, "Main");
    int64_t start = 0, unused = 0;
    if (!WaitCaptureStart(CaptureThreadMain.get(), nullptr, start, unused)) {
        AbandonDelayCalibration("ERROR: Sound Device does not support chosen settings!");
        return;
    }
    CalTimestamps[0] = start;
    ShowStatus("Logging audio data!");
    const int32_t id = TimeSetEvent(uint32_t(plan.StepPeriodMs), [this] { DelayStepTick(); });
    TimerIdForTick.store(id);
    Sweep.SweepTimerId = id;
    if (id == -1) AbandonDelayCalibration("Error: LPT Driver problem!");
}

void TFormSetUp::AbandonDelayCalibration(const std::string& status) {
    CaptureRunning = false;
    ShutdownCapture(1);
    DelayCalPass = 0;
    GroupBoxAudio->setEnabled(true);
    GroupBoxBufs->setEnabled(true);
    ShowStatus(status);
}

void TFormSetUp::DelayStepTick() {
    const int32_t counter = DelayStepCounter.load(std::memory_order_relaxed) + 1;
    if (counter > 0 && counter <= DelayStepCount) {
        // Odd steps switch the tone off, even ones on again: it is on in [0, 1], [2, 3], ...
        Core.DDS1Freq = counter % 2 == 1 ? ToneOnLO + ToneOffShiftHz : ToneOnLO;
        SetDDSFrequencies();
        CalTimestamps[size_t(counter)] = Core.LastDDSUpdate;
    } else if (counter > DelayStepCount) {
        // The GUI thread clears Sweep.SweepTimerId when it sees the counter past the last step.
        TimeKillEvent(TimerIdForTick.load());
    }
    DelayStepCounter.store(counter, std::memory_order_release);
}

void TFormSetUp::WMDelayCalBlock(TMessage& message) {
    const TCapBuffer* block = message.BlockValue<TCapBuffer>();
    if (!block || !CaptureRunning) return;
    // A buffer still on its way from the first pass's recording belongs to nothing now.
    const auto* captured = dynamic_cast<const TCapturedBuffer*>(message.Block.get());
    if (captured && CaptureThreadMain && captured->Recording != CaptureThreadMain->Recording()) return;
    DelayCapture.insert(DelayCapture.end(), block->begin(), block->end());
    ++DelayCalBuffers;
    // The recording starts when its first buffer is complete, so the switching falls into the
    // later buffers: keep recording until it covers the last step and every lag after it.
    bool covered = false;
    const bool stepsDone = DelayStepCounter.load(std::memory_order_acquire) > DelayStepCount;
    if (stepsDone) {
        const std::vector<int64_t> positions = StepTicksToPositions(
            std::span<const int64_t>(CalTimestamps.data(), SwitchingStamps), App.SampleRate, Core.PerfFrequency);
        const int64_t frames = int64_t(DelayCapture.size()) / std::max(GetMainFrameBytes(), 1);
        covered = frames > positions[SwitchingStamps - 1] + DelayCalMaxLag;
    }
    if (!covered && DelayCalBuffers < MaxDelayCalBuffers) return;
    CaptureRunning = false;
    ShutdownCapture(1);
    StopSweepTimer();  // after the last step it has ended itself; otherwise it stops here
    ComputeDelayCorrelation();
    PostMessage(WindowHandle, WM_SETUP_DELAY_RESULT, 0, 0);
}

void TFormSetUp::ComputeDelayCorrelation() {
    const int32_t frameBytes = std::max(GetMainFrameBytes(), 1);
    const int32_t frames = int32_t(DelayCapture.size() / size_t(frameBytes));
    DelayReference.resize(size_t(frames));
    for (int32_t i = 0; i < frames; ++i)
        DelayReference[size_t(i)] = GetChannelSample(DelayCapture, i, Sweep.LeftChannel, App.Resolution);
    const std::vector<int64_t> positions = StepTicksToPositions(
        std::span<const int64_t>(CalTimestamps.data(), SwitchingStamps), App.SampleRate, Core.PerfFrequency);
    std::copy(positions.begin(), positions.end(), CalTimestamps.begin());
    const TDelayCorrelation found = CorrelateDelay(DelayReference, positions, App.Resolution);
    CorrelationCurve = found.Curve;
    CorrelationMax = found.Max;
    Sweep.AudioDelay = found.Delay;
    // The data plot shows 4800 samples from the warm-up before the first step on.
    if (App.SampleRate > 0 && App.NominalSampleRate > 0) {
        const double warmUp = 20.0 * PlanDelayCalibration(App.NominalSampleRate, 0).StepPeriodMs / 1000;
        TimeWindowStart = std::max(0.0, double(positions[1]) / App.SampleRate - warmUp);
        TimeWindowEnd = TimeWindowStart + 4800.0 / App.NominalSampleRate;
    }
    if (Sweep.Debug) WriteDelayDebugFiles(DelayReference);
    DelayDataReady = true;
}

void TFormSetUp::WriteDelayDebugFiles(const std::vector<int32_t>& reference) const {
    // The files are a help for the curious: a failed write is not worth a message.
    const double rate = App.SampleRate > 0 ? App.SampleRate : 1;
    std::string korr;
    for (size_t lag = 0; lag < CorrelationCurve.size(); ++lag)
        korr += IntToStr(int64_t(lag)) + " " + FloatToStr(double(lag) / rate) + " " +
                IntToStr(CorrelationCurve[lag]) + "\r\n";
    WriteFileAtomically(ProgramFolder() + "korr.dat", korr);
    std::string out;
    const int32_t frames = int32_t(reference.size());
    for (int32_t i = 0; i < frames; ++i) {
        int32_t left = 0, right = 0;
        GetStereoSample(DelayCapture, i, left, App.Resolution, right);
        out += FloatToStr(i / rate) + " " + IntToStr(left) + " " + IntToStr(right) + "\r\n";
    }
    WriteFileAtomically(ProgramFolder() + "out.dat", out);
    std::string timef = "0 1\r\n";
    for (size_t i = 1; i < SwitchingStamps; ++i) {
        const int before = i % 2 == 1 ? 1 : 0;
        timef += IntToStr(CalTimestamps[i]) + " " + IntToStr(before) + "\r\n";
        timef += IntToStr(CalTimestamps[i]) + " " + IntToStr(1 - before) + "\r\n";
    }
    WriteFileAtomically(ProgramFolder() + "timef.dat", timef);
}

void TFormSetUp::WMDelayCalResult(TMessage&) {
    if (DelayCalPass == 123) {
        ButtonCalClick();
        return;
    }
    ReapplyBufferSize();
    GroupBoxAudio->setEnabled(true);
    GroupBoxBufs->setEnabled(true);
    ShowStatus("Calibration successful!");
    const std::vector<int32_t> shown = CorrelationDisplayCurve(CorrelationCurve, CorrelationMax);
    if (shown.empty()) {
        ShowStatus("Error: Correlation could not be found! Instrument off?");
        return;
    }
    CorrelationCurve = shown;
    DelayReduced = ReduceToBytes(DelayReference, App.Resolution);
    DelayCapture.clear();
    Sweep.DeadZone = DeadZoneOf(DelayReduced);
    PaintBoxKorrPaint();
    PaintBoxDataPaint();
}

void TFormSetUp::PaintBoxKorrPaint() {
    TLineChart& chart = *PaintBoxKorr;
    chart.Clear();
    // Until a result is plotted the curve holds raw sums, which the plot has no scale for.
    if (DelayDataReady && CorrelationMax / DelayCalMinPeak > 0) {
        TLineChart::TCurve curve;
        curve.Color = Qt::blue;
        for (size_t i = 0; i < CorrelationCurve.size(); ++i) {
            const int32_t v = CorrelationCurve[i];
            curve.Points.emplace_back(double(i), v < 0 ? std::nan("") : double(v));
        }
        chart.Curves.push_back(std::move(curve));
    }
    chart.Segments.push_back({{double(Sweep.AudioDelay), 0}, {double(Sweep.AudioDelay), 1000}, Qt::red});
    chart.Captions.push_back({" Crosscorrelation-Function ", 0, 1, Qt::AlignLeft | Qt::AlignBottom, Qt::black});
    chart.Captions.push_back({" Audio Delay = " + IntToStr(Sweep.AudioDelay) + " Samples ", 0.5, 1,
                              Qt::AlignHCenter | Qt::AlignBottom, Qt::red});
    chart.update();
}

void TFormSetUp::PaintBoxDataPaint() {
    TLineChart& chart = *PaintBoxData;
    chart.Clear();
    const double span = TimeWindowEnd - TimeWindowStart;
    const double rate = App.SampleRate;
    const auto x = [&](double seconds) { return span > 0 ? (seconds - TimeWindowStart) / span * 2000 : 0; };
    if (rate > 0 && span > 0) {
        TLineChart::TCurve curve;
        curve.Color = Qt::blue;
        for (size_t i = 0; i < DelayReduced.size(); ++i) {
            const double at = x(double(i) / rate);
            if (at < 0 || at > 2000) continue;
            curve.Points.emplace_back(at, double(uint8_t(DelayReduced[i])));
        }
        chart.Curves.push_back(std::move(curve));
        if (DelayDataReady)
            for (size_t i = 1; i < SwitchingStamps && i < CalTimestamps.size(); ++i) {
                const double step = (double(CalTimestamps[i]) + Sweep.AudioDelay) / rate;
                const auto line = [&](double seconds, QColor color) {
                    const double at = x(seconds);
                    if (at >= 0 && at <= 2000) chart.Segments.push_back({{at, 0}, {at, 256}, color});
                };
                line(step, Qt::red);
                line(step + Sweep.Presamples / rate, Qt::yellow);
                line(step - Sweep.Postsamples / rate, Qt::yellow);
            }
        const double deadZone = std::min(x(TimeWindowStart + Sweep.DeadZone / rate), 2000.0);
        chart.Segments.push_back({{0, 8}, {deadZone, 8}, Qt::magenta});
        chart.Segments.push_back({{0, 248}, {deadZone, 248}, Qt::magenta});
    }
    chart.Captions.push_back(
        {Format("%7.2f ms", {TimeWindowStart * 1000}), 0, 0.5, Qt::AlignLeft | Qt::AlignBottom, Qt::black});
    chart.Captions.push_back(
        {Format("%7.2f ms", {TimeWindowEnd * 1000}), 1, 0.5, Qt::AlignRight | Qt::AlignBottom, Qt::black});
    chart.Captions.push_back({" Audio Signal Timing ", 0, 1, Qt::AlignLeft | Qt::AlignBottom, Qt::black});
    chart.Captions.push_back({" Dead Zone < " + IntToStr(Sweep.DeadZone) + " ", 1.0 / 3, 0,
                              Qt::AlignLeft | Qt::AlignTop, Qt::magenta});
    chart.update();
}

}  // namespace quib
