// The analyzer's identity, memories and request table, in process.
#include "emulator/model/EmulatedBus.h"
#include "emulator/model/EmulatedInstrument.h"
#include "tests/emulator/DeviceTransfers.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace quib;
using namespace quib::emutest;

namespace {

// Writes an image the way the host's flasher does: blocks of 64 from the application's start
// to the end of the image (cut at its last byte that is not erased).
void FlashImage(TEmulatedInstrument& device, const std::vector<uint8_t>& image) {
    int end = int(image.size());
    while (end > 0 && image[size_t(end - 1)] == 0xFF) --end;
    end = std::min(end, FlashEnd);
    for (int a = FlashStart; a < end; a += FlashBlockSize) {
        std::vector<uint8_t> block(FlashBlockSize, 0xFF);
        for (int i = 0; i < FlashBlockSize && a + i < end; ++i) block[size_t(i)] = image[size_t(a + i)];
        ASSERT_EQ(Out(device, 238, block, 255, uint16_t(a)), FlashBlockSize) << a;
        ASSERT_EQ(In(device, 238, 238, uint16_t(a), FlashBlockSize).Bytes, block) << a;  // read-back
    }
}

// The host's verification: every page of the 32 KB against the image, serial bytes skipped.
int DifferencesToImage(TEmulatedInstrument& device, const std::vector<uint8_t>& image) {
    int differences = 0;
    for (int page = 0; page < FlashSize / 64; ++page) {
        TTransfer t = In(device, 238, 0, uint16_t(64 * page));
        if (t.Result != 64) return -1;
        for (int i = 0; i < 64; ++i) {
            const int a = 64 * page + i;
            const bool serial = a >= SerialDescriptorAddress + 2 && a <= SerialDescriptorAddress + 8 && a % 2 == 0;
            if (!serial && t.Bytes[size_t(i)] != image[size_t(a)]) ++differences;
        }
    }
    return differences;
}

}  // namespace

TEST(EmulatedInstrument, AnswersTheReadRequestsByteExact) {
    struct Case {
        uint8_t request;
        uint16_t value, index, length;
        std::vector<uint8_t> expected;
    } cases[] = {
        {0, 0, 0, 64, {0x00, 0x10, 0x00, 0x7C, 64}},           // flash start, end, block size
        {21, 0, 0, 64, {0xFF}},                                 // power-up setting: generators on
        {53, 0, 0, 64, {0, 0, 0, 0}},                           // no sweep loaded: word 0
        {58, 0, 0, 64, {1}},
        {63, 0, 0, 64, {40}},                                   // segment slots
        {70, 0, 0, 64, DoubleBytes(12e6)},
        {79, 0, 0, 64, {0x13, 0x00, 0x64, 0x00}},               // test set, auto, left, 100 ms
        {114, 0, 0, 64, {9}},                                   // premultiplier off reads as 9
        {133, 0, 0, 64, {0x52, 0x58}},                          // 22610: 25 degrees at power-up
        {134, 0, 0, 64, {0x0A, 0x57, 0, 0}},                    // factory offset 22282, valid
        {145, 3, 0, 64, {115}},                                 // modulation stopped
        {146, 0x1234, 0, 64, {0x34}},
        {148, 0x1234, 7, 64, {0x34}},
        {151, 0, 0, 64, {0xE9, 0xFA, 0x50, 0x00}},              // checksum of firmware 5.22
        {240, 0x1234, 0xABCD, 64, {0x34, 0x12, 0xCD, 0xAB}},    // echo of wValue and wIndex
        {241, 0, 0, 64, {'Q', 'U', 'I', 'B', '-', '3'}},
        {242, 0, 0, 64, {0x00}},                                // every feature present
        {243, 0, 0, 64, {30}},
        {247, 0, 0, 64, {0x00, 0x0F, 0x00}},                    // serial descriptor at 0x0F00
        {255, 0, 0, 64, {22, 5}},                               // firmware 5.22, minor first
        {255, 0, 0, 1, {22}},                                   // cut to what the host offers
        {240, 1, 2, 0, {}},
    };
    for (const auto& c : cases) {
        TEmulatedInstrument device;
        device.Clock = test::TFakeClock::StandingAt(0);
        device.PowerUp();
        TTransfer t = In(device, c.request, c.value, c.index, c.length);
        EXPECT_EQ(t.Result, int(c.expected.size())) << int(c.request);
        EXPECT_EQ(t.Bytes, c.expected) << int(c.request);
    }
}

TEST(EmulatedInstrument, AnswersEveryRequestTheHostSends) {
    // IN requests with plain arguments, and OUT requests with the data stage the host sends.
    const std::vector<uint8_t> inRequests{0,   2,   4,   13,  14,  20,  21,  53,  58,  63,  70,  79,  88,  96,
                                          97,  98,  102, 112, 113, 114, 115, 133, 134, 135, 136, 144, 145, 146,
                                          147, 148, 149, 151, 152, 154, 156, 157, 158, 159, 238, 240, 241, 242,
                                          243, 247, 248, 255};
    const std::vector<std::pair<uint8_t, size_t>> outRequests{{64, 7}, {65, 5}, {65, 7}, {66, 5}, {67, 5},
                                                              {68, 5}, {69, 8}, {71, 6}, {73, 15}, {75, 7},
                                                              {76, 8}, {78, 0}, {100, 0}};
    TEmulatedInstrument device;
    for (uint8_t r : inRequests) EXPECT_GE(In(device, r).Result, 0) << int(r);
    for (const auto& [r, size] : outRequests) {
        std::vector<uint8_t> stage(size, 0);
        if (r == 69) stage = DoubleBytes(12e6);
        EXPECT_EQ(Out(device, r, stage), int(size)) << int(r);
    }
    EXPECT_EQ(Out(device, 73, std::vector<uint8_t>(18, 0), 0, 1), 18);  // a logarithmic segment
    EXPECT_EQ(Out(device, 238, std::vector<uint8_t>(64, 0), 255, FlashStart), 64);
    EXPECT_EQ(device.UnhandledRequests, 0);
}

TEST(EmulatedInstrument, StallsWhatTheFirmwareRefuses) {
    struct Case {
        const char* what;
        uint8_t type, request;
        uint16_t value, index, length;
    } cases[] = {
        {"unknown request", VendorIn, 99, 0, 0, 64},
        {"a read sent as a write", VendorOut, 255, 0, 0, 0},
        {"a write sent as a read", VendorIn, 69, 0, 0, 64},
        {"class request", 0xA0, 255, 0, 0, 64},
        {"vendor request to an interface", 0xC1, 255, 0, 0, 64},
        {"SYNCH_FRAME", StandardIn, 12, 0, 0, 64},
        {"timing block of 6 bytes", VendorOut, 64, 0, 0, 6},
        {"IF word of 6 bytes", VendorOut, 65, 0, 0, 6},
        {"IF word per multiplier of 4 bytes", VendorOut, 66, 0, 0, 4},
        {"clock of 7 bytes", VendorOut, 69, 0, 0, 7},
        {"linear segment in slot 40", VendorOut, 73, 40, 0, 15},
        {"logarithmic segment in slot 33", VendorOut, 73, 33, 1, 18},
        {"linear segment of 18 bytes", VendorOut, 73, 0, 0, 18},
        {"segment of unknown kind", VendorOut, 73, 0, 2, 15},
        {"EEPROM write beyond 511", VendorIn, 20, 512, 0, 64},
        {"EEPROM read beyond 511", VendorIn, 21, 512, 0, 64},
        {"premultiplier index 11", VendorIn, 113, 11, 0, 64},
        {"flash read of another kind", VendorIn, 238, 5, 0, 64},
        {"flash write into the boot region", VendorOut, 238, 255, FlashStart - 64, 64},
        {"flash write beyond the application", VendorOut, 238, 255, FlashEnd - 32, 64},
        {"flash write of another kind", VendorOut, 238, 0, FlashStart, 64},
        {"flash block above the loader's buffer", VendorOut, 238, 255, FlashStart, 129},
        {"modulation request 150", VendorIn, 150, 0, 0, 64},
    };
    for (const auto& c : cases) {
        TEmulatedInstrument device;
        const std::vector<uint8_t> flashBefore = device.Flash;
        EXPECT_EQ(Transfer(device, c.type, c.request, c.value, c.index, c.length,
                           std::vector<uint8_t>(c.length, 0x11)).Result,
                  UsbErrStall)
            << c.what;
        EXPECT_EQ(device.Flash, flashBefore) << c.what;
    }
    TEmulatedInstrument device;
    In(device, 99, 7, 8);
    EXPECT_EQ(device.UnhandledRequests, 1);
    EXPECT_EQ(device.LastUnhandled.Request, 99);
    EXPECT_EQ(device.LastUnhandled.Value, 7);
}

TEST(EmulatedInstrument, KeepsEepromClockAndOptions) {
    TEmulatedInstrument device;
    EXPECT_EQ(In(device, 20, 0, 0).Result, 0);      // power-up setting: off
    EXPECT_EQ(In(device, 20, 511, 0x1A5).Result, 0);  // the data byte is wIndex's low byte
    EXPECT_EQ(In(device, 21, 0).Bytes, std::vector<uint8_t>{0});
    EXPECT_EQ(In(device, 21, 511).Bytes, std::vector<uint8_t>{0xA5});
    EXPECT_EQ(In(device, 21, 1).Bytes, std::vector<uint8_t>{0xFF});

    EXPECT_EQ(Out(device, 69, DoubleBytes(11999876.5)), 8);
    EXPECT_EQ(In(device, 70).Bytes, DoubleBytes(11999876.5));
    EXPECT_EQ(Out(device, 78, {}, 0x001B, 0x0064), 0);
    EXPECT_EQ(In(device, 79).Bytes, (std::vector<uint8_t>{0x1B, 0, 0x64, 0}));

    // Power returns: the memories stay, the generators follow the power-up setting.
    EXPECT_TRUE(device.Live.PowerOn);
    device.PowerUp();
    EXPECT_FALSE(device.Live.PowerOn);
    EXPECT_EQ(In(device, 21, 511).Bytes, std::vector<uint8_t>{0xA5});
    EXPECT_EQ(In(device, 70).Bytes, DoubleBytes(11999876.5));
    EXPECT_EQ(In(device, 79).Bytes, (std::vector<uint8_t>{0x1B, 0, 0x64, 0}));
}

TEST(EmulatedInstrument, FlashesAnImageThatVerifiesAndChangesVersionAndChecksum) {
    TEmulatedInstrument device("0042");
    const std::vector<uint8_t> image = FirmwareImage(5, 21);
    ASSERT_GT(DifferencesToImage(device, image), 0);
    FlashImage(device, image);
    EXPECT_EQ(DifferencesToImage(device, image), 0);  // the serial bytes differ and are skipped
    EXPECT_EQ(In(device, 255).Bytes, (std::vector<uint8_t>{21, 5}));
    TTransfer checksum = In(device, 151);
    ASSERT_EQ(checksum.Result, 4);
    EXPECT_EQ(LittleEndianValue(checksum.Bytes.data(), 4), FlashChecksum(image));
    EXPECT_NE(FlashChecksum(image), FlashChecksum(FirmwareImage(5, 22)));
    EXPECT_EQ(device.Serial(), "0042");  // the boot region is never written

    // The page the host reads for the blocked word ends with a non-zero word.
    TTransfer page = In(device, 238, 0, (FlashEnd - 1) & ~63);
    ASSERT_EQ(page.Result, 64);
    EXPECT_NE(page.Bytes[62] + 256 * page.Bytes[63], 0);
}

TEST(EmulatedInstrument, NewImageLeavesNothingOfALongerOldOne) {
    TEmulatedInstrument device;
    std::vector<uint8_t> image = FirmwareImage(5, 22);
    std::fill(image.begin() + FlashStart + 256, image.begin() + FlashEnd, uint8_t(0xFF));  // a short image
    FlashImage(device, image);
    EXPECT_EQ(DifferencesToImage(device, image), 0);
    EXPECT_EQ(In(device, 255).Bytes, (std::vector<uint8_t>{0xFF, 0xFF}));  // its version bytes are erased
}

TEST(EmulatedInstrument, EveryImageSharesTheBootRegion) {
    // The host refuses to flash an image whose boot region differs from the device's.
    TEmulatedInstrument device("0007");
    for (int minor : {0, 11, 15, 17, 18, 19, 20, 21, 22}) {
        const std::vector<uint8_t> image = FirmwareImage(5, minor);
        for (int a = 0; a < FlashStart; ++a) {
            const bool serial = a >= SerialDescriptorAddress + 2 && a <= SerialDescriptorAddress + 8 && a % 2 == 0;
            if (!serial) {
                ASSERT_EQ(image[size_t(a)], device.Flash[size_t(a)]) << minor << " at " << a;
            }
        }
        EXPECT_EQ(image[VersionAddress], minor);
        EXPECT_EQ(image[VersionAddress + 1], 5);
    }
}

TEST(EmulatedInstrument, NewIdentifierBecomesTheSerialString) {
    TEmulatedInstrument device("0042");
    EXPECT_EQ(device.Serial(), "0042");
    EXPECT_EQ(In(device, 248, '1' + 256 * '2', '3' + 256 * '4').Result, 0);
    EXPECT_EQ(device.Serial(), "1234");
    // The characters lie at the address of request 247 plus 2, 4, 6 and 8.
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

TEST(EmulatedInstrument, IntelHexOfAnImageReadsBackToTheImage) {
    const std::vector<uint8_t> image = FirmwareImage(5, 21);
    const std::string hex = IntelHexOfImage(image);
    std::vector<uint8_t> back(0x10000, 0xFF);
    bool ended = false;
    size_t pos = 0;
    auto pair = [&hex](size_t at) { return uint8_t(std::stoi(hex.substr(at, 2), nullptr, 16)); };
    while (pos < hex.size() && !ended) {
        const size_t eol = hex.find("\r\n", pos);
        ASSERT_NE(eol, std::string::npos);
        ASSERT_EQ(hex[pos], ':');
        const uint8_t count = pair(pos + 1), type = pair(pos + 7);
        const int address = pair(pos + 3) << 8 | pair(pos + 5);
        uint8_t sum = 0;
        for (size_t i = 0; i < 5u + count; ++i) sum = uint8_t(sum + pair(pos + 1 + 2 * i));
        EXPECT_EQ(sum, 0) << hex.substr(pos, eol - pos);  // the checksum byte included
        for (int i = 0; i < count && type == 0; ++i) back[size_t(address + i)] = pair(pos + 9 + 2 * size_t(i));
        ended = type == 1;
        pos = eol + 2;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(pos, hex.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), back.begin()));
}
