#include "emulator/model/EmulatedBus.h"
#include "emulator/model/EmulatedInstrument.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace quib;

namespace {

constexpr uint8_t VendorIn = 0xC0, VendorOut = 0x40, StandardIn = 0x80, StandardOut = 0x00;

struct TTransfer {
    int Result;
    std::vector<uint8_t> Bytes;  // what came back (IN) or nothing
};

TTransfer Transfer(TEmulatedDevice& device, uint8_t type, uint8_t request, uint16_t value, uint16_t index,
                   uint16_t length, std::vector<uint8_t> out = {}) {
    std::vector<uint8_t> data(size_t(length) + 1, 0xEE);
    std::copy(out.begin(), out.end(), data.begin());
    int result = device.ControlTransfer(TUsbSetup{type, request, value, index, length}, data.data());
    TTransfer t{result, {}};
    if ((type & 0x80) && result > 0) t.Bytes.assign(data.begin(), data.begin() + result);
    return t;
}

std::vector<uint8_t> DoubleBytes(double x) {
    std::vector<uint8_t> b(8);
    std::memcpy(b.data(), &x, 8);
    return b;
}

}  // namespace

TEST(EmulatedInstrument, AnswersTheReadRequestsOfItsTable) {
    struct Case {
        uint8_t request;
        uint16_t value, index, length;
        std::vector<uint8_t> expected;
    } cases[] = {
        {255, 0, 0, 64, {22, 5}},                       // firmware 5.22: minor first
        {240, 0x1234, 0xABCD, 64, {0x34, 0x12, 0xCD, 0xAB}},  // echo of wValue and wIndex
        {241, 0, 0, 64, {'Q', 'U', 'I', 'B', ' ', '3'}},
        {242, 0, 0, 64, {0x80}},                        // every feature present (active low)
        {243, 0, 0, 64, {30}},
        {63, 0, 0, 64, {40}},
        {0, 0, 0, 64, {0x00, 0x08, 0x00, 0x78, 64}},    // flash start, end, block size
        {247, 0, 0, 64, {0xF0, 0x07, 0}},               // serial descriptor address
        {79, 0, 0, 64, {0, 0, 0, 0}},
        {70, 0, 0, 64, DoubleBytes(12e6)},
        {21, 0, 0, 64, {0xFF}},                         // erased EEPROM: generators on at power-up
        {255, 0, 0, 1, {22}},                           // cut to the size the host offers
        {240, 1, 2, 0, {}},
    };
    for (const auto& c : cases) {
        TEmulatedInstrument device;
        TTransfer t = Transfer(device, VendorIn, c.request, c.value, c.index, c.length);
        EXPECT_EQ(t.Result, int(c.expected.size())) << int(c.request);
        EXPECT_EQ(t.Bytes, c.expected) << int(c.request);
        EXPECT_EQ(device.UnhandledRequests, 0);
    }
}

TEST(EmulatedInstrument, StallsRequestsItDoesNotKnow) {
    struct Case { uint8_t type, request; } cases[] = {
        {VendorIn, 99},     // no such request
        {VendorOut, 255},   // a read request sent as a write
        {VendorIn, 69},     // a write request sent as a read
        {0xA0, 255},        // class request
        {0xC1, 255},        // vendor request to an interface
        {StandardIn, 12},   // SYNCH_FRAME
    };
    for (const auto& c : cases) {
        TEmulatedInstrument device;
        EXPECT_EQ(Transfer(device, c.type, c.request, 0, 0, 64).Result, UsbErrStall) << int(c.request);
    }
    TEmulatedInstrument device;
    Transfer(device, VendorIn, 99, 7, 8, 64);
    EXPECT_EQ(device.UnhandledRequests, 1);
    EXPECT_EQ(device.LastUnhandled.Request, 99);
    EXPECT_EQ(device.LastUnhandled.Value, 7);
}

TEST(EmulatedInstrument, KeepsWhatIsWrittenToEepromClockAndOptions) {
    TEmulatedInstrument device;
    EXPECT_EQ(Transfer(device, VendorIn, 20, 0, 0, 64).Result, 0);    // power-up setting off
    EXPECT_EQ(Transfer(device, VendorIn, 20, 511, 0x1A5, 64).Result, 0);  // data is the low byte
    EXPECT_EQ(Transfer(device, VendorIn, 21, 0, 0, 64).Bytes, std::vector<uint8_t>{0});
    EXPECT_EQ(Transfer(device, VendorIn, 21, 511, 0, 64).Bytes, std::vector<uint8_t>{0xA5});
    EXPECT_EQ(Transfer(device, VendorIn, 21, 512 + 511, 0, 64).Bytes, std::vector<uint8_t>{0xA5});  // wraps

    EXPECT_EQ(Transfer(device, VendorOut, 69, 0, 0, 8, DoubleBytes(11999876.5)).Result, 8);
    EXPECT_EQ(Transfer(device, VendorIn, 70, 0, 0, 64).Bytes, DoubleBytes(11999876.5));
    EXPECT_EQ(Transfer(device, VendorOut, 69, 0, 0, 7, DoubleBytes(1.0)).Result, UsbErrStall);
    EXPECT_DOUBLE_EQ(device.ReferenceClock, 11999876.5);

    EXPECT_EQ(Transfer(device, VendorOut, 78, 0x001B, 0x0064, 0).Result, 0);
    EXPECT_EQ(Transfer(device, VendorIn, 79, 0, 0, 64).Bytes, (std::vector<uint8_t>{0x1B, 0, 0x64, 0}));
}

TEST(EmulatedInstrument, FlashWritesReachTheApplicationAreaOnly) {
    TEmulatedInstrument device;
    uint32_t checksum = device.FlashChecksum();
    std::vector<uint8_t> block(64);
    for (int i = 0; i < 64; ++i) block[i] = uint8_t(i);

    // A block that straddles the start of the application area: the boot part stays.
    std::vector<uint8_t> bootBefore(device.Flash.begin() + FlashStart - 32, device.Flash.begin() + FlashStart);
    EXPECT_EQ(Transfer(device, VendorOut, 238, 255, FlashStart - 32, 64, block).Result, 64);
    EXPECT_TRUE(std::equal(bootBefore.begin(), bootBefore.end(), device.Flash.begin() + FlashStart - 32));
    EXPECT_EQ(device.Flash[FlashStart], 32);

    // The read-back after the write and a page read see the new bytes.
    std::vector<uint8_t> written(block.begin() + 32, block.end());
    TTransfer readBack = Transfer(device, VendorIn, 238, 238, FlashStart, 32);
    EXPECT_EQ(readBack.Bytes, written);
    TTransfer page = Transfer(device, VendorIn, 238, 0, FlashStart, 64);
    ASSERT_EQ(page.Result, 64);
    EXPECT_TRUE(std::equal(written.begin(), written.end(), page.Bytes.begin()));
    EXPECT_NE(device.FlashChecksum(), checksum);

    // Above the end of the application area nothing is written; above the flash reads erased.
    Transfer(device, VendorOut, 238, 255, FlashEnd, 64, block);
    EXPECT_EQ(device.Flash[FlashEnd], 0xFF);
    EXPECT_EQ(Transfer(device, VendorIn, 238, 0, 0xFFC0, 64).Bytes, std::vector<uint8_t>(64, 0xFF));
    // A write request with another wValue is refused.
    EXPECT_EQ(Transfer(device, VendorOut, 238, 0, FlashStart, 64, block).Result, UsbErrStall);
}

TEST(EmulatedInstrument, ChecksumIsTheByteSumOfTheApplicationArea) {
    TEmulatedInstrument device;
    uint32_t sum = 0;
    for (int a = FlashStart; a < FlashEnd; ++a) sum += device.Flash[a];
    TTransfer t = Transfer(device, VendorIn, 151, 0, 0, 64);
    ASSERT_EQ(t.Result, 4);
    EXPECT_EQ(uint32_t(t.Bytes[0] | t.Bytes[1] << 8 | t.Bytes[2] << 16 | t.Bytes[3] << 24), sum);
}

TEST(EmulatedInstrument, BlockedWordSaysTheFirmwareWorks) {
    // The last two bytes of the application area: 0 would mean "traffic blocked".
    TEmulatedInstrument device;
    TTransfer page = Transfer(device, VendorIn, 238, 0, (FlashEnd - 1) & ~63, 64);
    ASSERT_EQ(page.Result, 64);
    EXPECT_NE(page.Bytes[62] + 256 * page.Bytes[63], 0);
}

TEST(EmulatedInstrument, NewIdentifierBecomesTheSerialString) {
    TEmulatedInstrument device("0042");
    EXPECT_EQ(device.Serial(), "0042");
    EXPECT_EQ(Transfer(device, VendorIn, 248, '1' + 256 * '2', '3' + 256 * '4', 64).Result, 0);
    EXPECT_EQ(device.Serial(), "1234");
    // The characters lie at the address request 247 reports plus 2, 4, 6 and 8.
    EXPECT_EQ(device.Flash[SerialDescriptorAddress + 2], '1');
    EXPECT_EQ(device.Flash[SerialDescriptorAddress + 8], '4');
    TTransfer s = Transfer(device, StandardIn, 6, 0x0303, 0x0409, 255);
    EXPECT_EQ(s.Bytes, (std::vector<uint8_t>{10, 3, '1', 0, '2', 0, '3', 0, '4', 0}));
}

TEST(EmulatedInstrument, DescribesItselfWithStandardRequests) {
    TEmulatedInstrument device;
    TTransfer d = Transfer(device, StandardIn, 6, 0x0100, 0, 64);
    ASSERT_EQ(d.Result, 18);
    EXPECT_EQ(d.Bytes[8] | d.Bytes[9] << 8, EmulatedVendorID);
    EXPECT_EQ(d.Bytes[10] | d.Bytes[11] << 8, EmulatedProductID);
    EXPECT_EQ(d.Bytes[14], 1);  // iManufacturer
    EXPECT_EQ(d.Bytes[15], 2);  // iProduct
    EXPECT_EQ(d.Bytes[16], 3);  // iSerialNumber

    TTransfer c = Transfer(device, StandardIn, 6, 0x0200, 0, 255);
    ASSERT_EQ(c.Result, 18);  // configuration and one interface without endpoints
    EXPECT_EQ(c.Bytes[2], 18);
    EXPECT_EQ(Transfer(device, StandardIn, 6, 0x0200, 0, 9).Result, 9);

    EXPECT_EQ(Transfer(device, StandardIn, 6, 0x0300, 0, 255).Bytes, (std::vector<uint8_t>{4, 3, 0x09, 0x04}));
    TTransfer product = Transfer(device, StandardIn, 6, 0x0302, 0x0409, 255);
    ASSERT_EQ(product.Result, 2 + 2 * int(EmulatedProduct.size()));
    EXPECT_EQ(product.Bytes[2], 'Q');
    EXPECT_EQ(product.Bytes[3], 0);
    EXPECT_EQ(Transfer(device, StandardIn, 6, 0x0304, 0x0409, 255).Result, UsbErrStall);

    EXPECT_EQ(Transfer(device, StandardOut, 9, 1, 0, 0).Result, 0);
    EXPECT_EQ(device.CurrentConfiguration(), 1);
    EXPECT_EQ(Transfer(device, StandardOut, 9, 2, 0, 0).Result, UsbErrStall);
    EXPECT_EQ(Transfer(device, StandardIn, 8, 0, 0, 1).Bytes, std::vector<uint8_t>{1});
}

TEST(EmulatedBus, PlugsAndUnplugsAnalyzersKeepingTheirState) {
    TEmulatedBus bus;
    EXPECT_EQ(bus.Slots().size(), 1u);  // the root hub
    EXPECT_EQ(bus.Slots()[0].Device->Identity().VendorID, 0x1D6B);

    bus.SetAnalyzerCount(2);
    ASSERT_EQ(bus.AnalyzerCount(), 2);
    EXPECT_EQ(bus.Slots()[1].DevNum, 2);
    EXPECT_EQ(bus.Slots()[2].DevNum, 3);
    EXPECT_EQ(bus.Analyzer(0)->Serial(), "0001");
    EXPECT_EQ(bus.Analyzer(1)->Serial(), "0002");
    bus.Analyzer(1)->Eeprom[0] = 0;

    bus.SetAnalyzerCount(1);
    EXPECT_EQ(bus.AnalyzerCount(), 1);
    EXPECT_FALSE(bus.Slots()[2].Attached);
    bus.SetAnalyzerCount(99);  // clamped
    EXPECT_EQ(bus.AnalyzerCount(), TEmulatedBus::MaxAnalyzers);
    EXPECT_EQ(bus.Analyzer(1)->Eeprom[0], 0);
    EXPECT_EQ(bus.Analyzer(TEmulatedBus::MaxAnalyzers), nullptr);
}
