// app/InstrumentProfiles.h
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace quib {

// Instrument profiles (".prf"): the DDS description of a self-built or modified analyzer, carried
// from one installation to another. Fourteen "Key=value" lines ended by CR LF, in a fixed order;
// decimal numbers without padding, flags as 0 or 1. The premultiplier's key is "DDSPreMultN"
// without "=", as installations already in use write it.

// What a profile holds, as the hardware setup's controls show it.
struct TInstrumentProfile {
    std::string RFClockText;      // the RF clock edit's text (MHz)
    int32_t RFMultiplier = 1;     // 1..20, 21 "auto" (combo index + 1)
    int32_t DDSPreMultN = 1;      // premultiplier index 0..10
    int32_t RFDDSType = 2;        // 0 AD9850, 1 AD9851, 2 AD9951
    std::string LOClockText;
    int32_t LOMultiplier = 1;
    int32_t LODDSType = 2;
    int32_t Injection = 0;        // 0 high side, 1 low side
    bool DDS1XOut = false;
    bool DDS2XOut = false;
    bool ControlS11S21 = false;
    bool TestSetAvailable = false;
    bool ControlTestSet = false;
    bool TestSetAuto = false;
};

// The file's bytes.
std::string InstrumentProfileText(const TInstrumentProfile& profile);
// Writes the profile as the whole new content of FileName (created or replaced). False, with
// the old file untouched, when it cannot be written.
bool WriteInstrumentProfile(const std::string& fileName, const TInstrumentProfile& profile);

// What a profile file yields: every key found with a value that converts; the others stay empty,
// so the setting they stand for is left as it is. Flags are True only for the value 1. Keys are
// searched in the file's order, each from the line after the previous one found, wrapping once.
struct TProfileReading {
    std::optional<double> RFClock;  // MHz
    std::optional<int32_t> RFMultiplier;
    std::optional<int32_t> DDSPreMultN;
    std::optional<int32_t> RFDDSType;
    std::optional<double> LOClock;
    std::optional<int32_t> LOMultiplier;
    std::optional<int32_t> LODDSType;
    std::optional<int32_t> Injection;
    std::optional<bool> DDS1XOut;
    std::optional<bool> DDS2XOut;
    std::optional<bool> ControlS11S21;
    std::optional<bool> TestSetAvailable;
    std::optional<bool> ControlTestSet;
    std::optional<bool> TestSetAuto;
};
// False when the file cannot be opened; nothing is read then.
bool ReadInstrumentProfile(const std::string& fileName, TProfileReading& reading);

}  // namespace quib
