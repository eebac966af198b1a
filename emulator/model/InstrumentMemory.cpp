// emulator/model/InstrumentMemory.cpp: the requests on the analyzer's identity and memories.
#include "emulator/model/EmulatedInstrument.h"

#include <algorithm>
#include <cstring>

namespace quib {

namespace {

constexpr uint8_t FeaturesAllPresent = 0x00;  // a 0 bit means the feature is there
constexpr uint8_t MinTimerMult = 30;
constexpr uint8_t FlashPageRead = 0;
constexpr uint8_t FlashReadBack = 238;
constexpr uint8_t FlashWrite = 255;
const std::string TestString = "QUIB-3";

}  // namespace

int TEmulatedInstrument::FlashLayout(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data,
                 {uint8_t(FlashStart & 0xFF), uint8_t(FlashStart >> 8), uint8_t(FlashEnd & 0xFF),
                  uint8_t(FlashEnd >> 8), uint8_t(FlashBlockSize)});
}

int TEmulatedInstrument::WriteEeprom(const TUsbSetup& setup, uint8_t*) {
    if (setup.Value >= EepromSize) return UsbErrStall;
    Eeprom[setup.Value] = uint8_t(setup.Index & 0xFF);
    return 0;
}

int TEmulatedInstrument::ReadEeprom(const TUsbSetup& setup, uint8_t* data) {
    if (setup.Value >= EepromSize) return UsbErrStall;
    return Reply(setup, data, {Eeprom[setup.Value]});
}

int TEmulatedInstrument::WriteClock(const TUsbSetup&, uint8_t* data) {
    std::memcpy(&StoredClock, data, 8);  // little-endian IEEE double on both sides
    return 8;
}

int TEmulatedInstrument::ReadClock(const TUsbSetup& setup, uint8_t* data) {
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &StoredClock, 8);
    return Reply(setup, data, bytes);
}

int TEmulatedInstrument::WriteOptions(const TUsbSetup& setup, uint8_t*) {
    Options = uint32_t(setup.Value) | (uint32_t(setup.Index) << 16);
    return setup.Length;
}

int TEmulatedInstrument::ReadOptions(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, LittleEndianBytes(Options, 4));
}

int TEmulatedInstrument::ReadChecksum(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, LittleEndianBytes(Checksum(), 4));
}

// A page read (wValue 0) answers one 64-byte page, the read-back after a block write
// (wValue 238) the block; beyond the flash the bus reads erased bytes.
int TEmulatedInstrument::ReadFlash(const TUsbSetup& setup, uint8_t* data) {
    int limit = 0;
    if (setup.Value == FlashPageRead) limit = FlashBlockSize;
    else if (setup.Value == FlashReadBack) limit = MaxFlashBlock;
    else return UsbErrStall;
    std::vector<uint8_t> bytes(size_t(std::min<int>(setup.Length, limit)), 0xFF);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const size_t address = size_t(setup.Index) + i;
        if (address < Flash.size()) bytes[i] = Flash[address];
    }
    return Reply(setup, data, bytes);
}

// The boot loader writes the application area only. The first block of a new image (at the
// area's start) erases the whole area, so no byte of a longer old image survives a shorter one.
int TEmulatedInstrument::WriteFlash(const TUsbSetup& setup, uint8_t* data) {
    if (setup.Value != FlashWrite || setup.Length == 0 || setup.Length > MaxFlashBlock) return UsbErrStall;
    const int address = setup.Index;
    if (address < FlashStart || address + setup.Length > FlashEnd) return UsbErrStall;
    if (address == FlashStart) std::fill(Flash.begin() + FlashStart, Flash.begin() + FlashEnd, uint8_t(0xFF));
    std::copy(data, data + setup.Length, Flash.begin() + address);
    if (Faults.FlashFault > 0 && FaultFires(FlashWritesSeen, Faults.FlashFault))
        Flash[size_t(address)] = uint8_t(~data[0]);  // a weak cell: only a verify notices
    return setup.Length;
}

int TEmulatedInstrument::Echo(const TUsbSetup& setup, uint8_t* data) {
    std::vector<uint8_t> reply{uint8_t(setup.Value & 0xFF), uint8_t(setup.Value >> 8), uint8_t(setup.Index & 0xFF),
                               uint8_t(setup.Index >> 8)};
    if (Faults.EchoFault != TEchoFaultKind::None && FaultFires(EchoSeen, Faults.EchoFaultNth)) {
        const bool value = Faults.EchoFault != TEchoFaultKind::Index;
        const bool index = Faults.EchoFault != TEchoFaultKind::Value;
        for (size_t i = 0; i < 4; ++i)
            if (i < 2 ? value : index) reply[i] = uint8_t(~reply[i]);
    }
    return Reply(setup, data, reply);
}

int TEmulatedInstrument::ReadTestString(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, std::vector<uint8_t>(TestString.begin(), TestString.end()));
}

int TEmulatedInstrument::ReadFeatures(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, {FeaturesAllPresent});
}

int TEmulatedInstrument::ReadMinTimerMult(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, {MinTimerMult});
}

// The host adds 2 to the address to reach the first character.
int TEmulatedInstrument::IdentifierAddress(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, {uint8_t(SerialDescriptorAddress & 0xFF), uint8_t(SerialDescriptorAddress >> 8), 0});
}

// The four characters travel in wValue (1, 2) and wIndex (3, 4), low byte first.
int TEmulatedInstrument::WriteIdentifier(const TUsbSetup& setup, uint8_t*) {
    const uint8_t chars[4] = {uint8_t(setup.Value & 0xFF), uint8_t(setup.Value >> 8), uint8_t(setup.Index & 0xFF),
                              uint8_t(setup.Index >> 8)};
    Flash[SerialDescriptorAddress] = SerialDescriptorLength;
    Flash[SerialDescriptorAddress + 1] = 3;
    for (int i = 0; i < 4; ++i) {
        Flash[size_t(SerialDescriptorAddress + 2 + 2 * i)] = chars[i];
        Flash[size_t(SerialDescriptorAddress + 3 + 2 * i)] = 0;
    }
    return 0;
}

// Read from the flash at every request, so a new image shows its version at once.
int TEmulatedInstrument::FirmwareVersion(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, {FirmwareMinor(), FirmwareMajor()});
}

}  // namespace quib
