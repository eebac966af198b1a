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

bool TParallelDDS::Write(uint8_t value) {
    const uint8_t before = Last;
    Last = value;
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
    const TLane& l = Lanes[lane == 0 ? 0 : 1];
    return double(l.Word) * l.Multiplier * referenceClock / 4294967296.0;
}

}  // namespace quib
