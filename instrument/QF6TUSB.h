// instrument/QF6TUSB.h
#pragma once
#include "plugins/QF6TBackend.h"

#include <array>
#include <cstdint>

namespace quib {

// The QF6T family's USB interface board, reached through the packet backend "vnabridge.so" in
// the program folder (plugins/QF6TBackend.h has its functions and packets). The binding follows
// the library convention: 0 bound, -1 no library, -2 a function missing. Instrument.QF6TUSBReady says whether the last binding
// succeeded; the packet senders do nothing while it is false. The instance is used from the GUI
// thread and from the sweep thread (instrument/QL2DWThread.h), never at once.

// The fourteen functions in binding order (the error index is the position in the list).
struct TUsbVnaFunctions {
    UsbVnaInitialise_fn UsbVnaInitialise = nullptr;
    UsbVnaRelease_fn UsbVnaRelease = nullptr;
    UsbVnaGetVersions_fn UsbVnaGetVersions = nullptr;
    UsbVnaInit_fn UsbVnaInit = nullptr;
    UsbVnaGetState_fn UsbVnaGetState = nullptr;
    UsbVnaUnused_fn UsbVnaStart = nullptr;
    UsbVnaUnused_fn UsbVnaStop = nullptr;
    UsbVnaUnused_fn UsbVnaGetInstance = nullptr;
    UsbVnaUnused_fn UsbVnaSetInstance = nullptr;
    UsbVnaUnused_fn UsbVnaGetBytesReturned = nullptr;
    UsbVnaDeviceRead_fn UsbVnaDeviceRead = nullptr;
    UsbVnaDeviceWrite_fn UsbVnaDeviceWrite = nullptr;
    UsbVnaUnused_fn UsbVnaSimpleRead = nullptr;
    UsbVnaUnused_fn UsbVnaSimpleWrite = nullptr;
};

// The library's file in the program folder.
inline constexpr const char* QF6TUSBLibraryName = "vnabridge.so";

// Loads the library; -1 when it is missing (or refused as a file others could have written), -2
// when a function is missing (the library is freed again). Otherwise QF6TUSBInstance :=
// UsbVnaInitialise() and 0, also when the instance is 0.
int32_t LoadUsbVnaDLL();
// Releases the instance, frees the library, QF6TUSBInstance := 0. Called only with an instance.
void UnloadUsbVnaDLL();
// The bound functions; all null while no library is bound.
const TUsbVnaFunctions& UsbVna();
bool UsbVnaLoaded();

// ---- Packets -----------------------------------------------------------------------------------
using TQF6TPacket = std::array<uint8_t, 7>;
using TQF6TLongPacket = std::array<uint8_t, 15>;
constexpr int32_t QF6TAnswerBytes = 255;
using TQF6TAnswer = std::array<uint8_t, QF6TAnswerBytes>;

// Answer status bits.
constexpr uint8_t QF6TStatusError = 0x80;
constexpr uint8_t QF6TStatusOff = 0x40;
constexpr uint8_t QF6TStatusReady = 0x20;
constexpr uint8_t QF6TStatusAbsent = 0x08;

// The switch byte of value S (0 or 1): (3 - QF6TSwitchNum) * QF6TAltSwitch + QF6TSwitchNum * S;
// above 255 a range error.
uint8_t QF6TSwitchByte(int32_t s);
TQF6TPacket QF6TSwitchPacket(int32_t s);
// The control command: the attenuator step (0 when negative) and the direction polarity.
TQF6TPacket QF6TControlPacket();
// The DDS packet (Command 0xC0, or 0x40 for the phase-step diagnosis, which refuses a word beyond
// 32 bits with a range error): LO = (Phase1 code 0..31, F1), RF = (Phase2, F2).
TQF6TLongPacket QF6TDDSPacket(uint8_t command, uint8_t phase1, uint8_t phase2, double f1, double f2);
// The detector-scan packet asking detector Select (0x00 detector 1, 0x80 detector 2).
TQF6TLongPacket QF6TDetectorScanPacket(uint8_t select);
// Byte 4 of a measurement packet: the detectors of QF6TDetectorMask (0x00 detector 1 alone,
// 0x80 detector 2 alone, 0x40 both, 0x00 none) and the rate code, code bit 0 in bit 4.
uint8_t QF6TDetectorSelectByte();

// The kinds of measurement packet and their command bytes.
enum class TQF6TPacketKind { NewPoint, NextPhaseStep, Repeat, End };
// Builds the measurement packet of Kind into Packet, which holds the one before: a repeat keeps
// bytes 5..14. PhaseByte is the LO control byte (a phase table entry), F the frequency of both
// DDS, Running adds the running-sweep bits 0x18 (never to the end packet). A settling time above
// 255 ms is a range error.
void BuildQF6TMeasurementPacket(TQF6TLongPacket& packet, TQF6TPacketKind kind, uint8_t phaseByte, double f,
                                bool running);

// The signed reading of a detector word: (W and (2^30 - 1)) - 2^29.
int32_t QF6TWordReading(uint32_t word);
// The word of detector 1 or 2 in an answer buffer.
uint32_t QF6TAnswerWord(const TQF6TAnswer& answer, int detector);

// The direction polarity: QF6TSBoxPolarity when measuring in reverse, its negation forward.
int32_t QF6TDirectionPolarity();

// ---- Senders (nothing while the interface is not ready) ----------------------------------------
void SendQF6TPacket(const uint8_t* packet, int32_t length);
void SendQF6TSwitchPacket(int32_t s);
void SendQF6TDirectionPacket();
// Only with the USB interface chosen (QF6TInterface not 0).
void SendQF6TControlPacket();
void SendQF6TDDSPacket(uint8_t phase1, uint8_t phase2, double f1, double f2);
void SendQF6TDDSTestPacket(uint8_t phase1, uint8_t phase2, double f1, double f2);
// One answer buffer; False (the buffer all zero) while the interface is not ready.
bool ReadQF6TAnswer(TQF6TAnswer& answer);

}  // namespace quib
