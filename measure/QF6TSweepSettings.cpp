// measure/QF6TSweepSettings.cpp
#include "measure/QF6TSweepSettings.h"

#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "instrument/QF6TPort.h"
#include "measure/FrequencyGrid.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <array>

namespace quib {

namespace {

constexpr std::array<double, 10> ConversionMs{1, 1, 2, 3, 5, 10, 19, 37, 74, 146};
constexpr int32_t MaxFFTOrder = 4;  // 32 phase steps

}  // namespace

double QF6TConversionMs(int32_t rate) { return ConversionMs[size_t(std::clamp(rate, 1, 10) - 1)]; }

bool SelectQF6TFFTOrder(int32_t k) {
    k = std::clamp(k, 0, MaxFFTOrder);
    TInstrumentState& q = Instrument;
    const bool basicChanged = k != q.QF6TFFT && (k == 0 || q.QF6TFFT == 0);
    q.QF6TFFT = k;
    Sweep.QF6TPhaseSteps = 1 << (k + 1);
    Sweep.QF6TPhaseTable.assign(size_t(Sweep.QF6TPhaseSteps), 0);
    if (k == 0) {
        Sweep.QF6TPhaseTable[0] = PhaseToLPTDDSBits(0);
        Sweep.QF6TPhaseTable[1] = PhaseToLPTDDSBits(90);
    } else {
        for (int32_t i = 0; i < Sweep.QF6TPhaseSteps; ++i)
            Sweep.QF6TPhaseTable[size_t(i)] = PhaseToLPTDDSBits(double(i) * 360 / Sweep.QF6TPhaseSteps);
    }
    return basicChanged;
}

TQF6TSweepTime UpdateQF6TSweepTime() {
    const TInstrumentState& q = Instrument;
    TQF6TSweepTime r;
    const bool fastest = q.QF6TADCRate == 1 && q.QF6TAverage == 1;
    if (q.QF6TDUTSettling == 0 && fastest && q.QF6TFFT == 0) r.Mode = 0;
    else if (q.QF6TDUTSettling == 0 && fastest && q.QF6TFFT == 1) r.Mode = 1;
    else if (q.QF6TDUTSettling == 1 && fastest && q.QF6TFFT == 0) r.Mode = 3;
    std::string prefix;
    switch (r.Mode) {
        case 0:
            r.MsPerPoint = 1;
            prefix = "Ultrafast mode. ";
            break;
        case 1:
            r.MsPerPoint = 2;
            prefix = "Fast mode. ";
            break;
        case 3:
            r.MsPerPoint = 2;
            prefix = "Alt. fast mode. ";
            break;
        default:
            r.MsPerPoint = QF6TConversionMs(q.QF6TADCRate) * double(int64_t(1) << (std::clamp(q.QF6TFFT, 0, 30) + 1)) *
                               q.QF6TAverage +
                           q.QF6TDUTSettling;
            break;
    }
    Sweep.QF6TAcqMode = r.Mode;
    r.Label = prefix + "Time per datapoint = " + FloatToStr(r.MsPerPoint) + " msecs";
    r.Status = "Sweeptime = " + FloatToStr(Sweep.NumPoints * r.MsPerPoint / 1000) + " secs";
    return r;
}

void SelectQF6THarmonic(int32_t index) {
    index = std::clamp(index, 0, 6);
    Instrument.QF6THarmonic = index + 1;
    Sweep.fOffset = 0;
    Sweep.fScale = 1.0 / (index + 1);
    FillFrequencyGrid();
}

bool SetQF6TAverageText(const std::string& text, std::string& status) {
    int32_t n = 0;
    if (text.empty()) {
        status = "Enter a valid number!";
        return false;
    }
    if (!TryTextToInt(text, 1, n) || n <= 0) {
        status = "Not an allowed number, must be positive!";
        return false;
    }
    Instrument.QF6TAverage = n;
    status.clear();
    return true;
}

bool SetQF6TSettlingText(const std::string& text, std::string& status) {
    int32_t n = 0;
    if (text.empty()) {
        status = "Enter a valid number!";
        return false;
    }
    if (!TryTextToInt(text, 1, n) || n < 0 || n > 255) {
        status = "Not an allowed number, must 0...255!";
        return false;
    }
    Instrument.QF6TDUTSettling = n;
    status.clear();
    return true;
}

}  // namespace quib
