#include "instrument/USBDevices.h"

#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/TestDialogs.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace quib;
using TFakeDevice = fakeusb::TDevice;
using quib::test::TFakeUSBDevice;
using quib::test::TRecordingInstrumentView;

namespace {

TFakeDevice Analyzer(const std::string& serial, uint8_t devNum, const std::string& product = "QX7MRL-QUIB 3",
                 uint16_t vendor = 0x20A0) {
    TFakeDevice d;
    d.Serial = serial;
    d.DevNum = devNum;
    d.Product = product;
    d.VendorID = vendor;
    return d;
}

class USBDiscovery : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Device.Bound.Result, 0); }
    fakeusb::TState& Fake() { return Device.State(); }
    TFakeUSBDevice Device;
};

}  // namespace

TEST_F(USBDiscovery, ScanKeepsOnlyAnalyzersAndListsEveryDevice) {
    TFakeDevice otherVendor = Analyzer("9999", 5, "QX7MRL-QUIB", 0x1234);
    otherVendor.ProductID = 0x5678;
    Fake().Devices = {Analyzer("0001", 2, "QX7MRL-QUIB 3 rev B"), Analyzer("0002", 3, "QX7MRL-QUIBX", 0x16C0),
                      Analyzer("0003", 4, "QX7MRL-QUIB", 0x16C0), otherVendor};
    Fake().Devices[2].ProductID = 0x05DC;
    Fake().Devices[3].WithConfig = false;
    std::vector<std::string> lines;
    TDevices devices;
    Instrument.LibUSBLoaded = true;
    ScanUSBBus(&lines, devices);

    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].Product, "QX7MRL-QUIB 3 rev B");
    EXPECT_EQ(devices[0].SerialNumber, "0001");
    EXPECT_EQ(devices[0].Manufacturer, "quib-usb.example.net");
    EXPECT_EQ(devices[0].VendorID, 0x20A0);
    EXPECT_EQ(devices[0].ProductID, 0x4118);
    EXPECT_EQ(devices[0].DevNum, 2);
    EXPECT_EQ(devices[1].Product, "QX7MRL-QUIB");
    EXPECT_EQ(devices[1].DevNum, 4);
    EXPECT_EQ(Fake().OpenHandles, 0);  // every handle of the scan is closed again

    // The other vendor's strings are not read: three string reads for each of three devices.
    int stringReads = 0;
    for (const std::string& call : Fake().Calls) stringReads += call == "usb_get_string_simple";
    EXPECT_EQ(stringReads, 9);

    const std::vector<std::string> expected = {
        "bus/device  idVendor/idProduct",
        "001/002     0x20A0/0x4118",
        "- Manufacturer : quib-usb.example.net",
        "- Product      : QX7MRL-QUIB 3 rev B",
        "- Serial Number: 0001",
        "  wTotalLength:         25",
        "  bNumInterfaces:       1",
        "  bConfigurationValue:  1",
        "  iConfiguration:       0",
        "  bmAttributes:         80h",
        "  MaxPower:             50",
        "    bInterfaceNumber:   0",
        "    bAlternateSetting:  0",
        "    bNumEndpoints:      1",
        "    bInterfaceClass:    255",
        "    bInterfaceSubClass: 0",
        "    bInterfaceProtocol: 0",
        "    iInterface:         0",
        "      bEndpointAddress: 81h",
        "      bmAttributes:     03h",
        "      wMaxPacketSize:   8",
        "      bInterval:        10",
        "      bRefresh:         0",
        "      bSynchAddress:    0",
    };
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(lines[expected.size()], "001/003     0x16C0/0x4118");
    EXPECT_EQ(lines.back(), "  Couldn't retrieve descriptors");
    EXPECT_EQ(lines[lines.size() - 2], "001/005     0x1234/0x5678");
}

TEST_F(USBDiscovery, StringsThatCannotBeRead) {
    TFakeDevice empty = Analyzer("0001", 2, "QX7MRL-QUIB");
    empty.StringSimpleResult[1] = 0;  // no manufacturer text: the scan goes on
    TFakeDevice failing = Analyzer("0002", 3);
    failing.StringSimpleResult[2] = -EPIPE;  // the product cannot be read: the handling ends there
    Fake().Devices = {empty, failing, Analyzer("0003", 4)};
    std::vector<std::string> lines;
    TDevices devices;
    Instrument.LibUSBLoaded = true;
    ScanUSBBus(&lines, devices);

    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].Manufacturer, "");
    EXPECT_EQ(devices[0].SerialNumber, "0001");
    // The device whose handling ended stays as far as it was filled.
    EXPECT_EQ(devices[1].Manufacturer, "quib-usb.example.net");
    EXPECT_EQ(devices[1].Product, "");
    EXPECT_EQ(devices[1].SerialNumber, "");
    EXPECT_EQ(devices[2].SerialNumber, "0003");
    EXPECT_EQ(Fake().OpenHandles, 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "- Unable to fetch manufacturer string"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "- Unable to fetch product string"), lines.end());
}

TEST_F(USBDiscovery, SelectionPasses) {
    struct Case {
        const char* name;
        std::vector<TFakeDevice> bus;
        std::string serial, manufacturer;
        uint8_t devNum;
        int32_t selected;
    } cases[] = {
        {"serial, maker, product and number", {Analyzer("0007", 2), Analyzer("NONE", 3)}, "NONE",
         "quib-usb.example.net", 3, 1},
        {"number differs: the first three still select", {Analyzer("0007", 2), Analyzer("NONE", 3)}, "NONE",
         "quib-usb.example.net", 9, 1},
        {"maker differs: serial and product", {Analyzer("0007", 2), Analyzer("0008", 3)}, "0007", "other maker", 3, 0},
        {"product alone keeps the last match", {Analyzer("0007", 2), Analyzer("0008", 3), Analyzer("0009", 4)},
         "1234", "other maker", 2, 2},
        {"nothing matches: the first device", {Analyzer("0007", 2, "QX7MRL-QUIB"), Analyzer("0008", 3, "QX7MRL-QUIB")},
         "1234", "other maker", 2, 0},
        {"full match beats an earlier partial one", {Analyzer("0005", 2), Analyzer("0005", 7)}, "0005",
         "quib-usb.example.net", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake().Devices = c.bus;
        Instrument.USBSerial = c.serial;
        Instrument.USBManufacturer = c.manufacturer;
        Instrument.USBProduct = "QX7MRL-QUIB 3";
        Instrument.USBDevNum = c.devNum;
        ASSERT_TRUE(Find_USB_Devices());
        ASSERT_EQ(Instrument.USBDevices.size(), c.bus.size());
        EXPECT_EQ(Instrument.SelectedDeviceIndex, c.selected);
        const TFakeDevice& chosen = c.bus[static_cast<size_t>(c.selected)];
        EXPECT_EQ(Instrument.USBSerial, chosen.Serial);
        EXPECT_EQ(Instrument.USBProduct, chosen.Product);
        EXPECT_EQ(Instrument.USBManufacturer, chosen.Manufacturer);
        EXPECT_EQ(Instrument.USBDevNum, chosen.DevNum);
        EXPECT_EQ(Instrument.USBVendorID, chosen.VendorID);
        EXPECT_EQ(Instrument.USBProductID, chosen.ProductID);
    }
}

TEST_F(USBDiscovery, SearchClosesTheOpenDeviceAndReportsAnEmptyBus) {
    TRecordingInstrumentView view;
    Device.Open();
    Fake().Devices.clear();
    Instrument.USBSerial = "0001";
    EXPECT_FALSE(Find_USB_Devices());
    EXPECT_FALSE(Instrument.USBDeviceOpen);
    EXPECT_EQ(Fake().OpenHandles, 0);
    EXPECT_EQ(view.Status, std::vector<std::string>{"No QUIB hardware found on USB buses!"});
    EXPECT_EQ(Instrument.USBSerial, "0001");  // the selection stays

    Instrument.LibUSBLoaded = false;
    EXPECT_FALSE(Find_USB_Devices());
    EXPECT_EQ(view.Status.size(), 1u);
}

TEST_F(USBDiscovery, OpeningByIdentity) {
    TFakeDevice otherMaker = Analyzer("0001", 2);
    otherMaker.Manufacturer = "someone else";
    Fake().Devices = {otherMaker, Analyzer("0002", 3), Analyzer("0003", 4), Analyzer("0004", 5, "QX7MRL-QUIB 3", 0x16C0)};
    struct Case {
        const char* name;
        std::string manufacturer, product;
        uint8_t devNum;
        int32_t result;
        int device;
    } cases[] = {
        {"maker, product and number", "quib-usb.example.net", "QX7MRL-QUIB 3", 4, 0, 2},
        {"no such number", "quib-usb.example.net", "QX7MRL-QUIB 3", 9, 1, -1},
        {"the other maker", "someone else", "QX7MRL-QUIB 3", 2, 0, 0},
        {"no maker and no product: the first with the IDs", "", "", 99, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake().Transfers.clear();
        usb_dev_handle* handle = nullptr;
        EXPECT_EQ(OpenUSBDeviceByIdentity(handle, 0x20A0, c.manufacturer, c.devNum, c.product, 0x4118), c.result);
        EXPECT_EQ(Fake().OpenHandles, c.result == 0 ? 1 : 0);  // every other handle is closed
        if (c.result == 0) {
            ASSERT_NE(handle, nullptr);
            // The kept handle talks to the device that matched.
            char text[8];
            GetUSBStringAscii(handle, 3, 1033, sizeof text, text);
            EXPECT_EQ(Fake().Transfers.back().Device, c.device);
            LibUSB().usb_close(handle);
        }
    }
}

TEST_F(USBDiscovery, OpeningErrorsCarryTheLibraryText) {
    Fake().Devices = {Analyzer("0001", 2)};
    Fake().Devices[0].Openable = false;
    usb_dev_handle* handle = nullptr;
    try {
        OpenUSBDeviceByIdentity(handle, 0x20A0, "quib-usb.example.net", 2, "QX7MRL-QUIB 3", 0x4118);
        ADD_FAILURE() << "no error";
    } catch (const EUSBError& e) {
        EXPECT_STREQ(e.what(), "Warning: cannot open USB device fake library error");
    }

    Fake().Devices[0].Openable = true;
    Device.Queue(6, {}, -EPIPE);
    try {
        OpenUSBDeviceByIdentity(handle, 0x20A0, "quib-usb.example.net", 2, "QX7MRL-QUIB 3", 0x4118);
        ADD_FAILURE() << "no error";
    } catch (const EUSBError& e) {
        EXPECT_STREQ(e.what(), "Warning: cannot query manufacturer for device: fake library error");
    }
    EXPECT_EQ(Fake().OpenHandles, 0);
}

TEST_F(USBDiscovery, OpenUSBDeviceOpensTheSelection) {
    Fake().Devices = {Analyzer("0001", 2), Analyzer("0002", 3)};
    Instrument.USBVendorID = 0x20A0;
    Instrument.USBProductID = 0x4118;
    Instrument.USBProduct = "QX7MRL-QUIB 3";
    Instrument.USBDevNum = 3;
    EXPECT_TRUE(OpenUSBDevice());
    EXPECT_TRUE(Instrument.USBDeviceOpen);
    ASSERT_NE(Instrument.USBHandle, nullptr);
    EXPECT_TRUE(StopUSBSweep());
    EXPECT_EQ(Fake().Transfers.back().Device, 1);

    // Opening again releases the handle held before.
    EXPECT_TRUE(OpenUSBDevice());
    EXPECT_EQ(Fake().OpenHandles, 1);

    Instrument.USBDevNum = 7;
    EXPECT_FALSE(OpenUSBDevice());
    EXPECT_FALSE(Instrument.USBDeviceOpen);
    EXPECT_EQ(Fake().OpenHandles, 0);
}

TEST_F(USBDiscovery, ClaimResults) {
    Device.Open();
    struct Case {
        int library;
        int32_t result;
    } cases[] = {{0, 0}, {-16, -99}, {-1, -99}};
    for (const Case& c : cases) {
        Fake().ClaimResult = c.library;
        EXPECT_EQ(ClaimUSBDevice(), c.result);
    }
    EXPECT_EQ(Fake().Calls.back(), "usb_claim_interface 0");
    CloseUSBDevice();
    EXPECT_EQ(ClaimUSBDevice(), -99);
}
