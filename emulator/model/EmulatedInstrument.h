// emulator/model/EmulatedInstrument.h
#pragma once
#include "emulator/model/EmulatedDevice.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// Identity of the emulated analyzer (a model 3 instrument with the newest firmware).
constexpr uint16_t EmulatedVendorID = 0x20A0;
constexpr uint16_t EmulatedProductID = 0x4118;
inline const std::string EmulatedProduct = "QX7MRL-QUIB 3";
// The firmware's USB library reports its maker's web host name as manufacturer; quib's default
// for the manufacturer setting must equal this text.
inline const std::string EmulatedManufacturer = "quib-usb.example.net";
constexpr uint8_t EmulatedFirmwareMajor = 5;
constexpr uint8_t EmulatedFirmwareMinor = 22;

// Memories of the instrument. The flash holds a boot region [0, FlashStart) that flashing never
// touches, the application area [FlashStart, FlashEnd) and nothing above it. The serial number
// is a string descriptor inside the boot region (length, type, then four UTF-16 characters).
constexpr int FlashSize = 32768;
constexpr int FlashStart = 0x0800;
constexpr int FlashEnd = 0x7800;
constexpr int FlashBlockSize = 64;
constexpr int SerialDescriptorAddress = 0x07F0;
constexpr int EepromSize = 512;
constexpr int MaxDataStage = 64;  // the firmware answers with at most 64 bytes

// The analyzer: its identity, memories and the table of vendor requests it answers. Requests
// it does not know stall, as a real device does, and are counted so tests see them.
class TEmulatedInstrument : public TEmulatedDevice {
public:
    enum class TDirection { In, Out };
    using THandler = int (TEmulatedInstrument::*)(const TUsbSetup&, uint8_t*);
    struct TVendorRequest {
        uint8_t Request;
        TDirection Direction;
        THandler Handler;
        const char* Name;
    };
    // Every vendor request the instrument answers (a request number may have an IN and an
    // OUT row).
    static const std::vector<TVendorRequest>& VendorRequests();

    explicit TEmulatedInstrument(const std::string& serial = "0001");

    std::string Serial() const;  // the four characters of the serial descriptor in flash

    // Stored state (public so tests and later the sweep engine can look inside).
    uint8_t FirmwareMajor = EmulatedFirmwareMajor;
    uint8_t FirmwareMinor = EmulatedFirmwareMinor;
    // Feature byte, a 0 bit means present: bit 0 extended protocol, 1 power levels, 2 automatic
    // premultiplier, 3 temperature sensor, 4..6 modulation. The newest firmware has them all.
    uint8_t Features = 0x80;
    uint8_t MinTimerMult = 30;
    uint8_t SegmentSlots = 40;
    uint32_t Options = 0;               // bit 0 test set ... bits 16-26 switch delay
    double ReferenceClock = 12000000.0; // Hz, as stored by the last clock calibration
    std::array<char, 6> TestString{'Q', 'U', 'I', 'B', ' ', '3'};
    std::vector<uint8_t> Flash;
    std::vector<uint8_t> Eeprom;

    int UnhandledRequests = 0;
    TUsbSetup LastUnhandled;

    std::optional<std::vector<uint8_t>> StringDescriptor(uint8_t index) const override;
    uint32_t FlashChecksum() const;

protected:
    int OtherRequest(const TUsbSetup& setup, uint8_t* data) override;

private:
    int FlashLayout(const TUsbSetup& setup, uint8_t* data);
    int WriteEeprom(const TUsbSetup& setup, uint8_t* data);
    int ReadEeprom(const TUsbSetup& setup, uint8_t* data);
    int SegmentCapacity(const TUsbSetup& setup, uint8_t* data);
    int WriteClock(const TUsbSetup& setup, uint8_t* data);
    int ReadClock(const TUsbSetup& setup, uint8_t* data);
    int WriteOptions(const TUsbSetup& setup, uint8_t* data);
    int ReadOptions(const TUsbSetup& setup, uint8_t* data);
    int Checksum(const TUsbSetup& setup, uint8_t* data);
    int ReadFlash(const TUsbSetup& setup, uint8_t* data);
    int WriteFlash(const TUsbSetup& setup, uint8_t* data);
    int Echo(const TUsbSetup& setup, uint8_t* data);
    int ReadTestString(const TUsbSetup& setup, uint8_t* data);
    int ReadFeatures(const TUsbSetup& setup, uint8_t* data);
    int ReadMinTimerMult(const TUsbSetup& setup, uint8_t* data);
    int IdentifierAddress(const TUsbSetup& setup, uint8_t* data);
    int WriteIdentifier(const TUsbSetup& setup, uint8_t* data);
    int FirmwareVersion(const TUsbSetup& setup, uint8_t* data);
};

}  // namespace quib
