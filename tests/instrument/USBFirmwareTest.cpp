#include "instrument/USBFirmware.h"

#include "core/ProgramFolder.h"
#include "instrument/USBDevices.h"
#include "instrument/USBMaintenance.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "tests/instrument/FirmwareFiles.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace quib;
using fakeusb::TReply;
using quib::test::TBoundLibUSB;
using quib::test::TEmulatedAnalyzers;
using quib::test::TFakePerfCounter;
using quib::test::TFakeUSBDevice;
using quib::test::WriteHexFile;

TEST(CheckFirmwareOutdated, ReleaseTablesOfTheModels) {
    struct Case {
        int32_t model;
        std::array<uint8_t, 2> version;
        bool outdated;
        std::array<uint8_t, 2> recommended;  // {9, 9}: left alone
    } cases[] = {
        {2, {4, 6}, true, {4, 7}},     {2, {4, 0}, true, {4, 3}},     {2, {4, 15}, false, {9, 9}},
        {2, {5, 11}, false, {9, 9}},   {3, {5, 11}, true, {5, 15}},   {3, {5, 21}, true, {5, 22}},
        {3, {5, 22}, false, {9, 9}},   {3, {5, 12}, true, {5, 15}},   {3, {4, 7}, false, {9, 9}},
        {1, {4, 7}, true, {4, 15}},    {1, {6, 1}, false, {6, 1}},    {3, {6, 1}, false, {9, 9}},
        {1, {7, 0}, false, {9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + ": " + std::to_string(c.version[0]) + "." + std::to_string(c.version[1]));
        App.InstrumentType = c.model;
        std::array<uint8_t, 2> recommended{9, 9};
        EXPECT_EQ(CheckFirmwareOutdated(c.version, recommended), c.outdated);
        EXPECT_EQ(recommended, c.recommended);
    }
}

TEST(FirmwareFileName, MajorDotMinor) {
    EXPECT_EQ(FirmwareFileName({5, 22}), "QUIB_USB_V5.22.hex");
    EXPECT_EQ(FirmwareFileName({4, 7}), "QUIB_USB_V4.7.hex");
}

namespace {

// A fake analyzer whose application area is 0x100 .. 0x200, written in blocks of 64 bytes.
class FlashWriting : public ::testing::Test {
protected:
    void SetUp() override {
        Device.Open();
        Device.State().Fixed[0] = {{0x00, 0x01, 0x00, 0x02, 0x40}, TReply::Auto, false};
    }
    std::vector<fakeusb::TTransfer> Writes() const {
        std::vector<fakeusb::TTransfer> writes;
        for (const auto& t : Device.Fake->TransfersOf(238))
            if (t.RequestType == 0x40) writes.push_back(t);
        return writes;
    }
    TFakeUSBDevice Device;
    // The flash routines wait 100 ms twice per block; a counter that runs 60 ms ahead at each
    // reading lets them through at once.
    TFakePerfCounter Counter{0, 60000000};
    std::vector<std::string> Status;
    TFlashStatus Sink = [this](const std::string& text) { Status.push_back(text); };
};

}  // namespace

TEST_F(FlashWriting, WritesFromTheStartToTheLastByteThatIsNotErased) {
    std::vector<uint8_t> image(0x200, 0xFF);
    for (int a = 0x100; a <= 0x150; ++a) image[a] = uint8_t(a);
    FlashUSBFirmware(WriteHexFile("fw.hex", image), Sink);

    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].Value, 255);
    EXPECT_EQ(writes[0].Index, 0x100);
    EXPECT_EQ(writes[0].Size, 64);
    EXPECT_EQ(writes[1].Index, 0x140);
    // The last block: the image's bytes, then erased ones.
    EXPECT_EQ(writes[1].Data[0x10], 0x50);
    EXPECT_EQ(writes[1].Data[0x11], 0xFF);
    // Each block is read back with wValue 238.
    const auto all = Device.Fake->TransfersOf(238);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1].RequestType, 0xC0);
    EXPECT_EQ(all[1].Value, 238);
    EXPECT_EQ(all[1].Index, 0x100);
    EXPECT_EQ(all[1].Size, 64);
    EXPECT_NE(std::find(Status.begin(), Status.end(), "File loading successful"), Status.end());
    EXPECT_EQ(Status.back(), "Flashing address 0140...017F hex of 0150 hex");
    // The sweep was stopped first.
    EXPECT_EQ(Device.Fake->Transfers.front().Request, 14);
}

TEST_F(FlashWriting, AnImageLongerThanTheApplicationAreaIsCutAtItsEnd) {
    std::vector<uint8_t> image(0x300, 0x11);
    FlashUSBFirmware(WriteHexFile("fw.hex", image), Sink);
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes.back().Index, 0x1C0);
    EXPECT_EQ(Instrument.FlashImage.size(), 0x200u);
}

TEST_F(FlashWriting, AFileThatDoesNotLoadFlashesNothing) {
    const std::string path = ProgramFolder() + "bad.hex";
    std::ofstream(path) << ":0101000055" "00\n:00000001FF\n";
    FlashUSBFirmware(path, Sink);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Status.back(), "File loading failed. Error code =-3");

    std::ofstream(path) << ":0101000055" "A9\n";  // no end record
    FlashUSBFirmware(path, Sink);
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(Instrument.USBDeviceOpen);
}

TEST_F(FlashWriting, AFailedBlockEndsTheWritingAndClosesTheDevice) {
    std::vector<uint8_t> image(0x200, 0x22);
    auto& replies = Device.State().Queued[238];
    replies.push_back({{}, TReply::Auto, false});  // block 0x100
    replies.push_back({{}, TReply::Auto, false});  // its read-back
    replies.push_back({{}, -EPIPE, false});        // block 0x140 refused
    FlashUSBFirmware(WriteHexFile("fw.hex", image), Sink);
    EXPECT_EQ(Writes().size(), 2u);
    EXPECT_EQ(Device.Fake->TransfersOf(238).size(), 3u);
    EXPECT_FALSE(Instrument.USBDeviceOpen);
    // What follows finds no device.
    EXPECT_THROW(VerifyUSBFlash(ProgramFolder() + "fw.hex"), EUSBError);
}

TEST_F(FlashWriting, WithoutADeviceFlashingRaises) {
    std::vector<uint8_t> image(0x200, 0x22);
    const std::string file = WriteHexFile("fw.hex", image);
    Instrument.USBDeviceOpen = false;
    Instrument.USBProduct = "QX7MRL-QUIB 3";
    EXPECT_THROW(FlashUSBFirmware(file, Sink), EUSBError);
    Instrument.FlashImage.assign(0x200, 0x22);
    try {
        WriteUSBFlash(0x100, 64, Sink);
        ADD_FAILURE() << "no error";
    } catch (const EUSBError& e) {
        EXPECT_NE(std::string(e.what()).find("\"QX7MRL-QUIB 3\""), std::string::npos);
    }
    // Nothing to write: no error.
    WriteUSBFlash(0x200, 64, Sink);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(FlashWriting, VerificationReadsEightOrThirtyTwoKilobytes) {
    std::vector<uint8_t> image(0x200, 0x22);
    const std::string file = WriteHexFile("fw.hex", image);
    VerifyUSBFlash(file);
    EXPECT_EQ(Device.Fake->TransfersOf(238).size(), 128u);
    Device.Fake->Transfers.clear();
    Device.State().Fixed[0] = {{0x00, 0x08, 0x00, 0x78, 0x40}, TReply::Auto, false};
    VerifyUSBFlash(file);
    const auto pages = Device.Fake->TransfersOf(238);
    ASSERT_EQ(pages.size(), 512u);
    EXPECT_EQ(pages.back().Index, 0x7FC0);
    EXPECT_EQ(pages.back().Value, 0);
}

TEST_F(FlashWriting, BlockedInfoComesFromTheLastPageOfTheApplicationArea) {
    std::vector<uint8_t> page(64, 0);
    page[62] = 0x34;
    page[63] = 0x12;
    Device.State().Fixed[238] = {page, TReply::Auto, false};
    uint16_t word = 0;
    EXPECT_TRUE(GetUSBBlockedInfo(word));
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(Device.Fake->TransfersOf(238).back().Index, 0x1C0);
    Device.State().Fixed[238] = {std::vector<uint8_t>(63, 0), TReply::Auto, false};  // a short page
    EXPECT_FALSE(GetUSBBlockedInfo(word));
}

namespace {

// The emulated analyzer, opened, with its flash read into an image that tests change and flash.
class EmulatorFlash : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Bound.Result, 0);
        App.InstrumentType = 3;
        ASSERT_TRUE(Find_USB_Devices());
        ASSERT_TRUE(OpenUSBDevice());
        int32_t address = 0;
        uint8_t extra = 0;
        ASSERT_TRUE(GetUSBIdentifierAddress(address, extra));
        Instrument.SerialStringAddress = address;
        ASSERT_TRUE(ReadUSBFlash());
        Image.assign(Core.FlashReadBuffer.begin(), Core.FlashReadBuffer.end());
        int32_t end = 0;
        GetUSBFlashLayout(Start, end, BlockSize);
        ASSERT_EQ(Start, 0x1000);  // the emulated analyzer's application area starts here
    }
    TEmulatedAnalyzers Analyzers{1};
    TBoundLibUSB Bound{QUIB_TEST_EMULATOR};
    TFakePerfCounter Counter{0, 60000000};
    std::vector<uint8_t> Image;
    int32_t Start = 0, BlockSize = 0;
};

}  // namespace

TEST_F(EmulatorFlash, CheckFlashAndVerifyANewFirmware) {
    for (int a = Start; a < Start + 0x2000; ++a) Image[a] ^= 0x5A;
    const std::string file = WriteHexFile("QUIB_USB_V5.22.hex", Image);
    const int64_t before = GetUSBFlashChecksum();

    std::vector<std::string> status;
    EXPECT_TRUE(CheckUSBFirmwareVersion(file, [&](const std::string& s) { status.push_back(s); }));
    EXPECT_EQ(status.front(), "Reading flash address 0000 hex");
    EXPECT_EQ(status.back(), "Version Check successful!");
    EXPECT_FALSE(VerifyUSBFlash(file));

    FlashUSBFirmware(file, nullptr);
    EXPECT_TRUE(Instrument.USBDeviceOpen);
    EXPECT_TRUE(VerifyUSBFlash(file));
    EXPECT_NE(GetUSBFlashChecksum(), before);
}

TEST_F(EmulatorFlash, BootRegionMustMatchExceptTheSerialNumber) {
    std::vector<uint8_t> serialOnly = Image;
    for (int i = 0; i < 4; ++i) serialOnly[Instrument.SerialStringAddress + 2 * i] = 'Z';
    const std::string serialFile = WriteHexFile("serial.hex", serialOnly);
    EXPECT_TRUE(CheckUSBFirmwareVersion(serialFile, nullptr));
    EXPECT_TRUE(VerifyUSBFlash(serialFile));

    std::vector<uint8_t> otherBoot = Image;
    otherBoot[0x10] ^= 1;
    const std::string bootFile = WriteHexFile("boot.hex", otherBoot);
    EXPECT_FALSE(CheckUSBFirmwareVersion(bootFile, nullptr));
    EXPECT_FALSE(VerifyUSBFlash(bootFile));
}

TEST_F(EmulatorFlash, ADeviceThatVanishesEndsTheCheck) {
    Analyzers.Set(0);
    LibUSB().usb_find_devices();
    const std::string file = WriteHexFile("fw.hex", Image);
    EXPECT_FALSE(CheckUSBFirmwareVersion(file, nullptr));
    EXPECT_FALSE(Instrument.USBDeviceOpen);
}
