// state/InstrumentState.h
#pragma once
#include <cstdint>
#include <vector>

namespace quib {

// One segment of the USB analyzer's sweep table: PointCount points from Start to Stop, linear or
// logarithmic as the whole table is. Frequencies are RF frequencies in units of the sweep clock
// h (DDS2Clock, times Premultiplier unless the premultiplier is automatic).
struct TUSBSegment {
    int32_t PointCount = 0;
    int32_t MultLO = 0;      // clock multiplier of DDS 1 (LO)
    int32_t MultRF = 0;      // clock multiplier of DDS 2 (RF)
    double Start = 0;
    double Stop = 0;
    double Premult = 0;      // premultiplier of the segment (used with the automatic premultiplier)
    int32_t PremultIndex = 0;  // its index in Core.PremultiplierTable
};
using taSegBuf = std::vector<TUSBSegment>;

// Program-wide state of the instrument access: the USB device, power levels, the QF6T family
// and the instrument libraries.
struct TInstrumentState {
    bool USBDeviceOpen = false;      // the analyzer is open and answering
    bool LinuxWineDetected = false;  // the USB library runs through the LAN bridge client
    uint8_t USBMinTimerMult = 30;    // the instrument's smallest timer prescaler
    double TemperatureOffset = -1e99;  // -1e99: no valid reading

    // The sweep as it is loaded into the USB analyzer: the segment table and the timing block.
    taSegBuf USBSegments;
    uint8_t USBTimerCount = 0;       // low 8 bits of Sweep.TimePerPointCount
    uint8_t USBGapPoints = 10;       // settling points the instrument inserts after every segment
    int32_t USBSegmentCount = 0;     // segments of the table (the timing block carries its low byte)
    uint8_t USBPrePoints = 0;        // points before the first measured one, set by the sweep start
    uint8_t USBSegmentMode = 0;      // 0 linear or listed, 1 logarithmic
    int32_t USBExtraEndPoints = 0;   // points appended after the last segment
    // Per point, the performance-counter ticks from the sweep start at which its samples begin,
    // and one more entry for the end of the last point.
    std::vector<int64_t> PointStartTicks;
    double AudioIFFrequency = 12000; // Hz, the audio IF sent in the offset word of request 67
    bool SyncFStart = false;         // "SyncFStart=": the sync word carries FStart, not 5 MHz

    // Power levels.
    double MaxTX_Power = -17;        // dBm at full scale
    bool ShowAttenuation = true;     // show the transmit setting as attenuation, not as level
    bool ShowLevel = true;           // show the level label in the main window

    // QF6T family.
    int32_t QF6TInterface = 0;       // 0 parallel port, otherwise the USB interface
    bool QF6TTestbox = false;        // an S-parameter or RF-IV test box is present
    bool QF6TTestBoxAuto = false;    // the test box is switched automatically
    bool QF6TRFIVMode = false;       // RF-IV test box
    int32_t QF6TAtten = -1;          // attenuator step 0..7 (10 dB each), -1 none

    // The selected instrument library's test set, as its interface record reports it.
    bool DLLTestSetAvailable = false;  // the library measures both directions
    bool DLLTestSetAuto = false;       // and switches them itself

    void Reset() { *this = TInstrumentState{}; }
};

inline TInstrumentState Instrument;

}  // namespace quib
