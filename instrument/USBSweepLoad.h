// instrument/USBSweepLoad.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// Loading the sweep into the USB analyzer: the timing block, the frequency words, the segment
// table (USBSegments.h) and the DDS off mask, through the request layer (UUSB.h) with its
// failure rule: a failed transfer closes the device and the loading goes on without effect. A
// load block whose transfer the library answers with an error result counts as failed too.
// GUI thread only.

// Rebuilds the segment table from the sweep settings and, when the USB analyzer is the selected
// interface (ControlMode 2) and open, stops its sweep, loads it and stops again. A table larger
// than the instrument's is not loaded; the status bar says so (the sweep start refuses it).
void BuildUSBSegments();

// Loads timing, frequency words, every segment and the DDS off mask. True when every segment
// was sent and the device is still open; a segment beyond the device's capacity or one whose
// words cannot be formed ends the loading with False (the segments before it stay loaded), and
// so do an empty table and a failed transfer. Throws EUSBError with the no-device text when the
// device is not open.
bool LoadUSBDevice();

// How many segments the instrument's table holds: slots 0 .. SegmentCapacity of 15 bytes for
// linear segments, which take SegmentCapacity * 15 div 18 + 1 of the 18-byte logarithmic ones.
int32_t USBSegmentSlots(bool linear);

// Empty when the instrument holds the whole segment table, else the status text that says how
// many segments the sweep needs, how many the instrument holds and up to which frequency of the
// sweep (Sweep.Frequencies) those reach.
std::string USBSegmentOverflowText();

// The segments in order until one is refused; False for an empty table.
bool SendUSBSegments();
// Segment `index` of the table; False, with nothing sent, when the index lies beyond the
// device's capacity (SegmentCapacity slots of 15 bytes hold SegmentCapacity * 15 div 18
// logarithmic segments) or the segment's words cannot be formed. A logarithmic segment that
// cannot be formed shows "Illegal logarithmic frequency grid!".
bool SendUSBSegment(bool linear, int32_t index);

// The single blocks of the load.
void SendUSBTimingBlock(uint8_t prescaler);
// IF words of the sweep, then the offset words; nothing while USBTrafficBlocked.
void SendUSBIFWords(int32_t multLO, double ifFreq, double refFreq, double ratio, double premult);
// IF words of the rate-calibration sweep formed from refFreq, then the offset words, sent even
// while USBTrafficBlocked.
void SendUSBRateCalIFWords(int32_t multLO, double ifFreq, double refFreq, double ratio, double premult);
void SendUSBOffsetWords(int32_t multLO, double ifFreq, double refFreq, double ratio, double premult);
void SendUSBSyncFrequency(int32_t multRF, int32_t multLO, double premult);
void SendUSBDDSOffMask();

// Loads the one-segment sweep of N - 1 points at 5 MHz, 10 ms per point, that calibrates the
// audio sample rate. The automatic premultiplier is sent as entry 0 of the table for it and the
// program's premultiplier comes back afterwards on every path (the instrument keeps entry 0
// until the next premultiplier request). Marks the sweep for reloading. False when the device
// is not open or a segment was refused.
bool InitUSBRateCalSweep(int32_t n);

// Sets both DDS to fixed frequencies: F1 the LO, F2 the RF frequency (Hz), each tuning word
// formed with its own multiplier. ControlWord is not used. Returns USBDeviceOpen as on entry.
bool SetUSBDDS(int32_t multRF, int32_t multLO, int32_t controlWord, double f1, double f2);

// The measurement engine's choice of clock segments of the frequency grid, which the loading
// runs before it sends the sweep; the engine installs it (nullptr: none).
void SetSweepClockSegmentSelector(void (*selector)());

}  // namespace quib
