// instrument/QF6TPort.h
#pragma once
#include <cstdint>

namespace quib {

// The QF6T board on a PC parallel port, driven bit by bit. Its two DDS take
// the 40-bit serial format (32-bit tuning word, least significant bit first, then a control byte
// whose upper five bits are the phase), its two detectors have serial converters. Every write of
// the data register (Instrument.QF6TLPTAdress) sends the whole shadow byte
// Instrument.QF6TPortShadow through the program's byte output (written twice with "slow down
// LPT"); the status register (address + 1) is read by ReadLPTStatus.
//
// Data register bits: 0 serial data of DDS 2 (RF) and the converters' serial input, 1 serial
// data of DDS 1 (LO), 2 word clock of both DDS, 3 frequency update (FQ_UD), 4 DDS reset, 5 the
// converters' serial clock, 6 and 7 the converters' selects (active low). Status bit 7 carries
// converter 1's output, bit 5 converter 2's inverted.
//
// No state besides the shadow, the last status byte and the two accumulators
// (Instrument.QF6TLastStatus, QF6TADC1Acc, QF6TADC2Acc). The routines run in the GUI thread
// (start-up, setup dialog) and in the timer thread of the QF6T sweeps; only one of them may drive
// the port at a time. Without a port nothing is reported: writes go nowhere and the status reads
// 0xFF, so no detector is found.

constexpr uint8_t LPTDataDDS2 = 0x01;     // also the converters' serial input
constexpr uint8_t LPTDataDDS1 = 0x02;
constexpr uint8_t LPTWordClock = 0x04;
constexpr uint8_t LPTFrequencyUpdate = 0x08;
constexpr uint8_t LPTDDSReset = 0x10;
constexpr uint8_t LPTADCClock = 0x20;
constexpr uint8_t LPTSelectADC1 = 0x40;
constexpr uint8_t LPTSelectADC2 = 0x80;

// ---- Register primitives (each ends with a write of the shadow unless said otherwise) ----------
// Shadow bits 0..2 := (Bit0, Bit1, word clock low), write; word clock high, write: one bit into
// each DDS, Bit1 into DDS 1 and Bit0 into DDS 2.
void ClockLPTDDSBits(int bit1, int bit0);
// Word clock low, write; FQ_UD high, write; FQ_UD low, write.
void PulseLPTFrequencyUpdate();
// Converter clock low and shadow bits 0..2 := (Bit, Bit, word clock low), write; word clock and
// converter clock high, write; status into QF6TLastStatus. The DDS and the converters share the
// clock writes.
void ClockLPTDDSBitsWithADC(int bit);
// Data bit 0 := Bit, converter clock and word clock low, write; FQ_UD and converter clock high,
// write; FQ_UD low in the shadow only.
void ClockLPTADCBitWithUpdate(int bit);
// Data bit 0 := Bit, converter clock low, write; converter clock high, write.
void ClockLPTADCBit(int bit);
void LowerLPTADCClock();
// Bit 6 := not Sel1, bit 7 := not Sel2, write.
void SelectLPTADCs(bool sel1, bool sel2);
// Both deselected, converter clock low, write.
void ReleaseLPTADCs();
void SetLPTDataBits(uint8_t mask);    // shadow only
void ClearLPTDataBits(uint8_t mask);  // shadow only
uint8_t ReadLPTStatus();
// Status into QF6TLastStatus; A := converter 1's bit (status bit 7), B := converter 2's (status
// bit 5 clear).
void ReadLPTADCStatusBits(int32_t& a, int32_t& b);
// A := 2A + converter 1's bit, B := 2B + converter 2's, from QF6TLastStatus.
void ShiftInLPTADCBits(int32_t& a, int32_t& b);
// False for Mask 0; else reads the status and is true when every converter of Mask (bit 0
// converter 1, bit 1 converter 2) is ready (converter 1: status bit 7 clear, 2: bit 5 set).
bool LPTADCsReady(uint8_t mask);

// ---- Higher operations ------------------------------------------------------------------------
// Bit Index (0..4) of the rate code of Instrument.QF6TADCRate (1..10), 0 beyond. A rate setting
// outside 1..10 is a range error (std::out_of_range).
int ADCRateBit(int index);
// The control byte of a phase: SafeRound(Degrees / 360 * 32) shl 3 (11.25 degree steps); a
// result above 255 (32 steps or more, or a negative phase) is a range error.
uint8_t PhaseToLPTDDSBits(double degrees);
// The tuning word of F Hz at the QF6T clock (Instrument.QF6TClock, MHz): SafeTrunc(2^32 F /
// clock 1e-6), of which the low 32 bits are sent. Shared by the parallel port and the USB
// interface.
int64_t QF6TTuningWord(double f);
// Loads DDS 1 with F1 and control byte Ctl1, DDS 2 with F2 and Ctl2, then FQ_UD: 83 writes.
void SetLPTDDS(uint8_t ctl1, uint8_t ctl2, double f1, double f2);
// Resets both DDS and puts them into serial mode with a zero word.
void InitLPTDDS();
// The detectors found (bit 0 converter 1, bit 1 converter 2): each pulls its line when selected
// after 500 ms.
uint8_t DetectLPTADCs();
// Sends the rate code to both converters and restarts their conversion.
void ResetLPTADCs();
// 0 when the converters of Instrument.QF6TDetectorMask are ready, -1 after TimeoutMs.
int WaitLPTADCsReady(int32_t timeoutMs);
// Count bits of a conversion from both converters, most significant first (A converter 1, B
// converter 2); nothing for Mask 0. The converters stay selected with the clock high;
// ...AndEnd deselects them at the end (the next conversion starts).
void ReadLPTADCBits(uint8_t mask, uint8_t count, int32_t& a, int32_t& b);
void ReadLPTADCBitsAndEnd(uint8_t mask, uint8_t count, int32_t& a, int32_t& b);
// One conversion of both detectors (QF6TADCBits bits), pipelined with the DDS load of the next
// point: the update at its start latches what the previous read (or SetLPTDDS) loaded, the
// tuning word of NextFreq and the control bytes go out during and after the converter bits and
// are latched by the next read. With LimitTime the converters are released (the next conversion
// starts) once QF6TMinTime ms have passed since the update. Nothing while no detector was found.
void ReadLPTDetectors(uint8_t ctl1, uint8_t ctl2, bool limitTime, double nextFreq, int32_t& v1, int32_t& v2);

}  // namespace quib
