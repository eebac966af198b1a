#include "instrument/IntelHex.h"

#include "core/ProgramFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace quib;

TEST(ParseIntelHexFile, RecordsAndTheirResults) {
    struct Case {
        const char* name;
        std::string line;
        int32_t result;
        int32_t address;  // where a byte must have gone, -1 for none
        uint8_t value;
    } cases[] = {
        {"end of file", ":00000001FF", 1, -1, 0},
        {"end of file, lower case and CR", ":00000001ff\r", 1, -1, 0},
        {"one byte 00 at 0", ":0100000000FF", 0, 0, 0x00},
        {"one byte, checksum off by one", ":0100000000FE", -3, -1, 0},
        {"no colon", "0100000000FF", -1, -1, 0},
        {"empty line", "", -1, -1, 0},
        {"extended address record", ":020000021000EC", -2, -1, 0},
        {"three bytes at 0x0800", ":03080000A1B2C3DF", 0, 0x0802, 0xC3},
        {"last byte of the image", ":01FFFF0042BF", 0, 0xFFFF, 0x42},
        {"one byte beyond the image", ":02FFFF0042427C", -5, -1, 0},
        {"not a hex digit in the data", ":01000000G0FF", -4, -1, 0},
        {"not a hex digit in the address", ":01X0000000FF", -4, -1, 0},
        {"cut before the checksum", ":0100000000", -4, -1, 0},
        {"count larger than the line", ":10000000000000", -4, -1, 0},
        {"end record without checksum", ":00000001", -4, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tbuffer image(IntelHexImageSize, 0xFF);
        EXPECT_EQ(ParseIntelHexFile(c.line, image), c.result);
        if (c.address >= 0) {
            EXPECT_EQ(image[static_cast<size_t>(c.address)], c.value);
        }
        if (c.result < 0) {
            EXPECT_EQ(image, tbuffer(IntelHexImageSize, 0xFF));  // a refused record writes nothing at all
        }
    }
}

namespace {

std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = ProgramFolder() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace

TEST(LoadIntelHexImage, LoadsUpToTheEndRecordAndKeepsTheImageOnFailure) {
    tbuffer image(3, 7);

    EXPECT_EQ(LoadIntelHexImage(WriteFile("a.hex", ":0100100055" "9A\r\n:00000001FF\r\n"), image), 1);
    ASSERT_EQ(image.size(), 65536u);
    EXPECT_EQ(image[0x10], 0x55);
    EXPECT_EQ(image[0x11], 0xFF);

    struct Failure {
        const char* name;
        std::string text;
        int32_t result;
    } failures[] = {
        {"no end record", ":0100100055" "9A\n", -8},
        {"bad checksum", ":0100100055" "9B\n:00000001FF\n", -3},
        {"outside the image", ":02FFFF0042427C\n:00000001FF\n", -5},
        {"a blank line before the end", ":0100100055" "9A\n\n:00000001FF\n", -1},
        {"type 2", ":020000021000EC\n:00000001FF\n", -2},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        tbuffer kept(3, 7);
        EXPECT_EQ(LoadIntelHexImage(WriteFile("b.hex", f.text), kept), f.result);
        EXPECT_EQ(kept, tbuffer(3, 7));
    }
    tbuffer kept(3, 7);
    EXPECT_EQ(LoadIntelHexImage(ProgramFolder() + "missing.hex", kept), -7);
    EXPECT_EQ(kept, tbuffer(3, 7));
}

TEST(LoadIntelHexImage, RefusesFilesLargerThanAFirmwareImage) {
    std::string text;
    const std::string record = ":0100100055" "9A\n";
    while (text.size() <= static_cast<size_t>(MaxIntelHexFileSize)) text += record;
    text += ":00000001FF\n";
    tbuffer image;
    EXPECT_EQ(LoadIntelHexImage(WriteFile("big.hex", text), image), -6);
    EXPECT_TRUE(image.empty());
}

TEST(IntelHexLoadingText, ClassicCodesKeepTheirTextNewOnesSayWhy) {
    EXPECT_EQ(IntelHexLoadingText(1), "File loading successful");
    EXPECT_EQ(IntelHexLoadingText(-3), "File loading failed. Error code =-3");
    EXPECT_EQ(IntelHexLoadingText(-1), "File loading failed. Error code =-1");
    EXPECT_EQ(IntelHexLoadingText(-5), "File loading failed. Error code =-5: a record lies outside the firmware image");
    EXPECT_EQ(IntelHexLoadingText(-8), "File loading failed. Error code =-8: the file has no end record");
}
