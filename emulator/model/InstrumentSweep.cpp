// emulator/model/InstrumentSweep.cpp: the requests that load, start and stop a sweep and set
// fixed DDS frequencies.
#include "emulator/model/EmulatedInstrument.h"

#include <cmath>

namespace quib {

namespace {

std::vector<uint8_t> Stage(const TUsbSetup& setup, const uint8_t* data) {
    return std::vector<uint8_t>(data, data + setup.Length);
}

}  // namespace

// The host's idle segment carries the direction it measures next.
int TEmulatedInstrument::IdleSegment(const TUsbSetup& setup, uint8_t*) {
    Live.Switches = uint8_t((Live.Switches & ~SwitchDirectionBit) | (setup.Value & SwitchDirectionBit));
    StopRunning();
    return 0;
}

// The second step of setting both DDS: the words of request 76 go out with these multipliers.
int TEmulatedInstrument::LatchMultipliers(const TUsbSetup& setup, uint8_t*) {
    Live.CWMultRF = uint8_t(setup.Value & 0xFF);
    Live.CWMultLO = uint8_t(setup.Value >> 8);
    Live.Run = TRunState::CW;
    return 0;
}

// The low byte sets the test-set switches for the sweep; a start during a sweep starts again.
int TEmulatedInstrument::StartSweep(const TUsbSetup& setup, uint8_t*) {
    Live.Switches = uint8_t(setup.Value & 0xFF);
    Live.SecondSwitches = uint8_t(setup.Value >> 8);
    Live.Run = TRunState::Sweep;
    Live.RunStartNs = NowNs();
    ++Live.SweepStarts;
    // DropSync: the next n sweeps (counted from the value's last change), or every one.
    Live.SyncDropped = Faults.DropSync == DropSyncAlways || SyncDropsSeen < Faults.DropSync;
    if (Live.SyncDropped && Faults.DropSync != DropSyncAlways) ++SyncDropsSeen;
    return 0;
}

int TEmulatedInstrument::StopSweep(const TUsbSetup&, uint8_t*) {
    StopRunning();
    return 0;
}

double TEmulatedInstrument::FixedDDSFrequency(bool lo) const {
    const uint32_t word = lo ? Live.CWWordLO : Live.CWWordRF;
    const int multiplier = lo ? Live.CWMultLO : Live.CWMultRF;
    return std::ldexp(double(word), -32) * multiplier * DeviceReferenceClock * PremultiplierOfIndex(Live.PremultIndex);
}

// The RF DDS as it runs: the current point during a sweep, the fixed word in CW, else the
// sweep's first point.
void TEmulatedInstrument::CurrentRFWord(uint32_t& word, uint8_t& multiplier) const {
    word = 0;
    multiplier = 1;
    const TRunState state = RunState();
    if (state == TRunState::CW) {
        word = Live.CWWordRF;
        multiplier = Live.CWMultRF;
        return;
    }
    const TSweepPlan plan = SweepPlan();
    if (plan.PointCount() == 0) return;
    int64_t slot = 0;
    if (state == TRunState::Sweep) slot = SweepTicks() / plan.Timing().SlotTicks();
    int s = -1;
    const double f = plan.SlotFrequency(slot, &s);
    const TDecodedSegment& segment = plan.Segments()[size_t(s)];
    const double premult = Live.AutoPremult ? segment.Premult : PremultiplierOfIndex(Live.PremultIndex);
    const double clock = segment.MultRF * DeviceReferenceClock * premult;
    multiplier = uint8_t(segment.MultRF);
    if (clock > 0) word = uint32_t(std::llround(std::ldexp(f / clock, 32)) & 0xFFFFFFFF);
}

int TEmulatedInstrument::ReadDDSWord(const TUsbSetup& setup, uint8_t* data) {
    uint32_t word = 0;
    uint8_t multiplier = 1;
    CurrentRFWord(word, multiplier);
    return Reply(setup, data, LittleEndianBytes(word, 4));
}

int TEmulatedInstrument::ReadDDSMultiplier(const TUsbSetup& setup, uint8_t* data) {
    uint32_t word = 0;
    uint8_t multiplier = 1;
    CurrentRFWord(word, multiplier);
    return Reply(setup, data, {multiplier});
}

int TEmulatedInstrument::SegmentCapacity(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, {uint8_t(SegmentSlotCount)});
}

int TEmulatedInstrument::StoreTimingBlock(const TUsbSetup& setup, uint8_t* data) {
    Live.Timing = TTimingBlock::FromBytes(data);
    StopRunning();
    return setup.Length;
}

int TEmulatedInstrument::StoreIFWord(const TUsbSetup& setup, uint8_t* data) {
    if (setup.Length != 5 && setup.Length != 7) return UsbErrStall;
    Live.Words.IFWord = Stage(setup, data);
    return setup.Length;
}

int TEmulatedInstrument::StoreIFPerMultiplier(const TUsbSetup& setup, uint8_t* data) {
    Live.Words.IFPerMultiplier = SignedLittleEndianValue(data, 5);
    return setup.Length;
}

int TEmulatedInstrument::StoreOffsetIF(const TUsbSetup& setup, uint8_t* data) {
    Live.Words.OffsetIF = SignedLittleEndianValue(data, 5);
    return setup.Length;
}

int TEmulatedInstrument::StoreOffsetReference(const TUsbSetup& setup, uint8_t* data) {
    Live.Words.OffsetReference = SignedLittleEndianValue(data, 5);
    return setup.Length;
}

int TEmulatedInstrument::StoreRatioWord(const TUsbSetup& setup, uint8_t* data) {
    Live.Words.RatioWord = Stage(setup, data);
    return setup.Length;
}

// Slot wValue, wIndex 0 linear (15 bytes) or 1 logarithmic (18 bytes, which fit only the
// first 33 of the 15-byte slots).
int TEmulatedInstrument::StoreSegment(const TUsbSetup& setup, uint8_t* data) {
    const bool log = setup.Index == 1;
    if (setup.Index > 1 || setup.Length != (log ? LogSegmentBytes : LinearSegmentBytes)) return UsbErrStall;
    if (setup.Value > (log ? LastLogSegmentSlot : SegmentSlotCount - 1)) return UsbErrStall;
    TSegmentSlot& slot = Live.Segments[setup.Value];
    slot = TSegmentSlot{};
    slot.Loaded = true;
    slot.Logarithmic = log;
    std::copy(data, data + setup.Length, slot.Bytes.begin());
    return setup.Length;
}

int TEmulatedInstrument::StoreSyncWord(const TUsbSetup& setup, uint8_t* data) {
    Live.Words.SyncWord = Stage(setup, data);
    return setup.Length;
}

// LO word in bytes 0-3, RF word in bytes 4-7; they take effect with request 4.
int TEmulatedInstrument::StoreCWWords(const TUsbSetup& setup, uint8_t* data) {
    Live.CWWordLO = uint32_t(LittleEndianValue(data, 4));
    Live.CWWordRF = uint32_t(LittleEndianValue(data + 4, 4));
    return setup.Length;
}

int TEmulatedInstrument::StoreDDSOffMask(const TUsbSetup& setup, uint8_t*) {
    Live.DDSOffMask = uint8_t(setup.Value & 3);
    return setup.Length;
}

}  // namespace quib
