// instrument/USBFirmware.h
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace quib {

// The analyzer's flash: its firmware is replaced from Intel-HEX files through request 238, in
// pages of 64 bytes for reading and in blocks of the instrument's block size for writing. The
// boot region below the application area is never written, and it must match the new image
// before anything is flashed. The four bytes of the instrument's own serial number
// (Instrument.SerialStringAddress, +2, +4, +6) are skipped by every comparison.

// Where the flash routines report their progress (a status bar); may be empty.
using TFlashStatus = std::function<void(const std::string& text)>;

// The file name of a firmware release: "QUIB_USB_V5.22.hex".
std::string FirmwareFileName(const std::array<uint8_t, 2>& version);

// The word in the last two bytes of the application area's last page: True with it when the
// page could be read. A word of 0 marks the firmware as not functional. Raises the no-device
// error without a device.
bool GetUSBBlockedInfo(uint16_t& word);

// Whether the image in fileName fits the instrument's boot region, which flashing does not
// touch: the first 8 KB of flash are read and compared with the image outside the application
// area. Raises the no-device error without a device.
bool CheckUSBFirmwareVersion(const std::string& fileName, const TFlashStatus& status);

// Loads fileName into Instrument.FlashImage, cuts its trailing 0xFF bytes and everything from the
// end of the application area on, and writes it (WriteUSBFlash). A file that does not load
// flashes nothing. Raises the no-device error without a device.
void FlashUSBFirmware(const std::string& fileName, const TFlashStatus& status);

// Writes Instrument.FlashImage from start on, block by block, each block followed by its
// read-back, with 100 ms waits around each write. A failed transfer ends the writing (the device
// is then closed). Raises the no-device error (product quoted) when there is something to write
// but no device.
void WriteUSBFlash(int32_t start, int32_t blockSize, const TFlashStatus& status);

// Reads the flash (8 KB, or 32 KB when the application area ends above 8 KB) and compares it
// with the image in fileName. True when no byte differs. Raises the no-device error without a
// device.
bool VerifyUSBFlash(const std::string& fileName);

// Whether a newer release of the same model should replace version, and which one: for model
// 2 (major 4) and model 3 (major 5) the next entry of the model's release table above the
// version's minor. Major 6 recommends itself and is not outdated; recommended is left alone
// otherwise.
bool CheckFirmwareOutdated(const std::array<uint8_t, 2>& version, std::array<uint8_t, 2>& recommended);

}  // namespace quib
