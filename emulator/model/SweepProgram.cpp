// emulator/model/SweepProgram.cpp
#include "emulator/model/SweepProgram.h"

#include <algorithm>
#include <cmath>

namespace quib {

double PremultiplierOfIndex(int index) {
    if (index < 0 || index >= int(DevicePremultipliers.size())) return 1;
    return DevicePremultipliers[size_t(index)];
}

TTimingBlock TTimingBlock::FromBytes(const uint8_t* b) {
    return TTimingBlock{b[0], b[1], b[2], b[3], b[4], b[5], b[6]};
}

uint64_t LittleEndianValue(const uint8_t* bytes, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | bytes[i];
    return v;
}

int64_t SignedLittleEndianValue(const uint8_t* bytes, int n) {
    uint64_t v = LittleEndianValue(bytes, n);
    if (n < 8 && (v >> (8 * n - 1)) & 1) return int64_t(v) - (int64_t(1) << (8 * n));
    return int64_t(v);
}

double DecodeUSBFloat(const uint8_t* bytes) {
    const double mantissa = double(LittleEndianValue(bytes, 6));
    const int exponent = int8_t(bytes[6]);
    return std::ldexp(mantissa, 8 * (exponent - 5));
}

double TDecodedSegment::Frequency(int j) const {
    return Logarithmic ? Start * std::pow(Ratio, j) : Start + j * Step;
}

TDecodedSegment DecodeSegment(const TSegmentSlot& slot, const TClockState& clock) {
    const uint8_t* b = slot.Bytes.data();
    TDecodedSegment s;
    s.PointCount = int(LittleEndianValue(b, 2));
    s.MultRF = b[2] & 31;
    s.MultLO = b[3] & 31;
    s.Logarithmic = slot.Logarithmic;
    // With the automatic premultiplier each segment names its own in the top bits of the
    // multiplier bytes; the words then count in units of the bare reference.
    double h = DeviceReferenceClock;
    if (clock.AutoPremult)
        s.Premult = PremultiplierOfIndex((b[2] >> 5) + 8 * (b[3] >> 5));
    else
        h *= PremultiplierOfIndex(clock.PremultIndex);
    const double unit = double(s.MultRF) * s.MultLO * s.Premult * h;
    if (s.Logarithmic) {
        s.Start = DecodeUSBFloat(b + 4) * unit / 4294967296.0;
        s.Ratio = DecodeUSBFloat(b + 11);
    } else {
        s.Start = std::ldexp(double(LittleEndianValue(b + 4, 5)), -40) * unit;
        s.Step = std::ldexp(double(LittleEndianValue(b + 9, 6)), -48) * unit;
    }
    return s;
}

TSweepPlan::TSweepPlan(const TTimingBlock& timing, const std::array<TSegmentSlot, SegmentSlotCount>& slots,
                       const TFrequencyWords& words, const TClockState& clock)
    : Timing_(timing) {
    const int count = std::min<int>(timing.SegmentCount, SegmentSlotCount);
    int64_t slot = 1 + timing.PrePoints;  // after the sync slot and the pre-points
    for (int s = 0; s < count; ++s) {
        // A slot the host never loaded runs as a segment without points.
        TDecodedSegment segment = slots[size_t(s)].Loaded ? DecodeSegment(slots[size_t(s)], clock) : TDecodedSegment{};
        if (s > 0) slot += timing.GapPoints;
        if (segment.PointCount == 1) ++slot;  // a lone point gets a settling slot of its own
        FirstPoint.push_back(Points);
        FirstSlot.push_back(slot);
        Points += segment.PointCount;
        slot += segment.PointCount;
        Segments_.push_back(segment);
    }

    // The IF word counts in LO tuning units of segment 0's multiplier and premultiplier.
    const TDecodedSegment first = Segments_.empty() ? TDecodedSegment{} : Segments_[0];
    const double premult = clock.AutoPremult ? first.Premult : PremultiplierOfIndex(clock.PremultIndex);
    IF = double(words.IFPerMultiplier) / 256.0 * first.MultLO * DeviceReferenceClock * premult / 4294967296.0;
    if (words.RatioWord.size() >= 6) {
        const uint8_t* r = words.RatioWord.data();
        Ratio = double(LittleEndianValue(r, 5)) / 4294967296.0;
        if (r[5] & 0x80) Ratio = -Ratio;
    }
}

int TSweepPlan::SegmentOfPoint(int k, int& j) const {
    for (size_t s = Segments_.size(); s-- > 0;) {
        if (k >= FirstPoint[s] && Segments_[s].PointCount > 0) {
            j = k - FirstPoint[s];
            return int(s);
        }
    }
    j = 0;
    return -1;
}

double TSweepPlan::RFFrequency(int k) const {
    if (k < 0 || k >= Points) return 0;
    int j = 0;
    int s = SegmentOfPoint(k, j);
    return s < 0 ? 0 : Segments_[size_t(s)].Frequency(j);
}

int64_t TSweepPlan::PointStartSlot(int k) const {
    if (Points == 0) return 1 + Timing_.PrePoints;
    if (k >= Points) return PointStartSlot(Points - 1) + 1;
    int j = 0;
    int s = SegmentOfPoint(std::max(k, 0), j);
    return FirstSlot[size_t(s)] + j;
}

double TSweepPlan::SlotFrequency(int64_t slot, int* segment) const {
    int found = -1;
    double f = 0;
    for (size_t s = 0; s < Segments_.size(); ++s) {
        const TDecodedSegment& seg = Segments_[s];
        if (seg.PointCount == 0) continue;
        found = int(s);
        f = seg.Frequency(int(std::clamp<int64_t>(slot - FirstSlot[s], 0, seg.PointCount - 1)));
        if (slot < FirstSlot[s] + seg.PointCount) break;
    }
    if (segment) *segment = found;
    return f;
}

}  // namespace quib
