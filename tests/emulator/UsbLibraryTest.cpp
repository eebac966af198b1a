// The emulated instrument through the libusb-0.1 interface, as lanserver and quib see it.
#include "emulator/QuibEmulator.h"
#include "tests/emulator/DeviceTransfers.h"
#include "tests/support/TestFiles.h"

#include "core/ProgramFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <usb.h>

extern "C" const int* usb_get_version(void);  // eight integers: library and driver versions

namespace {

class UsbLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        std::remove(SettingsFile().c_str());
        Rescan("0");  // a replug: every test meets freshly powered analyzers
        Rescan("1");
    }
    void TearDown() override {
        for (usb_dev_handle* h : Open) usb_close(h);
        std::remove(SettingsFile().c_str());
        Rescan("1");
    }

    static std::string SettingsFile() { return quib::ProgramFolder() + "emulator.ini"; }

    // Scans with the number of analyzers the settings file gives.
    static int RescanBySettings(const std::string& settings) {
        quib::test::WriteFileBytes(SettingsFile(), settings);
        unsetenv("QUIB_EMULATOR_DEVICES");
        return usb_find_devices();
    }

    static int Vendor(usb_dev_handle* h, int request, int value = 0, int index = 0) {
        char buffer[64] = {};
        return usb_control_msg(h, 0xC0, request, value, index, buffer, 64, 5000);
    }

    static int VendorOut(usb_dev_handle* h, int request, const std::vector<uint8_t>& bytes, int value = 0,
                         int index = 0) {
        std::vector<char> data(bytes.begin(), bytes.end());
        return usb_control_msg(h, 0x40, request, value, index, data.data(), int(data.size()), 5000);
    }

    static int Rescan(const char* analyzers) {
        setenv("QUIB_EMULATOR_DEVICES", analyzers, 1);
        usb_init();
        usb_find_busses();
        return usb_find_devices();
    }

    static std::vector<struct usb_device*> Devices() {
        std::vector<struct usb_device*> list;
        for (struct usb_bus* bus = usb_get_busses(); bus; bus = bus->next)
            for (struct usb_device* dev = bus->devices; dev; dev = dev->next) list.push_back(dev);
        return list;
    }

    static struct usb_device* Analyzer(int k = 0) {
        for (struct usb_device* dev : Devices())
            if (dev->descriptor.idVendor == 0x20A0 && k-- == 0) return dev;
        return nullptr;
    }

    usb_dev_handle* OpenAnalyzer(int k = 0) {
        struct usb_device* dev = Analyzer(k);
        usb_dev_handle* h = dev ? usb_open(dev) : nullptr;
        if (h) Open.push_back(h);
        return h;
    }

    void Forget(usb_dev_handle* h) { std::erase(Open, h); }

    static std::string StringOf(usb_dev_handle* h, int index, size_t size = 256) {
        char text[256] = {};
        int n = usb_get_string_simple(h, index, text, size);
        return n < 0 ? "error " + std::to_string(n) : std::string(text, size_t(n));
    }

    std::vector<usb_dev_handle*> Open;
};

}  // namespace

TEST_F(UsbLibrary, EnumeratesTheRootHubAndTheAnalyzer) {
    ASSERT_NE(usb_busses, nullptr);
    EXPECT_EQ(usb_get_busses(), usb_busses);
    EXPECT_STREQ(usb_busses->dirname, "001");
    EXPECT_EQ(usb_find_busses(), 0);  // nothing changed since the first scan
    EXPECT_EQ(usb_find_devices(), 0);

    std::vector<struct usb_device*> devices = Devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]->descriptor.idVendor, 0x1D6B);
    struct usb_device* analyzer = devices[1];
    EXPECT_EQ(analyzer->descriptor.idVendor, 0x20A0);
    EXPECT_EQ(analyzer->descriptor.idProduct, 0x4118);
    EXPECT_EQ(analyzer->descriptor.iManufacturer, 1);
    EXPECT_EQ(analyzer->descriptor.iProduct, 2);
    EXPECT_EQ(analyzer->devnum, 2);
    EXPECT_STREQ(analyzer->filename, "002");
    EXPECT_EQ(analyzer->bus, usb_busses);
    ASSERT_NE(analyzer->config, nullptr);
    EXPECT_EQ(analyzer->config->bNumInterfaces, 1);
    EXPECT_EQ(analyzer->config->interface[0].altsetting[0].bInterfaceClass, 0xFF);
    ASSERT_NE(devices[0]->config->interface[0].altsetting[0].endpoint, nullptr);
    EXPECT_EQ(devices[0]->config->interface[0].altsetting[0].endpoint[0].bEndpointAddress, 0x81);

    const int* version = usb_get_version();
    EXPECT_GE(version[0], 1);  // a major of 0 would make quib warn about its USB lock
}

TEST_F(UsbLibrary, ReadsStringsAsSingleByteTexts) {
    usb_dev_handle* h = OpenAnalyzer();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(usb_device(h), Analyzer());
    EXPECT_EQ(StringOf(h, 1), "quib-usb.example.net");
    EXPECT_EQ(StringOf(h, 2), "QX7MRL-QUIB 3");
    EXPECT_EQ(StringOf(h, 3), "0001");
    EXPECT_EQ(StringOf(h, 2, 5), "QX7M");  // buflen - 1 characters and the NUL
    EXPECT_EQ(StringOf(h, 2, 0), "");
    EXPECT_EQ(StringOf(h, 9), "error -32");  // no such string: the device stalls

    char raw[64] = {};
    EXPECT_EQ(usb_get_string(h, 2, 0x0409, raw, sizeof raw), 28);
    EXPECT_EQ(raw[1], USB_DT_STRING);
    unsigned char descriptor[18] = {};
    EXPECT_EQ(usb_get_descriptor(h, USB_DT_DEVICE, 0, descriptor, sizeof descriptor), 18);
    EXPECT_EQ(descriptor[8] | descriptor[9] << 8, 0x20A0);
}

TEST_F(UsbLibrary, ControlTransfersInBothDirections) {
    usb_dev_handle* h = OpenAnalyzer();
    ASSERT_NE(h, nullptr);
    char buffer[64] = {};
    EXPECT_EQ(usb_control_msg(h, 0xC0, 255, 0, 0, buffer, 64, 5000), 2);
    EXPECT_EQ(buffer[0], 22);
    EXPECT_EQ(buffer[1], 5);
    // Numbers beyond a byte or a word keep their low bits, as in the setup packet.
    EXPECT_EQ(usb_control_msg(h, 0xC0, 240 + 256, 0x11234, -1, buffer, 64, 5000), 4);
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + 4), (std::vector<unsigned char>{0x34, 0x12, 0xFF, 0xFF}));

    double clock = 12345678.0;
    std::memcpy(buffer, &clock, 8);
    EXPECT_EQ(usb_control_msg(h, 0x40, 69, 0, 0, buffer, 8, 5000), 8);
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(usb_control_msg(h, 0xC0, 70, 0, 0, buffer, 64, 5000), 8);
    double back = 0;
    std::memcpy(&back, buffer, 8);
    EXPECT_EQ(back, clock);

    EXPECT_EQ(usb_control_msg(h, 0xC0, 99, 0, 0, buffer, 64, 5000), -32);
    EXPECT_STREQ(usb_strerror(), "error sending control message: Broken pipe");
    EXPECT_EQ(usb_control_msg(h, 0xC0, 255, 0, 0, buffer, -1, 5000), -22);
    EXPECT_EQ(usb_control_msg(h, 0xC0, 255, 0, 0, nullptr, 64, 5000), -14);
}

TEST_F(UsbLibrary, RefusesClosedAndUnknownHandles) {
    usb_dev_handle* h = OpenAnalyzer();
    ASSERT_NE(h, nullptr);
    Forget(h);
    EXPECT_EQ(usb_close(h), 0);
    char buffer[64];
    EXPECT_EQ(usb_control_msg(h, 0xC0, 255, 0, 0, buffer, 64, 5000), -9);
    EXPECT_EQ(usb_close(h), -9);
    EXPECT_EQ(usb_device(h), nullptr);
    EXPECT_EQ(usb_open(nullptr), nullptr);
}

TEST_F(UsbLibrary, UnpluggedAnalyzerFailsUntilPluggedInAgain) {
    usb_dev_handle* h = OpenAnalyzer();
    ASSERT_NE(h, nullptr);
    char buffer[64] = {};
    EXPECT_EQ(usb_control_msg(h, 0xC0, 20, 7, 0x5A, buffer, 64, 5000), 0);  // EEPROM byte 7

    EXPECT_EQ(Rescan("0"), 1);
    EXPECT_EQ(Devices().size(), 1u);
    EXPECT_EQ(usb_control_msg(h, 0xC0, 255, 0, 0, buffer, 64, 5000), -19);
    EXPECT_STREQ(usb_strerror(), "error sending control message: No such device");

    EXPECT_EQ(Rescan("1"), 1);
    EXPECT_EQ(usb_control_msg(h, 0xC0, 21, 7, 0, buffer, 64, 5000), 1);  // the old handle works again
    EXPECT_EQ(buffer[0], 0x5A);                                          // and the EEPROM kept its byte
}

TEST_F(UsbLibrary, SeveralAnalyzersHaveTheirOwnNumbersAndSerials) {
    EXPECT_EQ(Rescan("2"), 1);
    ASSERT_NE(Analyzer(1), nullptr);
    EXPECT_EQ(Analyzer(0)->devnum, 2);
    EXPECT_EQ(Analyzer(1)->devnum, 3);
    EXPECT_EQ(StringOf(OpenAnalyzer(1), 3), "0002");
    EXPECT_EQ(Rescan("not a number"), 1);  // falls back to one analyzer
    EXPECT_EQ(Analyzer(1), nullptr);
}

TEST_F(UsbLibrary, OneHandleAtATimeClaimsTheInterface) {
    usb_dev_handle* first = OpenAnalyzer();
    usb_dev_handle* second = OpenAnalyzer();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(usb_set_configuration(first, 1), 0);
    EXPECT_EQ(usb_claim_interface(first, 0), 0);
    EXPECT_EQ(usb_claim_interface(second, 0), -16);
    EXPECT_EQ(usb_claim_interface(first, 1), -22);
    EXPECT_EQ(usb_release_interface(second, 0), -22);
    EXPECT_EQ(usb_release_interface(first, 0), 0);
    EXPECT_EQ(usb_claim_interface(second, 0), 0);
    Forget(second);
    usb_close(second);  // closing releases the claim
    EXPECT_EQ(usb_claim_interface(first, 0), 0);
    char buffer[8];
    EXPECT_EQ(usb_bulk_read(first, 0x81, buffer, 8, 100), -2);
}

TEST_F(UsbLibrary, SettingsFilePutsSeveralAnalyzersWithTheirOwnSerialsOnTheBus) {
    RescanBySettings("Devices=3\n");
    ASSERT_NE(Analyzer(2), nullptr);
    EXPECT_EQ(Analyzer(3), nullptr);
    EXPECT_EQ(StringOf(OpenAnalyzer(0), 3), "0001");
    EXPECT_EQ(StringOf(OpenAnalyzer(2), 3), "0003");
    EXPECT_EQ(Analyzer(2)->devnum, 4);

    // The environment, when set, overrides the file (lanserver's tests plug with it).
    EXPECT_EQ(Rescan("1"), 2);
    EXPECT_EQ(Analyzer(1), nullptr);
}

TEST_F(UsbLibrary, AnalyzerUnpluggedInTheSettingsFileVanishesAtTheNextSweepStart) {
    RescanBySettings("");
    usb_dev_handle* h = OpenAnalyzer();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Vendor(h, 13, 2), 0);
    quib::test::WriteFileBytes(SettingsFile(), "Connected=0\n");
    EXPECT_EQ(Vendor(h, 255), 2);   // nothing reads the file between sweeps
    EXPECT_EQ(Vendor(h, 13, 2), -19);
    EXPECT_STREQ(usb_strerror(), "error sending control message: No such device");
    EXPECT_EQ(usb_find_devices(), 1);
    EXPECT_EQ(Analyzer(), nullptr);
    EXPECT_EQ(Devices().size(), 1u);  // the root hub stays
    Forget(h);
    usb_close(h);

    RescanBySettings("Connected=1\n");
    ASSERT_NE(Analyzer(), nullptr);
    usb_dev_handle* again = OpenAnalyzer();
    EXPECT_EQ(Vendor(again, 255), 2);
}

TEST_F(UsbLibrary, InjectedFailureReachesTheDeviceOnceAndChangesNothing) {
    RescanBySettings("FailRequest=13@1\n");
    usb_dev_handle* h = OpenAnalyzer();
    ASSERT_NE(h, nullptr);
    // A sweep of only its 255 longest pre-points: it runs for a minute and a half.
    ASSERT_EQ(VendorOut(h, 64, {0, 0, 0, 0, 255, 255, 0}), 7);
    const int before = quibemu_request_count(13);
    EXPECT_EQ(Vendor(h, 13, 2), -5);
    EXPECT_STREQ(usb_strerror(), "error sending control message: Input/output error");
    EXPECT_EQ(quibemu_request_count(13), before + 1);
    EXPECT_EQ(quibemu_run_state(), QUIBEMU_IDLE);
    EXPECT_EQ(Vendor(h, 13, 2), 0);  // the second start goes through
    EXPECT_EQ(quibemu_request_count(13), before + 2);
    EXPECT_EQ(quibemu_run_state(), QUIBEMU_SWEEP);
    EXPECT_EQ(Vendor(h, 14), 0);
    EXPECT_EQ(quibemu_request_count(256), -1);
}

TEST_F(UsbLibrary, ReportsTheSweepItDecodedFromTheLoad) {
    using namespace quib::emutest;
    usb_dev_handle* h = OpenAnalyzer();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Vendor(h, 113, ExamplePremultIndex), 0);
    ASSERT_EQ(VendorOut(h, 64, ExampleTiming), 7);
    ASSERT_EQ(VendorOut(h, 66, ExampleIFWord), 5);
    ASSERT_EQ(VendorOut(h, 73, ExampleSegment, 0, 0), 15);

    ASSERT_EQ(quibemu_point_count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(quibemu_point_frequency(i, QUIBEMU_RF), 10e6 * (i + 1), 1e-3) << i;
        EXPECT_NEAR(quibemu_point_frequency(i, QUIBEMU_LO), 10e6 * (i + 1) + 12000, 1e-3) << i;
        EXPECT_EQ(quibemu_point_start_tick(i), 5625 + 1875 * i) << i;
    }
    EXPECT_NEAR(quibemu_point_frequency(3, QUIBEMU_IF), 12000, 1e-3);
    EXPECT_EQ(quibemu_point_start_tick(6), 16875);  // the end
    EXPECT_EQ(quibemu_point_start_tick(7), -1);
    EXPECT_EQ(quibemu_point_frequency(6, QUIBEMU_RF), 0);
    EXPECT_EQ(quibemu_point_frequency(0, 3), 0);

    // Started with the longest pre-points, so it still runs when asked.
    EXPECT_EQ(quibemu_run_state(), QUIBEMU_IDLE);
    ASSERT_EQ(VendorOut(h, 64, {0, 0, 0, 1, 255, 255, 0}), 7);
    EXPECT_EQ(Vendor(h, 13, 2), 0);
    EXPECT_EQ(quibemu_run_state(), QUIBEMU_SWEEP);
    EXPECT_EQ(Vendor(h, 14), 0);
    EXPECT_EQ(quibemu_run_state(), QUIBEMU_IDLE);
}

TEST_F(UsbLibrary, ReportsTheFixedFrequenciesLevelsAndModulation) {
    usb_dev_handle* h = OpenAnalyzer();
    ASSERT_NE(h, nullptr);
    // Premultiplier 3 (index 1), words for 10 MHz (RF) and 10.012 MHz (LO), multipliers 10.
    ASSERT_EQ(Vendor(h, 113, 1), 0);
    EXPECT_EQ(quibemu_cw_frequency(QUIBEMU_RF), 0);  // idle: no fixed frequencies
    EXPECT_EQ(quibemu_level(QUIBEMU_RF), 16383);     // full level after power-up
    const auto word = [](double f) { return uint32_t(std::llround(std::ldexp(f / (10 * 12e6 * 3), 32))); };
    const uint32_t lo = word(10.012e6), rf = word(10e6);
    std::vector<uint8_t> words;
    for (uint32_t w : {lo, rf})
        for (int i = 0; i < 4; ++i) words.push_back(uint8_t(w >> (8 * i)));
    ASSERT_EQ(VendorOut(h, 76, words), 8);
    EXPECT_EQ(Vendor(h, 4, 10 + 256 * 10), 0);
    EXPECT_EQ(quibemu_run_state(), QUIBEMU_CW);
    EXPECT_NEAR(quibemu_cw_frequency(QUIBEMU_RF), 10e6, 0.1);
    EXPECT_NEAR(quibemu_cw_frequency(QUIBEMU_LO), 10.012e6, 0.1);
    EXPECT_EQ(quibemu_cw_frequency(QUIBEMU_IF), 0);

    EXPECT_EQ(Vendor(h, 88, 52, 0), 0);
    EXPECT_EQ(quibemu_level(QUIBEMU_RF), 52);
    EXPECT_EQ(quibemu_level(QUIBEMU_LO), 0);
    EXPECT_EQ(quibemu_level(QUIBEMU_IF), -1);

    EXPECT_EQ(quibemu_modulation_running(), 0);
    Vendor(h, 144, 10);
    EXPECT_EQ(quibemu_modulation_running(), 1);
    Vendor(h, 145);
    EXPECT_EQ(quibemu_modulation_running(), 0);

    EXPECT_EQ(Vendor(h, 14), 0);  // the fixed frequencies end with a stop
    EXPECT_EQ(quibemu_cw_frequency(QUIBEMU_RF), 0);
}
