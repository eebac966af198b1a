// emulator/model/ParallelDDS.cpp
#include "emulator/model/ParallelDDS.h"

namespace quib {

namespace {

constexpr uint8_t DataLO = 0x01, ClockLine = 0x02, UpdateLine = 0x04, DataRF = 0x08, ResetLine = 0x20;

int RegisterBits(int address) {
    switch (address) {
        case 1: return 24;
        default: return 32;
    }
}

bool Rising(uint8_t before, uint8_t now, uint8_t line) { return !(before & line) && (now & line); }

}  // namespace

void TSerialDDSLane::Clock(bool bit) {
    ClockedSinceReset = true;
    if (!SerialMode) return;
    Shift = (Shift >> 1) | (uint64_t(bit ? 1 : 0) << 39);
}

bool TSerialDDSLane::Update() {
    if (!SerialMode) {
        if (ClockedSinceReset) SerialMode = true;
        return false;
    }
    LatchedWord = uint32_t(Shift & 0xFFFFFFFFu);
    LatchedControl = uint8_t(Shift >> 32);
    return true;
}

void TSerialDDSLane::Reset() {
    LatchedWord = 0;
    SerialMode = false;
    ClockedSinceReset = false;
}

bool TParallelDDS::Write(uint8_t value) {
    const uint8_t before = Last;
    Last = value;
    if (Type != TLptDdsType::AD9951) {
        if (Rising(before, value, ClockLine)) {
            Serial[0].Clock(value & DataLO);
            Serial[1].Clock(value & DataRF);
        }
        if (Rising(before, value, UpdateLine)) {
            const bool lo = Serial[0].Update();
            const bool rf = Serial[1].Update();
            return lo || rf;
        }
        return false;
    }
    if (Rising(before, value, ResetLine)) {
        InData = false;
        BitsInPhase = 0;
        Lanes[0].Shift = Lanes[1].Shift = 0;
    }
    if (Rising(before, value, ClockLine)) {
        Lanes[0].Shift = (Lanes[0].Shift << 1) | ((value & DataLO) ? 1u : 0u);
        Lanes[1].Shift = (Lanes[1].Shift << 1) | ((value & DataRF) ? 1u : 0u);
        ++BitsInPhase;
        if (!InData && BitsInPhase == 8) {
            Address = int(Lanes[0].Shift & 0x1F);
            DataBits = RegisterBits(Address);
            InData = true;
            BitsInPhase = 0;
        } else if (InData && BitsInPhase == DataBits) {
            for (TLane& lane : Lanes) {
                if (Address == 4) lane.PendingWord = lane.Shift;
                if (Address == 1) {
                    const uint32_t m = (lane.Shift >> 3) & 0x1F;
                    lane.Multiplier = m < 1 ? 1 : m;  // 0 bypasses the PLL
                }
            }
            InData = false;
            BitsInPhase = 0;
        }
    }
    if (Rising(before, value, UpdateLine)) {
        for (TLane& lane : Lanes) lane.Word = lane.PendingWord;
        return true;
    }
    return false;
}

double TParallelDDS::Frequency(int lane, double referenceClock) const {
    const int k = lane == 0 ? 0 : 1;
    if (Type == TLptDdsType::AD9951) {
        const TLane& l = Lanes[k];
        return double(l.Word) * l.Multiplier * referenceClock / 4294967296.0;
    }
    const TSerialDDSLane& s = Serial[k];
    if (s.Control() & 0x04) return 0;  // powered down
    const double multiplier = Type == TLptDdsType::AD9851 && (s.Control() & 0x01) ? 6 : 1;
    return double(s.Word()) * multiplier * referenceClock / 4294967296.0;
}

}  // namespace quib
