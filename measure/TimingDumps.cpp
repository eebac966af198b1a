// measure/TimingDumps.cpp
#include "measure/TimingDumps.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "measure/CaptureTiming.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace quib {

namespace {

void Record(std::string& text, std::initializer_list<double> values) {
    bool first = true;
    for (double v : values) {
        if (!first) text += ' ';
        text += FloatToStr(v);
        first = false;
    }
    text += "\r\n";
}

void WriteDump(bool aux) {
    const int32_t delay = aux ? Sweep.AuxAudioDelay : Sweep.AudioDelay;
    const double delayMs = SamplesToMs(delay);
    const std::vector<int64_t>& ticks = Instrument.PointStartTicks;
    const bool usb = App.ControlMode == ControlModeUSB;
    std::string text;
    if (usb) {
        // The sync pulse: the recording's time origin.
        const double t = delayMs / 1000;
        if (aux) {
            Record(text, {-3, 0, 1});
            Record(text, {-2, t, 1, 0});
            Record(text, {-1, t, 0, 0});
        } else {
            Record(text, {-3, 0, 1, 0});
            Record(text, {-2, t, 1, 0, 0});
            Record(text, {-1, t, 0, 0, 0});
        }
    } else if (App.ControlMode == ControlModeLPT1) {
        const double t = (TicksToMs(Sweep.LPTStartTicks) + delayMs) / 1000;
        Record(text, {-2, t, 1, 0});
        Record(text, {-1, t, 0, 0});
    }
    const TComplex* s11 = aux ? nullptr : DataSpaceBlock(1);
    const int64_t records = 2 * int64_t(ticks.size()) - 3;
    for (int64_t k = 0; k <= records; ++k) {
        const size_t j = size_t(k / 2);
        const double t = (TicksToMs(ticks[j]) + delayMs) / 1000;
        const double level = 1 - (((k - 1) & 2) / 2);
        const double dt = TicksToMs(ticks[j + 1] - ticks[j]);
        if (aux) {
            Record(text, {double(k), t, level, dt});
        } else {
            const double m = s11 && int64_t(j) < Sweep.NumPoints ? std::hypot(s11[j].Re, s11[j].Im) : 0;
            Record(text, {double(k), t, level, dt, m});
        }
    }
    if (usb && !ticks.empty()) {
        const double end = double(MsToSamples(Sweep.TimePerPointMs) + TicksToSamples(ticks.back()));
        const double te = SamplesToMs(int64_t(delay + end)) / 1000;
        const double l = (Sweep.NumPoints + Instrument.USBExtraEndPoints) % 2;
        if (aux) {
            Record(text, {-2, te, l, 0});
            Record(text, {-1, te, 1 - l, 0});
        } else {
            Record(text, {-2, te, l, 0, 0});
            Record(text, {-1, te, 1 - l, 0, 0});
        }
    }
    WriteFileAtomically(ProgramFolder() + (aux ? "timefa.dat" : "timef.dat"), text);
}

}  // namespace

void WriteMainTimingDump() { WriteDump(false); }
void WriteAuxTimingDump() { WriteDump(true); }

}  // namespace quib
