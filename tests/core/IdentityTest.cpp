#include "core/Identity.h"

#include "state/AppState.h"

#include <gtest/gtest.h>

using namespace quib;

TEST(GetInstallationID, RegistryFormWithoutBraces) {
    App.InstallationGUID = {0x6B, 0x29, 0xFC, 0x40, 0xCA, 0x47, 0x10, 0x67,
                            0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA};
    std::string s;
    GetInstallationID(s);
    EXPECT_EQ(s, "6B29FC40-CA47-1067-B31D-00DD010662DA");
    App.Reset();
}

TEST(BuildClientDescriptor, DescribesTheInstrumentKind) {
    auto info = [](int32_t type, bool open, bool aux, bool autoCheck, std::string lib = {}) {
        TClientInfo i;
        i.VersionText = "1.2.3.4";
        i.InstrumentType = type;
        i.USBDeviceOpen = open;
        i.FirmwareMajor = 5;
        i.FirmwareMinor = 2;
        i.AuxCodecAvailable = aux;
        i.AutoUpdateCheck = autoCheck;
        i.LibraryFileName = std::move(lib);
        return i;
    };
    struct Case { TClientInfo in; std::string expected; } cases[] = {
        {info(3, true, true, true), "1.2.3.4_1_5.2_3E_"},
        {info(2, false, false, false), "1.2.3.4_0_disc___"},
        {info(2, false, true, true), "1.2.3.4_1_disc_E_"},
        {info(0, true, true, true), "1.2.3.4_1_QUIB0_"},
        {info(-1, true, true, false), "1.2.3.4_0_QF6T_"},
        {info(-3, false, false, true, "/opt/quib/dll_devices/MyAnalyzer.so"), "1.2.3.4_1_MyAnalyzer"},
    };
    for (const auto& c : cases) {
        std::string s;
        BuildClientDescriptor(c.in, s);
        EXPECT_EQ(s, c.expected);
    }
}
