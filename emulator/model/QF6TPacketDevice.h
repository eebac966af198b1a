// emulator/model/QF6TPacketDevice.h
#pragma once
#include "emulator/model/ConfigCache.h"
#include "emulator/model/QF6TDetectors.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace quib {

// The second family's USB interface board as the packet backend sees it: it takes the host's
// 7- and 15-byte packets and answers 255-byte buffers (plugins/QF6TBackend.h has the functions).
//
// Packets: the switch command 5A 08 .. s and the control command 5A 20 00 00 a 00 s set the
// switch lines (line 1, bit 0, is the test box: 0 forward, 1 reverse) and the attenuator (a steps
// of 10 dB); the DDS packets 55 C0 / 55 40 latch both DDS at once; a measurement packet
// 55 c t 01 d ... queues a conversion job: c (without the running-sweep bits 0x18) 0x41 a new
// point and 0x61 the next phase step latch the DDS words and phases of bytes 5..14 when the job
// starts, 0x00 repeats on the setting it finds; t is the settling time in ms before the
// conversion, d the detectors (0x00 detector 1, 0x80 detector 2, 0x40 both) and the rate code
// (bits 4..0, code bit 0 in bit 4). The end packet 55 61 0C 00 latches its words at phase 0 and
// drops every answer not read yet. Anything else queues an error answer.
//
// Jobs run one after the other; a read returns the oldest finished one (byte 0 the command, byte
// 1 0x20 with 0x08 for an absent detector asked, byte 4 8, bytes 5..8 and 9..12 the words of
// detectors 1 and 2, all ones for one not asked), or, with none finished, a buffer without the
// ready bit. QF6TUSB= and Connected= give the interface's failure states, QF6TFault= a conversion
// that never ends or answers with the error bit. Thread-safe; reads touch no file.
class TQF6TPacketDevice {
public:
    TQF6TPacketDevice();

    TConfigCache Settings;
    std::function<int64_t()> Clock;  // CLOCK_MONOTONIC ns

    int32_t Initialise();
    void Release(int32_t instance);
    int32_t GetVersions(int32_t instance);
    int32_t Init(int32_t instance);
    int32_t GetState(int32_t instance);
    int32_t DeviceWrite(int32_t instance, const uint8_t* packet, int32_t length);
    int32_t DeviceRead(int32_t instance, uint8_t* buffer);

    // For tests: the switch lines, the attenuator step and the latched LO word.
    uint8_t Lines() const { return SwitchLines; }
    int Attenuator() const { return Atten; }
    uint32_t LatchedLOWord() const { return LO.Word; }

private:
    struct TDds {
        uint32_t Word = 0;
        int PhaseCode = 0;
    };
    struct TJob {
        uint8_t Command = 0;
        int64_t DoneNs = 0;
        bool Never = false;  // a conversion that never finishes
        uint8_t Status = 0x20;
        bool Data = true;
        std::array<uint32_t, 2> Words{0xFFFFFFFFu, 0xFFFFFFFFu};
    };

    bool Valid(int32_t instance) const { return instance != 0 && instance == Instance; }
    void QueueError(uint8_t command);
    void QueueConversion(const uint8_t* p, bool latch);
    void Answer(const TJob& job, uint8_t* buffer) const;

    std::mutex Lock;
    int32_t Instance = 0;
    uint8_t SwitchLines = 0;
    int Atten = 0;
    TDds LO, RF;
    std::deque<TJob> Jobs;
    int64_t BusyUntilNs = 0;
    uint8_t LastCommand = 0;
    int ConversionCount = 0;
    std::string FaultText;  // the fault in force when the count started
    TQF6TNoise Noise;
};

}  // namespace quib
