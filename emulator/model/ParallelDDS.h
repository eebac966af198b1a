// emulator/model/ParallelDDS.h
#pragma once
#include "emulator/model/EmulatorConfig.h"

#include <cstdint>

namespace quib {

// One DDS chip loaded in the 40-bit serial format (AD9850, AD9851 and the second family's
// chips): each rising word clock shifts a data bit in at bit 39 and the register right by one,
// so after 40 clocks the first bit sits at bit 0; the rising update copies bits 0..31 to the
// tuning word and 32..39 to the control byte and leaves the register as it is (a second update
// latches the same setting again). A reset (word 0) puts the chip into parallel mode, where it
// ignores the data until a word clock followed by an update brings it back to serial mode.
class TSerialDDSLane {
public:
    explicit TSerialDDSLane(bool serialMode = true) : SerialMode(serialMode) {}
    void Clock(bool bit);
    // True when the update latched a setting (the chip was in serial mode).
    bool Update();
    void Reset();

    uint32_t Word() const { return LatchedWord; }
    uint8_t Control() const { return LatchedControl; }
    bool InSerialMode() const { return SerialMode; }

private:
    uint64_t Shift = 0;
    uint32_t LatchedWord = 0;
    uint8_t LatchedControl = 0;
    bool SerialMode;
    bool ClockedSinceReset = false;
};

// The DDS pair of the parallel-port analyzer as its port lines load it: LO (lane 0) on data bit
// 0, RF (lane 1) on data bit 3, the serial clock on bit 1 (data taken on the rising edge), the
// update on bit 2 and the AD9951's serial reset on bit 5 (the next bit starts an instruction).
//
// AD9850 / AD9851: 32 word bits and 8 control bits, least significant first; control bit 2
// powers the chip down, bit 0 selects the AD9851's 6x reference multiplier. Both power up in
// serial mode and ignore the reset line.
// AD9951: an instruction byte (3 unused bits, 5 address bits) followed by the register's bits,
// most significant first: CFR1 (0) 32 bits, CFR2 (1) 24 bits with the reference multiplier in
// bits 3..7, the tuning word (4) 32 bits; other registers are skipped by their length (32
// bits). The instruction is read from the LO lane; both lanes carry it.
class TParallelDDS {
public:
    explicit TParallelDDS(TLptDdsType type = TLptDdsType::AD9951) : Type(type) {}
    // A byte written to the port's data register; true when it latched new tuning words (an
    // update edge), and the output frequencies may have changed.
    bool Write(uint8_t value);
    // Output frequency of the LO (lane 0) or RF (lane 1) DDS at a reference clock, Hz; 0 while
    // the chip is powered down.
    double Frequency(int lane, double referenceClock) const;
    TLptDdsType ChipType() const { return Type; }

private:
    struct TLane {
        uint32_t Shift = 0;
        uint32_t PendingWord = 0;
        uint32_t Word = 0;
        uint32_t Multiplier = 1;
    };
    TLptDdsType Type;
    TLane Lanes[2];
    TSerialDDSLane Serial[2];
    uint8_t Last = 0;
    int BitsInPhase = 0;
    bool InData = false;
    int Address = 0;
    int DataBits = 8;
};

}  // namespace quib
