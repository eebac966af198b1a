// instrument/USBSweepWords.h
#pragma once
#include "state/InstrumentState.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace quib {

// The data blocks with which the USB analyzer is loaded for a sweep: the timing block, the
// segments, the IF, offset, ratio and sync words and the DDS off mask. Each builder forms the
// requests from the program state exactly as they go on the wire (multi-byte integers
// little-endian); the loader (USBSweepLoad.h) only sends them. "Round" is to the nearest integer
// with an exact half to the even neighbour; a word whose arithmetic faults (a division by zero,
// a value that is not finite or beyond 64 bits) cannot be formed and is not sent.

// One host-to-device vendor request: request number, wValue, wIndex and the data stage. A
// parameter the request does not use is empty (it goes out as 0).
struct TUSBOutRequest {
    uint8_t Request = 0;
    std::optional<uint16_t> Value;
    std::optional<uint16_t> Index;
    std::vector<uint8_t> Data;
};

// The device's floating-point format: bytes 0-5 a 48-bit mantissa, byte 6 an exponent e, the
// value mantissa * 256^(e - 5). X <= 0 (and X not a number) gives seven zero bytes.
void EncodeUSBFloat(std::array<uint8_t, 7>& dest, double x);

// Request 64: count, reserved, gap points, segment count, prescaler, pre-points, segment mode.
TUSBOutRequest USBTimingBlockRequest(uint8_t prescaler);

// Request 73 for segment number `number`: 15 bytes for a linear segment (40-bit start word,
// 48-bit step word), 18 for a logarithmic one (start and point ratio as EncodeUSBFloat). Empty
// when a word cannot be formed. With the automatic premultiplier the segment's premultiplier
// scales the words and its index rides in the top three bits of the two multiplier bytes.
std::optional<TUSBOutRequest> USBSegmentRequest(const TUSBSegment& segment, bool linear, uint16_t number);

// Requests 65 and 66 of a sweep: the IF tuning word (frequency plan element 7) for segment 0's
// LO multiplier and the premultiplier `premult`, in the extended (7-byte floating) form when
// `extended`, else in the plain 5-byte form.
std::vector<TUSBOutRequest> USBIFWordRequests(int32_t multLO, double premult, bool extended);
// Requests 65 and 66 of the rate-calibration sweep, formed from the reference frequency refFreq
// (Hz) instead of the frequency plan.
std::vector<TUSBOutRequest> USBRateCalIFWordRequests(int32_t multLO, double refFreq, double premult,
                                                     bool extended);
// Requests 67 and 68 (offset words of the IF frequency ifFreq and of the reference refFreq, Hz)
// and, with the extended protocol, 71 (the LO/RF ratio word).
std::vector<TUSBOutRequest> USBOffsetWordRequests(int32_t multLO, double ifFreq, double refFreq, double ratio,
                                                  double premult, bool extended);
// Request 75: the sync frequency (FStart with SyncFStart, else 5 MHz).
std::optional<TUSBOutRequest> USBSyncFrequencyRequest(int32_t multRF, int32_t multLO, double premult);
// Request 100: which DDS are off (bit 0 RF, bit 1 LO), no data stage.
TUSBOutRequest USBDDSOffMaskRequest();

}  // namespace quib
