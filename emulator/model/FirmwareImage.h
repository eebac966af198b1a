// emulator/model/FirmwareImage.h
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// The analyzer's 32 KB flash. [0, FlashStart) is the boot region, which flashing never
// rewrites; it ends with the serial-number string descriptor (length 10, type 3, then four
// UTF-16 characters whose low bytes lie at SerialDescriptorAddress + 2, + 4, + 6 and + 8).
// [FlashStart, FlashEnd) is the application; its last four bytes hold the firmware version
// (minor, then major) and the word A5 5A that tells the boot loader the firmware is functional
// (0 there blocks USB traffic). Above FlashEnd the flash stays erased.
constexpr int FlashSize = 32768;
constexpr int FlashStart = 0x1000;
constexpr int FlashEnd = 0x7C00;
constexpr int FlashBlockSize = 64;
constexpr int SerialDescriptorAddress = 0x0F00;
constexpr int SerialDescriptorLength = 10;
constexpr int VersionAddress = FlashEnd - 4;         // minor, major
constexpr int FunctionalWordAddress = FlashEnd - 2;  // A5 5A

// The whole flash of a device running firmware major.minor with the given four-character serial
// number: the same boot region for every version, application bytes that differ per version.
// The emulator starts with such a flash, and firmware files written from it flash back exactly.
std::vector<uint8_t> FirmwareImage(int major, int minor, const std::string& serial = "0001");

// 32-bit sum of the application bytes [FlashStart, FlashEnd): what the checksum request answers.
uint32_t FlashChecksum(const std::vector<uint8_t>& flash);

// Intel-HEX text of a flash image: 16-byte data records with CR LF line ends, records that
// would hold only erased bytes (0xFF) left out, then the end record. Images up to 64 KB.
std::string IntelHexOfImage(const std::vector<uint8_t>& image);

}  // namespace quib
