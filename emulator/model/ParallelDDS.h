// emulator/model/ParallelDDS.h
#pragma once
#include <cstdint>

namespace quib {

// The DDS pair of the parallel-port analyzer as its port lines load it: both chips (AD9951, LO
// on data bit 0, RF on data bit 3) share the serial clock (bit 1, data taken on the rising
// edge), the I/O update (bit 2: the buffered tuning words take effect on its rising edge) and
// the serial reset (bit 5: the next bit starts an instruction). An instruction byte (3 unused
// bits, 5 address bits) is followed by the register's bits, most significant first: CFR1 (0)
// 32 bits, CFR2 (1) 24 bits with the reference multiplier in bits 3..7, the tuning word (4) 32
// bits; other registers are skipped by their length (32 bits). The instruction is read from the
// LO lane; both lanes carry it.
class TParallelDDS {
public:
    // A byte written to the port's data register; true when it latched new tuning words (an
    // update edge), and the output frequencies may have changed.
    bool Write(uint8_t value);
    // Output frequency of the LO (lane 0) or RF (lane 1) DDS at a reference clock, Hz.
    double Frequency(int lane, double referenceClock) const;

private:
    struct TLane {
        uint32_t Shift = 0;
        uint32_t PendingWord = 0;
        uint32_t Word = 0;
        uint32_t Multiplier = 1;
    };
    TLane Lanes[2];
    uint8_t Last = 0;
    int BitsInPhase = 0;
    bool InData = false;
    int Address = 0;
    int DataBits = 8;
};

}  // namespace quib
