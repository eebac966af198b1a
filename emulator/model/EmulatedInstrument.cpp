// emulator/model/EmulatedInstrument.cpp
#include "emulator/model/EmulatedInstrument.h"

#include <chrono>
#include <cmath>

namespace quib {

std::vector<uint8_t> LittleEndianBytes(uint64_t value, int bytes) {
    std::vector<uint8_t> out(static_cast<size_t>(bytes));
    for (int i = 0; i < bytes; ++i) out[size_t(i)] = uint8_t(value >> (8 * i));
    return out;
}

const std::vector<TEmulatedInstrument::TVendorRequest>& TEmulatedInstrument::VendorRequests() {
    using T = TEmulatedInstrument;
    constexpr TDirection In = TDirection::In, Out = TDirection::Out;
    static const std::vector<TVendorRequest> table = {
        {0, In, -1, &T::FlashLayout, "flash layout"},
        {2, In, -1, &T::IdleSegment, "idle segment"},
        {4, In, -1, &T::LatchMultipliers, "latch multipliers: fixed frequencies"},
        {13, In, -1, &T::StartSweep, "start sweep"},
        {14, In, -1, &T::StopSweep, "stop sweep"},
        {20, In, -1, &T::WriteEeprom, "write EEPROM byte"},
        {21, In, -1, &T::ReadEeprom, "read EEPROM byte"},
        {53, In, -1, &T::ReadDDSWord, "RF tuning word"},
        {58, In, -1, &T::ReadDDSMultiplier, "RF multiplier"},
        {63, In, -1, &T::SegmentCapacity, "segment capacity"},
        {64, Out, TimingBlockBytes, &T::StoreTimingBlock, "timing block"},
        {65, Out, -1, &T::StoreIFWord, "IF word"},
        {66, Out, 5, &T::StoreIFPerMultiplier, "IF word per multiplier"},
        {67, Out, 5, &T::StoreOffsetIF, "offset word of the IF"},
        {68, Out, 5, &T::StoreOffsetReference, "offset word of the reference"},
        {69, Out, 8, &T::WriteClock, "store reference clock"},
        {70, In, -1, &T::ReadClock, "read reference clock"},
        {71, Out, 6, &T::StoreRatioWord, "LO/RF ratio word"},
        {73, Out, -1, &T::StoreSegment, "sweep segment"},
        {75, Out, 7, &T::StoreSyncWord, "sync frequency word"},
        {76, Out, 8, &T::StoreCWWords, "DDS tuning words"},
        {78, Out, -1, &T::WriteOptions, "store option word"},
        {79, In, -1, &T::ReadOptions, "read option word"},
        {88, In, -1, &T::SetLevels, "output levels"},
        {96, In, -1, &T::SetPower, "power"},
        {97, In, -1, &T::SetDetector, "reflection/transmission switch"},
        {98, In, -1, &T::SetDirection, "direction switch"},
        {100, Out, -1, &T::StoreDDSOffMask, "DDS off mask"},
        {102, In, -1, &T::SetAuxSwitches, "auxiliary switch box"},
        {112, In, -1, &T::HardReset, "hard reset"},
        {113, In, -1, &T::SetPremultIndex, "premultiplier"},
        {114, In, -1, &T::ReadPremultIndex, "read premultiplier"},
        {115, In, -1, &T::SetAutoPremult, "automatic premultiplier"},
        {133, In, -1, &T::ReadTemperature, "temperature"},
        {134, In, -1, &T::ReadTemperatureOffset, "read temperature offset"},
        {135, In, -1, &T::SetTemperatureOffset, "store temperature offset"},
        {136, In, -1, &T::ResetTemperatureOffset, "reset temperature offset"},
        {144, In, -1, &T::StartModulation, "start modulation"},
        {145, In, -1, &T::StopModulation, "stop modulation"},
        {146, In, -1, &T::SetModulationValue, "modulation frequency"},
        {147, In, -1, &T::SetModulationValue, "AM amplitude"},
        {148, In, -1, &T::SetModulationValue, "AM degree"},
        {149, In, -1, &T::SetModulationValue, "FM degree"},
        {151, In, -1, &T::ReadChecksum, "flash checksum"},
        {152, In, -1, &T::SetModulationValue, "stack limit"},
        {154, In, -1, &T::SetModulationValue, "modulation delay"},
        {156, In, -1, &T::SetModulationValue, "CW period A"},
        {157, In, -1, &T::SetModulationValue, "CW period B"},
        {158, In, -1, &T::SetModulationValue, "CW period C"},
        {159, In, -1, &T::SetModulationValue, "CW modulation low"},
        {238, In, -1, &T::ReadFlash, "read flash"},
        {238, Out, -1, &T::WriteFlash, "write flash block"},
        {240, In, -1, &T::Echo, "echo"},
        {241, In, -1, &T::ReadTestString, "test string"},
        {242, In, -1, &T::ReadFeatures, "feature byte"},
        {243, In, -1, &T::ReadMinTimerMult, "minimum timer multiplier"},
        {247, In, -1, &T::IdentifierAddress, "identifier address"},
        {248, In, -1, &T::WriteIdentifier, "write identifier"},
        {255, In, -1, &T::FirmwareVersion, "firmware version"},
    };
    return table;
}

TEmulatedInstrument::TEmulatedInstrument(const std::string& serial)
    : TEmulatedDevice(
          TDeviceIdentity{.BcdUSB = 0x0110,
                          .DeviceClass = 0xFF,
                          .MaxPacketSize0 = 8,
                          .VendorID = EmulatedVendorID,
                          .ProductID = EmulatedProductID,
                          .BcdDevice = uint16_t((EmulatedFirmwareMajor << 8) | 0x22),  // BCD 5.22
                          .IManufacturer = 1,
                          .IProduct = 2,
                          .ISerialNumber = 3},
          // Control transfers only: one vendor-specific interface without endpoints.
          TEmulatedConfig{.Value = 1, .Attributes = 0x80, .MaxPower = 100,
                          .Interfaces = {TEmulatedInterface{.Class = 0xFF, .Endpoints = {}}}}),
      Clock([] {
          return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
      }),
      Flash(FirmwareImage(EmulatedFirmwareMajor, EmulatedFirmwareMinor, serial)),
      Eeprom(EepromSize, 0xFF) {
    SetString(1, EmulatedManufacturer);
    SetString(2, EmulatedProduct);
    PowerUp();
}

int64_t TEmulatedInstrument::NowNs() const { return Clock(); }

void TEmulatedInstrument::PowerUp() {
    Live = TVolatileState{};
    Live.PowerUpNs = NowNs();
    Live.PowerOn = Eeprom[0] == 255;  // the power-up setting: 255 generators on, 0 off
    if (TemperatureResetPending) {
        TemperatureOffsetRaw = RawTemperature();
        TemperatureResetPending = false;
    }
}

void TEmulatedInstrument::ApplyFaults(const TEmulatorConfig& config) {
    if (config.FailRequestText != Faults.FailRequestText) FailSeen = 0;
    if (config.EchoFaultText != Faults.EchoFaultText) EchoSeen = 0;
    if (config.FlashFaultText != Faults.FlashFaultText) FlashWritesSeen = 0;
    if (config.DropSync != Faults.DropSync) SyncDropsSeen = 0;
    Faults = config;
}

bool TEmulatedInstrument::FaultFires(int& seen, int nth) {
    ++seen;
    return nth == 0 || seen == nth;
}

std::string TEmulatedInstrument::Serial() const {
    std::string s;
    for (int i = 0; i < 4; ++i) s += char(Flash[size_t(SerialDescriptorAddress + 2 + 2 * i)]);
    return s;
}

std::optional<std::vector<uint8_t>> TEmulatedInstrument::StringDescriptor(uint8_t index) const {
    if (index != Identity().ISerialNumber) return TEmulatedDevice::StringDescriptor(index);
    // The serial number is read from flash, so a new identifier shows at once.
    const uint8_t length = Flash[SerialDescriptorAddress];
    if (length < 2 || length > 2 + 2 * 16 || Flash[SerialDescriptorAddress + 1] != 3) return std::nullopt;
    auto begin = Flash.begin() + SerialDescriptorAddress;
    return std::vector<uint8_t>(begin, begin + length);
}

TSweepPlan TEmulatedInstrument::SweepPlan() const {
    return TSweepPlan(Live.Timing, Live.Segments, Live.Words, TClockState{Live.PremultIndex, Live.AutoPremult});
}

int64_t TEmulatedInstrument::SweepTicks() const {
    // 187.5 kHz = 3 ticks per 16 microseconds.
    return (NowNs() - Live.RunStartNs) * 3 / 16000;
}

TRunState TEmulatedInstrument::RunState() const {
    if (Live.Run == TRunState::Sweep && SweepTicks() >= SweepPlan().EndTick()) return TRunState::Idle;
    return Live.Run;
}

double TEmulatedInstrument::InstrumentTemperature() const {
    const double seconds = double(NowNs() - Live.PowerUpNs) * 1e-9;
    return 25 + 10 * (1 - std::exp(-seconds / 600));
}

uint16_t TEmulatedInstrument::RawTemperature() const {
    // The host reads raw * step - offset + 20 with the factory offset of 340 degrees.
    return uint16_t(std::lround((InstrumentTemperature() + 320) / TemperatureStep));
}

int TEmulatedInstrument::OtherRequest(const TUsbSetup& setup, uint8_t* data) {
    const TVendorRequest* row = nullptr;
    // Vendor requests to the device itself only.
    if (setup.Type() == 0x40 && (setup.RequestType & 0x1F) == 0) {
        const TDirection direction = setup.IsIn() ? TDirection::In : TDirection::Out;
        for (const TVendorRequest& r : VendorRequests())
            if (r.Request == setup.Request && r.Direction == direction) row = &r;
    }
    if (!row) {
        ++UnhandledRequests;
        LastUnhandled = setup;
        return UsbErrStall;
    }
    ++RequestCounts[setup.Request];
    // An injected failure loses the request on the way: the device does nothing.
    if (setup.Request == Faults.FailRequest && FaultFires(FailSeen, Faults.FailRequestNth)) return UsbErrIO;
    if (!setup.IsIn() && row->DataLength >= 0 && setup.Length != row->DataLength) return UsbErrStall;
    // A sweep that has run its course ends by itself, not by a request.
    if (Live.Run == TRunState::Sweep && RunState() == TRunState::Idle) Live.Run = TRunState::Idle;
    return (this->*row->Handler)(setup, data);
}

}  // namespace quib
