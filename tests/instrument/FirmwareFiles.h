// tests/instrument/FirmwareFiles.h
#pragma once
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace quib::test {

// Writes image as an Intel-HEX file of 16-byte data records and an end record; returns its path
// (in the program folder unless name is absolute, e.g. in a firmware folder).
inline std::string WriteHexFile(const std::string& name, const std::vector<uint8_t>& image) {
    const std::string path = !name.empty() && name[0] == '/' ? name : ProgramFolder() + name;
    std::ofstream file(path, std::ios::binary);
    for (size_t address = 0; address < image.size(); address += 16) {
        const size_t count = std::min<size_t>(16, image.size() - address);
        unsigned sum = static_cast<unsigned>(count + (address >> 8) + (address & 0xFF));
        std::string line(1, ':');
        line += IntToHex(count, 2) + IntToHex(address, 4) + "00";
        for (size_t i = 0; i < count; ++i) {
            line += IntToHex(image[address + i], 2);
            sum += image[address + i];
        }
        file << line << IntToHex((0x100 - (sum & 0xFF)) & 0xFF, 2) << "\r\n";
    }
    file << ":00000001FF\r\n";
    return path;
}

}  // namespace quib::test
