// emulator/model/EmulatedInstrument.cpp
#include "emulator/model/EmulatedInstrument.h"

#include <algorithm>
#include <cstring>

namespace quib {

namespace {

constexpr int FirmwareImageLength = 0x4000;  // bytes of "code" in the application area

std::vector<uint8_t> LittleEndian(uint64_t value, int bytes) {
    std::vector<uint8_t> out(bytes);
    for (int i = 0; i < bytes; ++i) out[i] = uint8_t(value >> (8 * i));
    return out;
}

// The flash as shipped: boot loader and firmware are fixed pseudo-random bytes (the emulator
// runs no code, but checksums and page reads must see content), the rest is erased (0xFF).
std::vector<uint8_t> InitialFlash() {
    std::vector<uint8_t> flash(FlashSize, 0xFF);
    uint32_t state = 0x51B3A7C9;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return uint8_t(state >> 24);
    };
    for (int a = 0; a < SerialDescriptorAddress; ++a) flash[a] = next();
    for (int a = FlashStart; a < FlashStart + FirmwareImageLength; ++a) flash[a] = next();
    return flash;
}

}  // namespace

const std::vector<TEmulatedInstrument::TVendorRequest>& TEmulatedInstrument::VendorRequests() {
    using T = TEmulatedInstrument;
    using D = TDirection;
    static const std::vector<TVendorRequest> table = {
        {0, D::In, &T::FlashLayout, "flash layout"},
        {20, D::In, &T::WriteEeprom, "write EEPROM byte"},
        {21, D::In, &T::ReadEeprom, "read EEPROM byte"},
        {63, D::In, &T::SegmentCapacity, "segment capacity"},
        {69, D::Out, &T::WriteClock, "store reference clock"},
        {70, D::In, &T::ReadClock, "read reference clock"},
        {78, D::Out, &T::WriteOptions, "store option word"},
        {79, D::In, &T::ReadOptions, "read option word"},
        {151, D::In, &T::Checksum, "flash checksum"},
        {238, D::In, &T::ReadFlash, "read flash"},
        {238, D::Out, &T::WriteFlash, "write flash block"},
        {240, D::In, &T::Echo, "echo"},
        {241, D::In, &T::ReadTestString, "test string"},
        {242, D::In, &T::ReadFeatures, "feature byte"},
        {243, D::In, &T::ReadMinTimerMult, "minimum timer multiplier"},
        {247, D::In, &T::IdentifierAddress, "identifier address"},
        {248, D::In, &T::WriteIdentifier, "write identifier"},
        {255, D::In, &T::FirmwareVersion, "firmware version"},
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
      Flash(InitialFlash()),
      Eeprom(EepromSize, 0xFF) {
    SetString(1, EmulatedManufacturer);
    SetString(2, EmulatedProduct);
    std::vector<uint8_t> d = MakeStringDescriptor((serial + "0000").substr(0, 4));
    std::copy(d.begin(), d.end(), Flash.begin() + SerialDescriptorAddress);
}

std::string TEmulatedInstrument::Serial() const {
    std::string s;
    for (int i = 0; i < 4; ++i) s += char(Flash[SerialDescriptorAddress + 2 + 2 * i]);
    return s;
}

std::optional<std::vector<uint8_t>> TEmulatedInstrument::StringDescriptor(uint8_t index) const {
    if (index != Identity().ISerialNumber) return TEmulatedDevice::StringDescriptor(index);
    // The serial number is read from flash, so a new identifier shows at once.
    uint8_t length = Flash[SerialDescriptorAddress];
    if (length < 2 || length > 2 + 2 * 16 || Flash[SerialDescriptorAddress + 1] != 3) return std::nullopt;
    auto begin = Flash.begin() + SerialDescriptorAddress;
    return std::vector<uint8_t>(begin, begin + length);
}

uint32_t TEmulatedInstrument::FlashChecksum() const {
    uint32_t sum = 0;
    for (int a = FlashStart; a < FlashEnd; ++a) sum += Flash[a];
    return sum;
}

int TEmulatedInstrument::OtherRequest(const TUsbSetup& setup, uint8_t* data) {
    // Vendor requests to the device itself only.
    if (setup.Type() == 0x40 && (setup.RequestType & 0x1F) == 0) {
        TDirection direction = setup.IsIn() ? TDirection::In : TDirection::Out;
        for (const TVendorRequest& r : VendorRequests())
            if (r.Request == setup.Request && r.Direction == direction) return (this->*r.Handler)(setup, data);
    }
    ++UnhandledRequests;
    LastUnhandled = setup;
    return UsbErrStall;
}

int TEmulatedInstrument::FlashLayout(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data,
                 {uint8_t(FlashStart & 0xFF), uint8_t(FlashStart >> 8), uint8_t(FlashEnd & 0xFF),
                  uint8_t(FlashEnd >> 8), uint8_t(FlashBlockSize)});
}

// The EEPROM address wraps at its size, as the controller's address register does.
int TEmulatedInstrument::WriteEeprom(const TUsbSetup& setup, uint8_t*) {
    Eeprom[setup.Value % EepromSize] = uint8_t(setup.Index & 0xFF);
    return 0;
}

int TEmulatedInstrument::ReadEeprom(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, {Eeprom[setup.Value % EepromSize]});
}

int TEmulatedInstrument::SegmentCapacity(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, {SegmentSlots});
}

int TEmulatedInstrument::WriteClock(const TUsbSetup& setup, uint8_t* data) {
    if (setup.Length != 8) return UsbErrStall;
    std::memcpy(&ReferenceClock, data, 8);  // little-endian IEEE double on both sides
    return 8;
}

int TEmulatedInstrument::ReadClock(const TUsbSetup& setup, uint8_t* data) {
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &ReferenceClock, 8);
    return Reply(setup, data, bytes);
}

int TEmulatedInstrument::WriteOptions(const TUsbSetup& setup, uint8_t*) {
    Options = uint32_t(setup.Value) | (uint32_t(setup.Index) << 16);
    return setup.Length;
}

int TEmulatedInstrument::ReadOptions(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, LittleEndian(Options, 4));
}

int TEmulatedInstrument::Checksum(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, LittleEndian(FlashChecksum(), 4));
}

// A page read (wValue 0) and the read-back after a block write (wValue 238) both return the
// flash from wIndex on; above the flash the bus reads erased bytes.
int TEmulatedInstrument::ReadFlash(const TUsbSetup& setup, uint8_t* data) {
    std::vector<uint8_t> bytes(std::min<int>(setup.Length, MaxDataStage), 0xFF);
    for (size_t i = 0; i < bytes.size(); ++i) {
        size_t address = size_t(setup.Index) + i;
        if (address < Flash.size()) bytes[i] = Flash[address];
    }
    return Reply(setup, data, bytes);
}

// Block write (wValue 255). The boot loader protects itself: only bytes inside the
// application area are written.
int TEmulatedInstrument::WriteFlash(const TUsbSetup& setup, uint8_t* data) {
    if (setup.Value != 255) return UsbErrStall;
    for (int i = 0; i < setup.Length; ++i) {
        int address = setup.Index + i;
        if (address >= FlashStart && address < FlashEnd) Flash[address] = data[i];
    }
    return setup.Length;
}

int TEmulatedInstrument::Echo(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data,
                 {uint8_t(setup.Value & 0xFF), uint8_t(setup.Value >> 8), uint8_t(setup.Index & 0xFF),
                  uint8_t(setup.Index >> 8)});
}

int TEmulatedInstrument::ReadTestString(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, std::vector<uint8_t>(TestString.begin(), TestString.end()));
}

int TEmulatedInstrument::ReadFeatures(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, {Features});
}

int TEmulatedInstrument::ReadMinTimerMult(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, {MinTimerMult});
}

int TEmulatedInstrument::IdentifierAddress(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data,
                 {uint8_t(SerialDescriptorAddress & 0xFF), uint8_t(SerialDescriptorAddress >> 8), 0});
}

// The four characters travel in wValue (1, 2) and wIndex (3, 4), low byte first.
int TEmulatedInstrument::WriteIdentifier(const TUsbSetup& setup, uint8_t*) {
    const uint8_t chars[4] = {uint8_t(setup.Value & 0xFF), uint8_t(setup.Value >> 8), uint8_t(setup.Index & 0xFF),
                              uint8_t(setup.Index >> 8)};
    Flash[SerialDescriptorAddress] = 10;
    Flash[SerialDescriptorAddress + 1] = 3;
    for (int i = 0; i < 4; ++i) {
        Flash[SerialDescriptorAddress + 2 + 2 * i] = chars[i];
        Flash[SerialDescriptorAddress + 3 + 2 * i] = 0;
    }
    return 0;
}

int TEmulatedInstrument::FirmwareVersion(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, {FirmwareMinor, FirmwareMajor});
}

}  // namespace quib
