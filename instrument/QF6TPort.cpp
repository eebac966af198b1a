// instrument/QF6TPort.cpp
#include "instrument/QF6TPort.h"

#include "core/Conversions.h"
#include "core/DdsSerial.h"
#include "core/DebugLog.h"
#include "core/PerfTicks.h"
#include "core/Rounding.h"
#include "platform/ParallelPort.h"
#include "state/InstrumentState.h"

#include <stdexcept>

namespace quib {

namespace {

// The rate code of each rate setting 1..10, first bit first.
constexpr int RateTable[10][5] = {{0, 0, 0, 0, 1}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}, {0, 0, 1, 0, 0},
                                  {0, 0, 1, 0, 1}, {0, 0, 1, 1, 0}, {0, 0, 1, 1, 1}, {0, 1, 0, 0, 0},
                                  {0, 1, 0, 0, 1}, {0, 1, 1, 1, 1}};

uint8_t& Shadow() { return Instrument.QF6TPortShadow; }

void WriteShadow() { PortOut(static_cast<uint16_t>(Instrument.QF6TLPTAdress), Shadow()); }

void SetBits(uint8_t mask, bool on) { Shadow() = static_cast<uint8_t>(on ? Shadow() | mask : Shadow() & ~mask); }

int Adc1Bit(uint8_t status) { return (status & 0x80) ? 1 : 0; }
int Adc2Bit(uint8_t status) { return (status & 0x20) ? 0 : 1; }

// 2 X + Bit in 32 bits: a 32-bit read fills the sign bit.
int32_t Shifted(int32_t x, int bit) { return static_cast<int32_t>((static_cast<uint32_t>(x) << 1) | uint32_t(bit)); }

// Bit J of a tuning word; a read of fewer than 6 converter bits asks for bits below 0.
int WordBit(uint64_t w, int j) { return j >= 0 && j < 64 ? int((w >> j) & 1) : 0; }

// Pulses of InitLPTDDS: the line high, write; low, write.
void Pulse(uint8_t line) {
    SetBits(line, true);
    WriteShadow();
    SetBits(line, false);
    WriteShadow();
}

void ReadBits(uint8_t mask, uint8_t count, int32_t& a, int32_t& b) {
    a = 0;
    b = 0;
    if (mask == 0) return;
    SelectLPTADCs(true, true);
    // After a second the bits are read whether the converters are ready or not.
    WaitLPTADCsReady(1000);
    for (int index = 0; index < count; ++index) {
        ClockLPTADCBit(ADCRateBit(index));
        int32_t bitA = 0, bitB = 0;
        ReadLPTADCStatusBits(bitA, bitB);
        a = Shifted(a, bitA);
        b = Shifted(b, bitB);
    }
}

}  // namespace

void ClockLPTDDSBits(int bit1, int bit0) {
    SetBits(LPTDataDDS2, bit0 != 0);
    SetBits(LPTDataDDS1, bit1 != 0);
    SetBits(LPTWordClock, false);
    WriteShadow();
    SetBits(LPTWordClock, true);
    WriteShadow();
}

void PulseLPTFrequencyUpdate() {
    SetBits(LPTWordClock, false);
    WriteShadow();
    SetBits(LPTFrequencyUpdate, true);
    WriteShadow();
    SetBits(LPTFrequencyUpdate, false);
    WriteShadow();
}

void ClockLPTDDSBitsWithADC(int bit) {
    SetBits(LPTADCClock, false);
    SetBits(LPTDataDDS2 | LPTDataDDS1, bit != 0);
    SetBits(LPTWordClock, false);
    WriteShadow();
    SetBits(LPTWordClock | LPTADCClock, true);
    WriteShadow();
    Instrument.QF6TLastStatus = ReadLPTStatus();
}

void ClockLPTADCBitWithUpdate(int bit) {
    SetBits(LPTDataDDS2, bit != 0);
    SetBits(LPTADCClock | LPTWordClock, false);
    WriteShadow();
    SetBits(LPTFrequencyUpdate | LPTADCClock, true);
    WriteShadow();
    SetBits(LPTFrequencyUpdate, false);
}

void ClockLPTADCBit(int bit) {
    SetBits(LPTDataDDS2, bit != 0);
    SetBits(LPTADCClock, false);
    WriteShadow();
    SetBits(LPTADCClock, true);
    WriteShadow();
}

void LowerLPTADCClock() {
    SetBits(LPTADCClock, false);
    WriteShadow();
}

void SelectLPTADCs(bool sel1, bool sel2) {
    SetBits(LPTSelectADC1, !sel1);
    SetBits(LPTSelectADC2, !sel2);
    WriteShadow();
}

void ReleaseLPTADCs() {
    SetBits(LPTSelectADC1 | LPTSelectADC2, true);
    SetBits(LPTADCClock, false);
    WriteShadow();
}

void SetLPTDataBits(uint8_t mask) { SetBits(mask, true); }

void ClearLPTDataBits(uint8_t mask) { SetBits(mask, false); }

uint8_t ReadLPTStatus() { return PortReadB(static_cast<uint16_t>(Instrument.QF6TLPTAdress + LPTStatusRegister)); }

void ReadLPTADCStatusBits(int32_t& a, int32_t& b) {
    Instrument.QF6TLastStatus = ReadLPTStatus();
    a = Adc1Bit(Instrument.QF6TLastStatus);
    b = Adc2Bit(Instrument.QF6TLastStatus);
}

void ShiftInLPTADCBits(int32_t& a, int32_t& b) {
    a = Shifted(a, Adc1Bit(Instrument.QF6TLastStatus));
    b = Shifted(b, Adc2Bit(Instrument.QF6TLastStatus));
}

bool LPTADCsReady(uint8_t mask) {
    if (mask == 0) return false;
    Instrument.QF6TLastStatus = ReadLPTStatus();
    const uint8_t s = Instrument.QF6TLastStatus;
    if ((mask & 1) && (s & 0x80)) return false;
    if ((mask & 2) && !(s & 0x20)) return false;
    return true;
}

int ADCRateBit(int index) {
    const int rate = Instrument.QF6TADCRate;
    if (rate < 1 || rate > 10) throw std::out_of_range("ADC rate setting out of range");
    return index >= 0 && index < 5 ? RateTable[rate - 1][index] : 0;
}

uint8_t PhaseToLPTDDSBits(double degrees) {
    const int64_t steps = SafeRound(degrees / 360 * 32);
    const int64_t bits = steps * 8;
    if (steps < 0 || bits > 255) throw std::out_of_range("DDS phase out of range");
    return static_cast<uint8_t>(bits);
}

int64_t QF6TTuningWord(double f) { return SafeTrunc(4294967296.0 * f / Instrument.QF6TClock * 1e-6); }

void SetLPTDDS(uint8_t ctl1, uint8_t ctl2, double f1, double f2) {
    const uint64_t w1 = static_cast<uint64_t>(QF6TTuningWord(f1));
    const uint64_t w2 = static_cast<uint64_t>(QF6TTuningWord(f2));
    for (int i = 0; i < 32; ++i) ClockLPTDDSBits(int((w1 >> i) & 1), int((w2 >> i) & 1));
    for (int k = 0; k < 8; ++k) ClockLPTDDSBits((ctl1 >> k) & 1, (ctl2 >> k) & 1);
    PulseLPTFrequencyUpdate();
}

void InitLPTDDS() {
    ClearLPTDataBits(LPTWordClock | LPTFrequencyUpdate | LPTDataDDS1 | LPTDataDDS2);
    Pulse(LPTDDSReset);
    Pulse(LPTWordClock);
    Pulse(LPTFrequencyUpdate);
    ClearLPTDataBits(LPTDataDDS1 | LPTDataDDS2);
    for (int i = 0; i < 40; ++i) Pulse(LPTWordClock);
    Pulse(LPTDDSReset);
    Pulse(LPTFrequencyUpdate);
    Pulse(LPTWordClock);
    Pulse(LPTFrequencyUpdate);
    ClearLPTDataBits(LPTDataDDS1 | LPTDataDDS2);
    for (int i = 0; i < 40; ++i) Pulse(LPTWordClock);
    Pulse(LPTFrequencyUpdate);
}

uint8_t DetectLPTADCs() {
    SelectLPTADCs(false, false);
    const uint8_t s0 = ReadLPTStatus();
    SelectLPTADCs(true, true);
    SleepMs(500);
    const uint8_t s1 = ReadLPTStatus();
    SelectLPTADCs(false, false);
    uint8_t mask = 0;
    if ((s0 & 0x80) && !(s1 & 0x80)) mask |= 1;
    if (!(s0 & 0x20) && (s1 & 0x20)) mask |= 2;
    return mask;
}

void ResetLPTADCs() {
    SelectLPTADCs(true, true);
    for (int index = 0; index <= 6; ++index) ClockLPTADCBit(ADCRateBit(index));
    LowerLPTADCClock();
    SelectLPTADCs(false, false);
}

int WaitLPTADCsReady(int32_t timeoutMs) {
    const int64_t limit = MsToTicks(timeoutMs);
    const int64_t start = ReadPerfCounter();
    for (;;) {
        if (LPTADCsReady(Instrument.QF6TDetectorMask)) return 0;
        SleepMs(0);
        if (ReadPerfCounter() - start > limit) return -1;
    }
}

void ReadLPTADCBits(uint8_t mask, uint8_t count, int32_t& a, int32_t& b) { ReadBits(mask, count, a, b); }

void ReadLPTADCBitsAndEnd(uint8_t mask, uint8_t count, int32_t& a, int32_t& b) {
    ReadBits(mask, count, a, b);
    if (mask == 0) return;
    LowerLPTADCClock();
    SelectLPTADCs(false, false);
}

void ReadLPTDetectors(uint8_t ctl1, uint8_t ctl2, bool limitTime, double nextFreq, int32_t& v1, int32_t& v2) {
    const int n = Instrument.QF6TADCBits;
    const int64_t limit = MsToTicks(Instrument.QF6TMinTime);
    if (Instrument.QF6TDetectorMask == 0) return;
    int32_t& a = Instrument.QF6TADC1Acc;
    int32_t& b = Instrument.QF6TADC2Acc;
    a = 0;
    b = 0;
    SelectLPTADCs(true, true);
    WaitLPTADCsReady(1000);

    ClockLPTADCBitWithUpdate(ADCRateBit(0));
    Instrument.QF6TPointStartTicks = ReadPerfCounter();
    const int64_t t0 = Instrument.QF6TPointStartTicks;
    {
        int32_t bitA = 0, bitB = 0;
        ReadLPTADCStatusBits(bitA, bitB);
        a = bitA;
        b = bitB;
    }
    for (int index = 1; index <= 5; ++index) {
        ClockLPTADCBit(ADCRateBit(index));
        Instrument.QF6TLastStatus = ReadLPTStatus();
        ShiftInLPTADCBits(a, b);
    }
    const uint64_t w = static_cast<uint64_t>(QF6TTuningWord(nextFreq));
    for (int i = 6; i <= n - 1; ++i) {
        ClockLPTDDSBitsWithADC(WordBit(w, i - 6));
        ShiftInLPTADCBits(a, b);
    }
    bool released = false;
    // The release goes out with the next DDS write once the minimum time has passed.
    const auto timeCheck = [&] {
        if (!limitTime || released) return;
        if (ReadPerfCounter() - t0 > limit) {
            SetBits(LPTSelectADC1 | LPTSelectADC2, true);
            SetBits(LPTADCClock, false);
            released = true;
        }
    };
    for (int j = n - 6; j <= 31; ++j) {
        timeCheck();
        ClockLPTDDSBits(WordBit(w, j), WordBit(w, j));
    }
    for (int k = 0; k < 8; ++k) {
        timeCheck();
        ClockLPTDDSBits((ctl1 >> k) & 1, (ctl2 >> k) & 1);
    }
    v1 = a;
    v2 = b;
    if (limitTime && !released) {
        while (ReadPerfCounter() - t0 <= limit) {
        }
        ReleaseLPTADCs();
    }
}

}  // namespace quib
