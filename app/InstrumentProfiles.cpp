// app/InstrumentProfiles.cpp
#include "app/InstrumentProfiles.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/TextFiles.h"

namespace quib {

namespace {

std::string Line(const std::string& key, const std::string& value) { return key + value + LineEnd; }
std::string Flag(bool on) { return on ? "1" : "0"; }

// An integer key whose value lies in [low, high]; anything else counts as missing, so a profile
// from elsewhere can never select a combo entry that does not exist.
std::optional<int32_t> ReadRange(TTextFile& f, const char* key, int32_t low, int32_t high) {
    int32_t value = 0;
    if (!ReadKeyInteger(f, key, value) || value < low || value > high) return std::nullopt;
    return value;
}

std::optional<bool> ReadFlag(TTextFile& f, const char* key) {
    int32_t value = 0;
    if (!ReadKeyInteger(f, key, value)) return std::nullopt;
    return value == 1;
}

std::optional<double> ReadClock(TTextFile& f, const char* key) {
    double value = 0;
    if (!ReadKeyFloat(f, key, value)) return std::nullopt;
    return value;
}

}  // namespace

std::string InstrumentProfileText(const TInstrumentProfile& p) {
    return Line("RFClock=", p.RFClockText) + Line("RFClockMultiplier=", IntToStr(p.RFMultiplier)) +
           Line("DDSPreMultN", IntToStr(p.DDSPreMultN)) + Line("RFDDSType=", IntToStr(p.RFDDSType)) +
           Line("LOClock=", p.LOClockText) + Line("LOClockMultiplier=", IntToStr(p.LOMultiplier)) +
           Line("LODDSType=", IntToStr(p.LODDSType)) + Line("Injection=", IntToStr(p.Injection)) +
           Line("DDS1XOut=", Flag(p.DDS1XOut)) + Line("DDS2XOut=", Flag(p.DDS2XOut)) +
           Line("ControlS11S21=", Flag(p.ControlS11S21)) + Line("TestSetAvailable=", Flag(p.TestSetAvailable)) +
           Line("ControlTestSet=", Flag(p.ControlTestSet)) + Line("TestSetAuto=", Flag(p.TestSetAuto));
}

bool WriteInstrumentProfile(const std::string& fileName, const TInstrumentProfile& profile) {
    return WriteFileAtomically(fileName, InstrumentProfileText(profile));
}

bool ReadInstrumentProfile(const std::string& fileName, TProfileReading& r) {
    TTextFile f;
    if (!OpenTextFile(f, fileName)) return false;
    r = {};
    r.RFClock = ReadClock(f, "RFClock=");
    r.RFMultiplier = ReadRange(f, "RFClockMultiplier=", 1, 21);
    r.DDSPreMultN = ReadRange(f, "DDSPreMultN", 0, 10);
    r.RFDDSType = ReadRange(f, "RFDDSType=", 0, 2);
    r.LOClock = ReadClock(f, "LOClock=");
    r.LOMultiplier = ReadRange(f, "LOClockMultiplier=", 1, 21);
    r.LODDSType = ReadRange(f, "LODDSType=", 0, 2);
    r.Injection = ReadRange(f, "Injection=", 0, 1);
    r.DDS1XOut = ReadFlag(f, "DDS1XOut=");
    r.DDS2XOut = ReadFlag(f, "DDS2XOut=");
    r.ControlS11S21 = ReadFlag(f, "ControlS11S21=");
    r.TestSetAvailable = ReadFlag(f, "TestSetAvailable=");
    r.ControlTestSet = ReadFlag(f, "ControlTestSet=");
    r.TestSetAuto = ReadFlag(f, "TestSetAuto=");
    return true;
}

}  // namespace quib
