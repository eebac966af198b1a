// emulator/model/QF6TBoard.cpp
#include "emulator/model/QF6TBoard.h"

#include <algorithm>

namespace quib {

namespace {

constexpr uint8_t DataRF = 0x01, DataLO = 0x02, WordClock = 0x04, FrequencyUpdate = 0x08, ResetLine = 0x10,
                  AdcClock = 0x20;
constexpr uint8_t SelectLine[2] = {0x40, 0x80};
constexpr int64_t PowerUpNs = 300'000'000;

bool Rising(uint8_t before, uint8_t now, uint8_t line) { return !(before & line) && (now & line); }
bool Falling(uint8_t before, uint8_t now, uint8_t line) { return (before & line) && !(now & line); }

}  // namespace

void TQF6TBoard::PowerUp(int64_t nowNs) {
    if (Powered) return;
    Powered = true;
    for (TAdc& adc : Adcs) adc.DueNs = nowNs + PowerUpNs;
}

void TQF6TBoard::Settle(TAdc& adc, int64_t nowNs) {
    if (!Converting(adc, nowNs)) adc.Word = adc.PendingWord;
}

void TQF6TBoard::StartConversion(int index, int64_t nowNs, const TEmulatorConfig& config,
                                 const TDeviceUnderTest& dut) {
    TAdc& adc = Adcs[index];
    const double clock = config.QF6TClock;
    TQF6TStimulus stimulus;
    stimulus.LOHz = LO.Word() * clock / 4294967296.0;
    stimulus.LOPhaseCode = LO.Control() >> 3;
    stimulus.RFHz = RF.Word() * clock / 4294967296.0;
    stimulus.RFPhaseCode = RF.Control() >> 3;
    stimulus.Reverse = !Forward;
    stimulus.Seconds = double(nowNs) * 1e-9;
    adc.PendingWord = QF6TWordOf(QF6TDetectorReading(config, dut, index + 1, stimulus, Noise));
    adc.DueNs = nowNs + QF6TConversionNs(config, QF6TRateSettingOfCode(adc.Code));
    ++ConversionCount;
}

void TQF6TBoard::WriteData(uint8_t value, int64_t nowNs, const TEmulatorConfig& config, const TDeviceUnderTest& dut) {
    PowerUp(nowNs);
    const uint8_t before = Last;
    Last = value;
    for (int i = 0; i < 2; ++i) {
        TAdc& adc = Adcs[i];
        Settle(adc, nowNs);
        if (Falling(before, value, SelectLine[i])) {
            adc.Selected = true;
            adc.Rising = adc.Falling = 0;
            adc.ReadyAtSelect = !Converting(adc, nowNs);
            adc.ClockedWhileSelected = false;
        } else if (Rising(before, value, SelectLine[i])) {
            adc.Selected = false;
            if (Present(i, config) && (adc.ReadyAtSelect || adc.ClockedWhileSelected))
                StartConversion(i, nowNs, config, dut);
        }
    }
    for (TAdc& adc : Adcs) {
        if (!adc.Selected) continue;
        if (Rising(before, value, AdcClock)) {
            if (adc.Rising < 5) {
                adc.Incoming[adc.Rising] = value & DataRF ? 1 : 0;
                if (adc.Rising == 4) std::copy(adc.Incoming, adc.Incoming + 5, adc.Code);
            }
            ++adc.Rising;
            adc.ClockedWhileSelected = true;
        } else if (Falling(before, value, AdcClock)) {
            ++adc.Falling;
        }
    }
    if (Rising(before, value, ResetLine)) {
        LO.Reset();
        RF.Reset();
    }
    if (Rising(before, value, FrequencyUpdate)) {
        LO.Update();
        RF.Update();
    }
    if (Rising(before, value, WordClock)) {
        LO.Clock(value & DataLO);
        RF.Clock(value & DataRF);
    }
}

int TQF6TBoard::OutputLine(int index, int64_t nowNs, const TEmulatorConfig& config) {
    TAdc& adc = Adcs[index];
    Settle(adc, nowNs);
    if (!Present(index, config) || !adc.Selected || Converting(adc, nowNs)) return 1;
    const int bit = 31 - adc.Falling;
    if (bit < 0) return 1;
    return (adc.Word >> bit) & 1;
}

uint8_t TQF6TBoard::ReadStatus(int64_t nowNs, const TEmulatorConfig& config) {
    PowerUp(nowNs);
    uint8_t status = 0x5F;
    if (OutputLine(0, nowNs, config)) status |= 0x80;
    if (!OutputLine(1, nowNs, config)) status |= 0x20;
    return status;
}

}  // namespace quib
