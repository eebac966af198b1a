// emulator/model/SweepProgram.h
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace quib {

// The device's own reference: a wrong clock stored by the host errs as it would on hardware.
constexpr double DeviceReferenceClock = 12000000.0;
// The device timer that paces the sweep: every point lasts prescaler * count ticks of it.
constexpr double DeviceTimerHz = 187500.0;
constexpr int SegmentSlotCount = 40;
constexpr int TimingBlockBytes = 7;
constexpr int LinearSegmentBytes = 15;
constexpr int LogSegmentBytes = 18;
// Log segments take 18 of the 15-byte slots' bytes: only slots 0..32 hold one.
constexpr int LastLogSegmentSlot = (SegmentSlotCount - 1) * LinearSegmentBytes / LogSegmentBytes;
constexpr int PremultiplierOff = 255;

// The clock premultipliers the device can switch in, by index (9 and 10 multiply by 1).
inline constexpr std::array<double, 11> DevicePremultipliers{2, 3, 3.125, 4, 5, 5.3125, 6, 6.25, 8, 1, 1};
// The premultiplier of an index; 255 (off) and unknown indices multiply by 1.
double PremultiplierOfIndex(int index);

// The timing block of request 64.
struct TTimingBlock {
    uint8_t Count = 0;         // timer counts per point; 0 counts as 256
    uint8_t Reserved = 0;
    uint8_t GapPoints = 0;     // settling slots before every segment after the first
    uint8_t SegmentCount = 0;
    uint8_t Prescaler = 0;
    uint8_t PrePoints = 0;     // slots between the sync slot and the first point
    uint8_t SegmentMode = 0;   // 0 linear or listed, 1 logarithmic

    static TTimingBlock FromBytes(const uint8_t* bytes);
    int64_t SlotTicks() const { return int64_t(Prescaler) * (Count == 0 ? 256 : Count); }
};

// One stored segment of request 73, kept as it came and decoded when the sweep runs (the
// decoding depends on the premultiplier in force then).
struct TSegmentSlot {
    bool Loaded = false;
    bool Logarithmic = false;
    std::array<uint8_t, LogSegmentBytes> Bytes{};
};

// The frequency words of requests 65 to 68, 71 and 75, kept as they came.
struct TFrequencyWords {
    std::vector<uint8_t> IFWord;     // 65: 5 bytes, or 7 with the extended protocol
    int64_t IFPerMultiplier = 0;     // 66: signed 40-bit IF tuning word * 256 / (MultLO * premultiplier)
    int64_t OffsetIF = 0;            // 67
    int64_t OffsetReference = 0;     // 68
    std::vector<uint8_t> RatioWord;  // 71: empty until received
    std::vector<uint8_t> SyncWord;   // 75
};

// What the sweep's frequencies depend on besides the loaded words.
struct TClockState {
    int PremultIndex = PremultiplierOff;
    bool AutoPremult = false;
};

// One decoded segment: its points' RF (stimulus) frequencies in Hz.
struct TDecodedSegment {
    int PointCount = 0;
    int MultRF = 1;
    int MultLO = 1;
    double Premult = 1;  // the segment's own premultiplier with the automatic premultiplier, else 1
    bool Logarithmic = false;
    double Start = 0;    // Hz
    double Step = 0;     // Hz per point (linear)
    double Ratio = 1;    // factor per point (logarithmic)
    double Frequency(int j) const;
};

// Decodes one segment as the device runs it. h is the clock the words are counted in: the
// reference, times the premultiplier unless the automatic premultiplier is on.
TDecodedSegment DecodeSegment(const TSegmentSlot& slot, const TClockState& clock);

// A value of the seven-byte float format: a 48-bit mantissa and a signed exponent byte,
// mantissa * 256^(exponent - 5).
double DecodeUSBFloat(const uint8_t* bytes);
// Little-endian unsigned integer of n bytes; the signed form takes the top bit as the sign.
uint64_t LittleEndianValue(const uint8_t* bytes, int n);
int64_t SignedLittleEndianValue(const uint8_t* bytes, int n);

// The sweep the device runs after request 13, slot by slot. Slot 0 carries the sync pulse,
// then come the pre-point slots at the first frequency; every segment after the first is
// preceded by GapPoints settling slots at its first frequency, a segment of one point by one
// more; then its points, one slot each. The end follows the last point's slot. A slot lasts
// TTimingBlock::SlotTicks() timer ticks.
class TSweepPlan {
public:
    TSweepPlan() = default;
    TSweepPlan(const TTimingBlock& timing, const std::array<TSegmentSlot, SegmentSlotCount>& slots,
               const TFrequencyWords& words, const TClockState& clock);

    const TTimingBlock& Timing() const { return Timing_; }
    const std::vector<TDecodedSegment>& Segments() const { return Segments_; }
    int PointCount() const { return Points; }

    // Point k of the whole sweep (0 <= k < PointCount()).
    double RFFrequency(int k) const;
    double LOFrequency(int k) const { return Ratio * RFFrequency(k) + IF; }
    // The intermediate frequency of the audio: the LO's offset from Ratio * RF (signed).
    double IFFrequency() const { return IF; }
    double LOToRFRatio() const { return Ratio; }
    // Slot in which point k starts; k = PointCount() gives the end of the sweep.
    int64_t PointStartSlot(int k) const;
    int64_t PointStartTick(int k) const { return PointStartSlot(k) * Timing_.SlotTicks(); }
    int64_t EndSlot() const { return PointStartSlot(Points); }
    int64_t EndTick() const { return PointStartTick(Points); }
    // The RF frequency during a slot (the sync, pre-point and settling slots hold the frequency
    // that follows them); the last point's frequency from the end on. segment, when given,
    // receives the index of the segment the frequency belongs to (-1 without points).
    double SlotFrequency(int64_t slot, int* segment = nullptr) const;

private:
    int SegmentOfPoint(int k, int& j) const;

    TTimingBlock Timing_;
    std::vector<TDecodedSegment> Segments_;
    std::vector<int> FirstPoint;       // per segment
    std::vector<int64_t> FirstSlot;    // per segment: the slot of its first point
    int Points = 0;
    double IF = 0;
    double Ratio = 1;
};

}  // namespace quib
