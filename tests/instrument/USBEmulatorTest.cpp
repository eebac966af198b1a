// quib's USB layer against the emulated analyzer library, loaded by path from the program folder.
#include "instrument/USBDevices.h"

#include "instrument/UUSB.h"
#include "state/InstrumentState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/TestDialogs.h"

#include <gtest/gtest.h>

using namespace quib;
using quib::test::TBoundLibUSB;
using quib::test::TEmulatedAnalyzers;
using quib::test::TRecordingInstrumentView;

namespace {

std::string SerialOfOpenDevice() {
    char text[16] = {};
    GetUSBStringAscii(Instrument.USBHandle, 3, 1033, sizeof text, text);
    return text;
}

class EmulatedBus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Bound.Result, 0);
        Instrument.USBProduct = "QX7MRL-QUIB 3";
    }
    TEmulatedAnalyzers Analyzers{3};
    TBoundLibUSB Bound{QUIB_TEST_EMULATOR};
};

}  // namespace

TEST_F(EmulatedBus, SelectsAndOpensOneOfSeveralAnalyzers) {
    struct Case {
        const char* name;
        std::string serial;
        uint8_t devNum;
        int32_t selected;
        std::string opened;
    } cases[] = {
        {"serial and port", "0002", 3, 1, "0002"},
        {"serial on another port", "0003", 7, 2, "0003"},
        {"unknown serial: the last analyzer with the product", "NONE", 1, 2, "0003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Instrument.USBSerial = c.serial;
        Instrument.USBDevNum = c.devNum;
        ASSERT_TRUE(Find_USB_Devices());
        ASSERT_EQ(Instrument.USBDevices.size(), 3u);  // the root hub is no analyzer
        EXPECT_EQ(Instrument.SelectedDeviceIndex, c.selected);
        EXPECT_EQ(Instrument.USBVendorID, 0x20A0);
        ASSERT_TRUE(OpenUSBDevice());
        EXPECT_EQ(SerialOfOpenDevice(), c.opened);
        std::array<uint8_t, 2> version{};
        GetUSBFirmwareVersion(version);
        EXPECT_EQ(version, (std::array<uint8_t, 2>{5, 22}));
    }
}

TEST_F(EmulatedBus, ANewIdentifierShowsInTheNextSearch) {
    Analyzers.Set(1);
    ASSERT_TRUE(Find_USB_Devices());
    ASSERT_TRUE(OpenUSBDevice());
    WriteUSBIdentifier("AB12");
    ASSERT_TRUE(Find_USB_Devices());
    EXPECT_EQ(Instrument.USBSerial, "AB12");
    EXPECT_FALSE(Instrument.USBDeviceOpen);  // the search closed it
    ASSERT_TRUE(OpenUSBDevice());
    EXPECT_EQ(SerialOfOpenDevice(), "AB12");
}

TEST_F(EmulatedBus, AnAnalyzerThatVanishesIsClosedByTheNextRequest) {
    TRecordingInstrumentView view;
    ASSERT_TRUE(Find_USB_Devices());
    ASSERT_TRUE(OpenUSBDevice());
    Analyzers.Set(0);
    LibUSB().usb_find_devices();
    EXPECT_TRUE(StopUSBSweep());  // it answers as the device was on entry
    EXPECT_FALSE(Instrument.USBDeviceOpen);
    EXPECT_EQ(GetUSBFlashChecksum(), -1);
    EXPECT_FALSE(Find_USB_Devices());
    EXPECT_EQ(view.Status.back(), "No QUIB hardware found on USB buses!");
    Analyzers.Set(1);
    EXPECT_TRUE(Find_USB_Devices());
    EXPECT_TRUE(OpenUSBDevice());
}

TEST_F(EmulatedBus, ALockHeldByAnotherProgramIsAConflict) {
    Analyzers.Set(1);
    ASSERT_TRUE(Find_USB_Devices());
    // Another program holds the analyzer's interface.
    const TLibUSBFunctions& lib = LibUSB();
    struct usb_device* dev = lib.usb_get_busses()->devices->next;
    usb_dev_handle* other = lib.usb_open(dev);
    ASSERT_EQ(lib.usb_claim_interface(other, 0), 0);

    Instrument.USB_LockDisabled = false;
    TTestDialogs dialogs;
    dialogs.AnswerMessage("This QUIB is currently in use by another program.", mrOk, "USB LOCK CONFLICT!");
    EXPECT_FALSE(InitInterface(false));
    EXPECT_FALSE(Instrument.USBDeviceOpen);
    lib.usb_close(other);
}
