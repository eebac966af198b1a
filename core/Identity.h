#pragma once
#include "state/AppCodes.h"

#include <cstdint>
#include <string>

namespace quib {

// The installation identifier App.InstallationGUID as text: 8-4-4-4-12 upper-case hex digits,
// without braces.
void GetInstallationID(std::string& s);

// What the update check tells the update service about this installation and its instrument.
struct TClientInfo {
    std::string VersionText;       // program version, "%d.%d.%d.%d"
    bool AutoUpdateCheck = false;  // automatic update checks are on
    int32_t InstrumentType = BuiltInModel0;  // > 0 built-in USB model, 0, -1 QF6T, < -1 instrument library
    bool USBDeviceOpen = false;
    int FirmwareMajor = 0;
    int FirmwareMinor = 0;
    bool AuxCodecAvailable = false;
    std::string LibraryFileName;  // the selected instrument library (InstrumentType < InstrumentTypeQF6T)
};

// Version "_" update flag "_" and the instrument part: for a built-in model
// "<major>.<minor>_<type>" (or "disc_" without the open instrument), then "E" or "_" for the
// auxiliary codec, then "_"; "QUIB0_" for type 0, "QF6T_" for -1, the library's base name for an
// instrument library. Example: "1.2.3.4_1_5.2_3E_".
void BuildClientDescriptor(const TClientInfo& info, std::string& s);

}  // namespace quib
