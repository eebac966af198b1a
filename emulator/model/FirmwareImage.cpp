// emulator/model/FirmwareImage.cpp
#include "emulator/model/FirmwareImage.h"

#include "core/NumberFormat.h"
#include "core/TextFiles.h"

#include <algorithm>

namespace quib {

namespace {

// The emulator runs no code, but checksums, version checks and verification must see content:
// fixed pseudo-random bytes stand in for the boot loader and the firmware.
class TByteStream {
public:
    explicit TByteStream(uint32_t seed) : State(seed ? seed : 1) {}
    uint8_t Next() {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return uint8_t(State >> 24);
    }

private:
    uint32_t State;
};

constexpr uint32_t BootSeed = 0x51B3A7C9;

}  // namespace

std::vector<uint8_t> FirmwareImage(int major, int minor, const std::string& serial) {
    std::vector<uint8_t> flash(FlashSize, 0xFF);
    TByteStream boot(BootSeed);
    for (int a = 0; a < SerialDescriptorAddress; ++a) flash[a] = boot.Next();

    const std::string digits = (serial + "0000").substr(0, 4);
    flash[SerialDescriptorAddress] = SerialDescriptorLength;
    flash[SerialDescriptorAddress + 1] = 3;
    for (int i = 0; i < 4; ++i) {
        flash[SerialDescriptorAddress + 2 + 2 * i] = uint8_t(digits[i]);
        flash[SerialDescriptorAddress + 3 + 2 * i] = 0;
    }

    // Each release has its own code, of its own length, so images and checksums differ.
    const uint32_t version = uint32_t(major & 0xFF) << 8 | uint32_t(minor & 0xFF);
    TByteStream code(0x9E3779B9u ^ (version * 0x01000193u));
    const int codeLength = 0x3000 + 64 * (minor & 0xFF);
    for (int a = FlashStart; a < FlashStart + codeLength && a < VersionAddress; ++a) flash[a] = code.Next();
    flash[VersionAddress] = uint8_t(minor);
    flash[VersionAddress + 1] = uint8_t(major);
    flash[FunctionalWordAddress] = 0xA5;
    flash[FunctionalWordAddress + 1] = 0x5A;
    return flash;
}

uint32_t FlashChecksum(const std::vector<uint8_t>& flash) {
    uint32_t sum = 0;
    const int end = std::min<int>(FlashEnd, int(flash.size()));
    for (int a = FlashStart; a < end; ++a) sum += flash[a];
    return sum;
}

std::string IntelHexOfImage(const std::vector<uint8_t>& image) {
    constexpr int RecordBytes = 16;
    std::string text;
    const int size = std::min<int>(int(image.size()), 0x10000);
    for (int address = 0; address < size; address += RecordBytes) {
        const int count = std::min(RecordBytes, size - address);
        const auto first = image.begin() + address;
        if (std::all_of(first, first + count, [](uint8_t b) { return b == 0xFF; })) continue;
        uint32_t sum = uint32_t(count) + uint32_t(address >> 8) + uint32_t(address & 0xFF);
        std::string record(1, ':');
        record += IntToHex(uint64_t(count), 2);
        record += IntToHex(uint64_t(address), 4);
        record += "00";
        for (int i = 0; i < count; ++i) {
            record += IntToHex(image[size_t(address + i)], 2);
            sum += image[size_t(address + i)];
        }
        record += IntToHex((0x100 - (sum & 0xFF)) & 0xFF, 2);
        text += record + LineEnd;
    }
    text += std::string(":00000001FF") + LineEnd;
    return text;
}

}  // namespace quib
