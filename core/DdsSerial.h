// core/DdsSerial.h
#pragma once
#include <cstdint>

namespace quib {

// Serial loading of the two DDS chips of the parallel-port hardware. Both chips (DDS 1 = LO,
// DDS 2 = RF; both AD9850/AD9851 or both AD9951) hang on the port's data lines and are clocked
// together, one bit per clock. Every step sets Core.ControlByte and writes it whole to
// Core.LPTAddress. Port byte: bit 0 data of DDS 1, bit 3 data of DDS 2, bit 1 serial clock
// (data taken on the rising edge), bit 2 frequency update, bit 5 reset; bits 4, 6 and 7 are
// switch outputs that clocking keeps.
//
// The routines may run on the parallel-port sweep's timer thread; the GUI must not program the
// DDS while that sweep runs (Core.ControlByte is shared without a lock).

// The program's byte output to the parallel port: written twice while App.SlowLPTOption is set.
void PortOut(uint16_t address, uint8_t value);

// One serial clock with data pattern 0 (both lines 0), 1 (DDS 1 = 1), 8 (DDS 2 = 1) or 9 (both 1).
void ClockBits(uint8_t pattern);
// Count (0..32) bits of First to DDS 1 and of Second to DDS 2, most significant bit first.
void SendBits(int count, int64_t first, int64_t second);
// Frequency update strobe, starting from Core.ControlByteRest; records the performance counter
// (ReadPerfCounter) in Core.LastDDSUpdate.
void PulseUpdate();
// Reset strobe.
void PulseReset();

// AD9951 pair: write instruction for register addr, register writes, initialisation and load.
void SendInstruction(int addr);
void WriteCFR1();
void WriteCFR2();
void WriteFrequencyWords();
void InitAD9951Pair();
void UpdateAD9951Pair();

// AD9850/AD9851 pair: one 40-bit load of both chips, and the initialisation.
void LoadAD985xPair();
void InitAD985xPair();

// Microseconds per byte written to port, measured over 100,000 writes.
double MeasurePortSpeed(uint16_t port);

}  // namespace quib
