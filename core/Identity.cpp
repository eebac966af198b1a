// core/Identity.cpp
#include "core/Identity.h"

#include "app/AppState.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"

namespace quib {

void GetInstallationID(std::string& s) {
    static const char Digits[] = "0123456789ABCDEF";
    s.clear();
    for (size_t i = 0; i < App.InstallationGUID.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
        s.push_back(Digits[App.InstallationGUID[i] >> 4]);
        s.push_back(Digits[App.InstallationGUID[i] & 15]);
    }
}

void BuildClientDescriptor(const TClientInfo& info, std::string& s) {
    s = info.VersionText + "_" + (info.AutoUpdateCheck ? "1" : "0") + "_";
    if (info.InstrumentType > 0) {
        if (info.USBDeviceOpen)
            s += IntToStr(info.FirmwareMajor) + "." + IntToStr(info.FirmwareMinor) + "_" +
                 IntToStr(info.InstrumentType);
        else
            s += "disc_";
        s += info.AuxCodecAvailable ? "E" : "_";
        s += "_";
    } else if (info.InstrumentType == 0) {
        s += "QUIB0_";
    } else if (info.InstrumentType == -1) {
        s += "QF6T_";
    } else {
        s += GetFileBaseName(info.LibraryFileName);
    }
}

}  // namespace quib
