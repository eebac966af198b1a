// emulator/plugins/EmuZentrim.cpp
//
// The emulated electronic calibrator: a driver library with the calibrator's 14 exports
// (plugins/CalibratorDLL.h) for the demo and the tests. It is put into the program folder as
// Zentrim.so, beside the emulated analyzer's libusb0.so and its emulator.ini, and finds that
// folder by its own file name. Switching a standard does what connecting it by hand does: it
// writes "DUT=short|open|load|thru" into emulator.ini, which the emulated analyzer reads at its
// next sweep start; so an automatic calibration runs with no hand on the cables.
//
// Zentrim.ini in the same folder (read at every call, "Key=Value" lines, missing keys keep the
// defaults): Mounted= 0 or 1 (a calibrator is attached; default 1), FWVersion= the firmware
// version word (default 0x0301, version 3.1), Temperature= and ReferenceTemperature= in
// degrees Celsius (defaults 25.3 and 25). The memory image is Zentrim.bin (512 bytes); without
// it the calibrator carries a model of its ideal standards (open +1, short -1, load 0, a thru
// without loss or reflection: the emulated analyzer's own standards), and a write of the image
// creates the file.
//
// EmuCallLog() answers the calls received, one per line. Variants: EMU_ZENTRIM_NO_RESET_TEMP
// lacks the optional "_ResetTemp", EMU_ZENTRIM_NO_WRITE_BYTE lacks "_WriteEEPROM_Byte", which a
// library must have.
#define QUIB_CALIBRATOR_DLL_SOURCE
#include "plugins/CalibratorDLL.h"

#include "emulator/model/EmulatorConfig.h"

#include <dlfcn.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace {

using TImage = std::array<uint8_t, ZentrimEEPROMSize>;

std::string CallLog;

void Log(const std::string& line) {
    if (CallLog.size() < 65536) CallLog += line + "\n";
}

// The folder this library was loaded from, with a trailing "/".
std::string OwnFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnFolder), &info) || !info.dli_fname) return "./";
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

struct TSettings {
    bool Mounted = true;
    int32_t FWVersion = 0x0301;
    double Temperature = 25.3;
    double ReferenceTemperature = 25.0;
};

TSettings ReadSettings() {
    TSettings s;
    std::ifstream in(OwnFolder() + "Zentrim.ini");
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = Lower(Trim(line.substr(0, equals)));
        const std::string value = Trim(line.substr(equals + 1));
        try {
            if (key == "mounted") s.Mounted = std::stoi(value) != 0;
            else if (key == "fwversion") s.FWVersion = static_cast<int32_t>(std::stol(value, nullptr, 0));
            else if (key == "temperature") s.Temperature = std::stod(value);
            else if (key == "referencetemperature") s.ReferenceTemperature = std::stod(value);
        } catch (...) {
            // A value that does not read keeps the default.
        }
    }
    return s;
}

void PutFloat(TImage& image, size_t at, float value) { std::memcpy(&image[at], &value, sizeof value); }

// The ideal standards in the layout with 32-bit floats (marker 0x80, layout 1): every spline has
// two points, 1 MHz and 1300 MHz, holding the same value, so it is that value at any frequency.
TImage BuiltInImage() {
    TImage image{};
    image[5] = 0x80;
    image[6] = 1;
    const uint16_t grid[2] = {1, 1300};
    std::memcpy(&image[7], grid, sizeof grid);
    struct TStandard {
        size_t Flags, Y, Z;
        float Re, Im;
    };
    // OPEN, SHORT, LOAD, thru transmission, thru reflection.
    const TStandard standards[] = {
        {17, 26, 42, 1, 0}, {58, 67, 83, -1, 0}, {99, 108, 128, 0, 0}, {148, 157, 177, 1, 0}, {197, 206, 226, 0, 0}};
    for (const TStandard& s : standards) {
        image[s.Flags] = 2 << 4;  // two points, real and imaginary part, an S-parameter
        for (size_t k = 0; k < 2; ++k) {
            PutFloat(image, s.Y + 4 * k, s.Re);
            PutFloat(image, s.Z + 4 * k, s.Im);
        }
    }
    const double date = 45292.5;  // 1 January 2024, noon
    std::memcpy(&image[248], &date, sizeof date);
    uint16_t sum = 0;
    for (size_t i = 5; i <= 255; ++i) sum = static_cast<uint16_t>(sum + image[i]);
    for (size_t i = 261; i <= 511; ++i) sum = static_cast<uint16_t>(sum + image[i]);
    image[256] = static_cast<uint8_t>(sum & 0xFF);
    image[257] = static_cast<uint8_t>(sum >> 8);
    return image;
}

TImage ReadImage() {
    std::ifstream in(OwnFolder() + "Zentrim.bin", std::ios::binary);
    if (!in) return BuiltInImage();
    TImage image{};
    in.read(reinterpret_cast<char*>(image.data()), image.size());
    return image;
}

bool WriteImage(const TImage& image) {
    const std::string name = OwnFolder() + "Zentrim.bin";
    const std::string temporary = name + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), image.size());
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), name.c_str()) == 0;
}

// Connects a standard to the emulated analyzer, as the user's hand would.
bool Connect(const char* standard) {
    return quib::WriteEmulatorSetting(OwnFolder() + "emulator.ini", "DUT", standard);
}

int32_t Clamp(int32_t address) { return address < 0 ? 0 : address >= ZentrimEEPROMSize ? ZentrimEEPROMSize - 1 : address; }

}  // namespace

extern "C" {

QUIB_PLUGIN_API const char* EmuCallLog(void) { return CallLog.c_str(); }

QUIB_PLUGIN_API int32_t _Init(void) {
    Log("_Init");
    return 0;
}

QUIB_PLUGIN_API void _Close(void) { Log("_Close"); }

QUIB_PLUGIN_API uint8_t _Mounted(void) { return ReadSettings().Mounted ? 1 : 0; }

QUIB_PLUGIN_API uint8_t _SetSOLT(int32_t state) {
    Log("_SetSOLT " + std::to_string(state));
    static const char* const Standards[] = {"short", "open", "load", "thru"};
    if (state < 0 || state > 3 || !ReadSettings().Mounted) return 0;
    return Connect(Standards[state]) ? 1 : 0;
}

// The lines CE, C02, C01, C1: CE opens every path; otherwise the lines of a standard connect it.
QUIB_PLUGIN_API int32_t _SetSOLT_raw(int32_t ce, int32_t c02, int32_t c01, uint8_t c1) {
    Log("_SetSOLT_raw " + std::to_string(ce) + " " + std::to_string(c02) + " " + std::to_string(c01) + " " +
        std::to_string(c1));
    if (!ReadSettings().Mounted) return 0;
    const char* standard = "open";
    if (!ce) {
        if (!c01 && c02 && c1) standard = "short";
        else if (c01 && !c02 && c1) standard = "load";
        else if (!c01 && c02 && !c1) standard = "thru";
    }
    return Connect(standard) ? 1 : 0;
}

QUIB_PLUGIN_API double _GetTemp(int32_t which) {
    const TSettings s = ReadSettings();
    return which == 1 ? s.ReferenceTemperature : s.Temperature;
}

#ifndef EMU_ZENTRIM_NO_RESET_TEMP
QUIB_PLUGIN_API void _ResetTemp(void) { Log("_ResetTemp"); }
#endif

QUIB_PLUGIN_API int32_t _GetFWVersion(void) { return ReadSettings().FWVersion; }

QUIB_PLUGIN_API int32_t _ReadEEPROM_Byte(int32_t address) { return ReadImage()[static_cast<size_t>(Clamp(address))]; }

QUIB_PLUGIN_API double _ReadEEPROM_Double(int32_t address) {
    const TImage image = ReadImage();
    double value = 0;
    const int32_t at = Clamp(address) > ZentrimEEPROMSize - 8 ? ZentrimEEPROMSize - 8 : Clamp(address);
    std::memcpy(&value, &image[static_cast<size_t>(at)], sizeof value);
    return value;
}

#ifndef EMU_ZENTRIM_NO_WRITE_BYTE
QUIB_PLUGIN_API int32_t _WriteEEPROM_Byte(int32_t address, uint8_t value) {
    TImage image = ReadImage();
    image[static_cast<size_t>(Clamp(address))] = value;
    return WriteImage(image) ? 0 : -1;
}
#endif

QUIB_PLUGIN_API int32_t _WriteEEPROM_Double(int32_t address, double value) {
    TImage image = ReadImage();
    const int32_t at = Clamp(address) > ZentrimEEPROMSize - 8 ? ZentrimEEPROMSize - 8 : Clamp(address);
    std::memcpy(&image[static_cast<size_t>(at)], &value, sizeof value);
    return WriteImage(image) ? 0 : -1;
}

QUIB_PLUGIN_API int32_t _ReadEEPROM(uint8_t* buffer, int32_t high) {
    Log("_ReadEEPROM " + std::to_string(high));
    if (!buffer || high < 0) return -1;
    const TImage image = ReadImage();
    const size_t count = static_cast<size_t>(high >= ZentrimEEPROMSize ? ZentrimEEPROMSize - 1 : high) + 1;
    std::memcpy(buffer, image.data(), count);
    return 0;
}

QUIB_PLUGIN_API int32_t _WriteEEPROM(uint8_t* buffer, int32_t high) {
    Log("_WriteEEPROM " + std::to_string(high));
    if (!buffer || high < 0) return -1;
    TImage image = ReadImage();
    const size_t count = static_cast<size_t>(high >= ZentrimEEPROMSize ? ZentrimEEPROMSize - 1 : high) + 1;
    std::memcpy(image.data(), buffer, count);
    return WriteImage(image) ? 0 : -1;
}

}  // extern "C"
