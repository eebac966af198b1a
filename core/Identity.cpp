#include "core/Identity.h"

#include "state/AppState.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"

namespace quib {

void GetInstallationID(std::string& s) {
    const auto& g = App.InstallationGUID;
    s = StrToHex(std::string(g.begin(), g.end()));
    // 8-4-4-4-12 digits
    for (size_t at : {20u, 16u, 12u, 8u}) s.insert(at, 1, '-');
}

void BuildClientDescriptor(const TClientInfo& info, std::string& s) {
    s = info.VersionText + "_" + (info.AutoUpdateCheck ? "1" : "0") + "_";
    if (info.InstrumentType > BuiltInModel0) {
        if (info.USBDeviceOpen)
            s += IntToStr(info.FirmwareMajor) + "." + IntToStr(info.FirmwareMinor) + "_" +
                 IntToStr(info.InstrumentType);
        else
            s += "disc_";
        s += info.AuxCodecAvailable ? "E" : "_";
        s += "_";
    } else if (info.InstrumentType == BuiltInModel0) {
        s += "QUIB0_";
    } else if (IsQF6TFamily(info.InstrumentType)) {
        s += "QF6T_";
    } else {
        s += GetFileBaseName(info.LibraryFileName);
    }
}

}  // namespace quib
