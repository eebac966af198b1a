// core/DdsSerial.cpp
#include "core/DdsSerial.h"

#include "state/AppState.h"
#include "core/Conversions.h"
#include "state/CoreState.h"
#include "core/DebugLog.h"
#include "core/FrequencyPlan.h"
#include "platform/ParallelPort.h"

namespace quib {

constexpr uint8_t ClockBit = 0x02;
constexpr uint8_t UpdateBit = 0x04;
constexpr uint8_t ResetBit = 0x20;

void PortOut(uint16_t address, uint8_t value) {
    PortWriteB(address, value);
    // Slow ports and long cables need the byte held for a second write time.
    if (App.SlowLPTOption) PortWriteB(address, value);
}

static void WriteControlByte() { PortOut(static_cast<uint16_t>(Core.LPTAddress), Core.ControlByte); }

void ClockBits(uint8_t pattern) {
    Core.ControlByte = static_cast<uint8_t>((Core.ControlByte & 0xF0) | (pattern & 0x09));
    WriteControlByte();
    Core.ControlByte |= ClockBit;
    WriteControlByte();
}

void SendBits(int count, int64_t first, int64_t second) {
    if (count <= 0) return;
    if (count > 32) count = 32;
    uint32_t mask = 1u << (count - 1);
    for (int i = 0; i < count; ++i, mask >>= 1) {
        uint8_t pattern = 0;
        if (static_cast<uint64_t>(first) & mask) pattern |= 1;
        if (static_cast<uint64_t>(second) & mask) pattern |= 8;
        ClockBits(pattern);
    }
}

void PulseUpdate() {
    Core.ControlByte = Core.ControlByteRest;
    Core.ControlByte &= 0xF0;
    WriteControlByte();
    Core.ControlByte |= UpdateBit;
    WriteControlByte();
    Core.ControlByte &= 0xF0;
    WriteControlByte();
    Core.LastDDSUpdate = ReadPerfCounter();
}

void PulseReset() {
    Core.ControlByte |= ResetBit;
    WriteControlByte();
    Core.ControlByte &= 0x9F;
    WriteControlByte();
}

// The tuning words of both chips; the truncation (saturating, toward zero) is part of the format.
static int64_t TuningWord(double output, int32_t mult, double clock) {
    return SafeTrunc(4294967296.0 * output / (mult * clock * Core.Premultiplier));
}
static int64_t TuningWord1() { return TuningWord(Core.DDS1Output, Core.DDS1Mult, Core.DDS1Clock); }
static int64_t TuningWord2() { return TuningWord(Core.DDS2Output, Core.DDS2Mult, Core.DDS2Clock); }

void SendInstruction(int addr) {
    for (int i = 0; i < 3; ++i) ClockBits(0);
    for (int bit = 4; bit >= 0; --bit) ClockBits((addr >> bit) & 1 ? 9 : 0);
}

void WriteCFR1() {
    SendInstruction(0);
    for (int i = 0; i < 32; ++i) ClockBits(0);
}

void WriteCFR2() {
    SendInstruction(1);
    for (int i = 0; i < 14; ++i) ClockBits(0);  // twelve unused bits and the two sync enables
    ClockBits(static_cast<uint8_t>((Core.DDS1XOut ? 1 : 0) | (Core.DDS2XOut ? 8 : 0)));  // crystal out
    ClockBits(0);
    SendBits(5, Core.DDS1Mult, Core.DDS2Mult);  // reference clock multipliers
    ClockBits(9);                               // VCO range
    SendBits(2, 0, 0);                          // charge pump
}

void WriteFrequencyWords() {
    SendInstruction(4);
    SendBits(32, TuningWord1(), TuningWord2());
}

void InitAD9951Pair() {
    PulseReset();
    WriteCFR1();
    WriteCFR2();
    WriteFrequencyWords();
    PulseUpdate();
}

void UpdateAD9951Pair() {
    PulseReset();
    WriteFrequencyWords();
    PulseUpdate();
}

// The control byte that follows an AD9850/AD9851 tuning word; bit 0 selects the AD9851's 6x
// reference multiplier.
static uint8_t AD985xControl(uint8_t controlBits, uint8_t type, int32_t mult) {
    return static_cast<uint8_t>(controlBits | (type == DDSTypeAD9851 && mult == 6 ? 1 : 0));
}

void LoadAD985xPair() {
    const uint64_t w1 = static_cast<uint64_t>(TuningWord1());
    const uint64_t w2 = static_cast<uint64_t>(TuningWord2());
    for (int k = 0; k < 32; ++k)
        ClockBits(static_cast<uint8_t>(((w1 >> k) & 1) | (((w2 >> k) & 1) << 3)));
    const uint8_t c1 = AD985xControl(Core.DDS1ControlBits, Core.DDS1Type, Core.DDS1Mult);
    const uint8_t c2 = AD985xControl(Core.DDS2ControlBits, Core.DDS2Type, Core.DDS2Mult);
    for (int k = 0; k < 8; ++k) ClockBits(static_cast<uint8_t>(((c1 >> k) & 1) | (((c2 >> k) & 1) << 3)));
    PulseUpdate();
}

void InitAD985xPair() {
    const int32_t mult1 = Core.DDS1Mult, mult2 = Core.DDS2Mult;
    Core.DDS1Mult = 1;
    Core.DDS2Mult = 1;
    LoadAD985xPair();
    LoadAD985xPair();
    Core.DDS1Mult = mult1;
    Core.DDS2Mult = mult2;
    LoadAD985xPair();
    LoadAD985xPair();
}

double MeasurePortSpeed(uint16_t port) {
    EnableDirectPortAccess(port);
    Core.PerfFrequency = ReadPerfFrequency();
    const int64_t start = ReadPerfCounter();
    for (int i = 0; i < 100000; ++i) PortOut(port, static_cast<uint8_t>(i));
    const int64_t end = ReadPerfCounter();
    return static_cast<double>(end - start) * 10 / static_cast<double>(Core.PerfFrequency);
}

}  // namespace quib
