// The serial-port list of the port chooser: kinds from the device names, Bluetooth ids from
// device paths, the natural order and the item texts of the column choice.
#include "files/ComPorts.h"

#include <gtest/gtest.h>

using namespace quib;

namespace {

// Reduces a port list to its names in list order, so a test can compare the order and the
// selection in one expression.
std::vector<std::string> Names(const TCOMS& ports) {
    std::vector<std::string> names;
    for (const TCOM& p : ports) names.push_back(p.PortName);
    return names;
}

// Length decides before the characters do. "COM2" has four characters and "COM10" five, so COM2
// comes first although '1' sorts before '2'. Names of equal length, such as ttyUSB0 and ttyUSB1,
// fall back to character order.
TEST(ComPorts, ShorterNamesSortFirst) {
    struct Case { std::vector<std::string> in, out; } cases[] = {
        {{"COM10", "COM2", "COM1"}, {"COM1", "COM2", "COM10"}},
        {{"COM10", "COM9"}, {"COM9", "COM10"}},
        {{"/dev/ttyUSB1", "/dev/ttyS0", "/dev/ttyUSB0"}, {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"}},
    };
    for (const Case& c : cases) {
        TCOMS ports;
        for (const std::string& n : c.in) ports.push_back({n, 0, "", ""});
        SortPorts(ports);
        EXPECT_EQ(Names(ports), c.out);
    }
}

TEST(ComPorts, KindsFromTheDeviceNames) {
    struct Case { std::string port, friendly; uint8_t kind; } cases[] = {
        {"/dev/ttyS0", "ttyS0", 0},
        {"/dev/ttyUSB0", "FT232R USB UART", 1},
        {"/dev/ttyUSB1", "USB to Bluetooth bridge", 1},  // a later test overrides an earlier one
        {"/dev/rfcomm0", "Bluetooth link", 2},
        {"COM7", "com0com - serial port emulator", 4},
        {"/dev/pts/4", "/dev/pts/4", 4},
    };
    for (const Case& c : cases) {
        TCOMS ports{{c.port, 0, c.friendly, ""}};
        ClassifyPorts(ports);
        // Kind is an eight-bit integer that a stream would print as a character. The casts make a
        // failed check show the number.
        EXPECT_EQ(int(ports[0].Kind), int(c.kind)) << c.friendly;
    }
}

TEST(ComPorts, BluetoothIdsFromDevicePaths) {
    struct Case { const char* path; const char* id; } cases[] = {
        {"BTHENUM\\{00001101}_LOCALMFG&0002\\7&1234&0&001122aabbcc_C00000000\\", "Dev_001122AABBCC"},
        {"USB\\VID_0403&PID_6001\\A1234", ""},                   // no Bluetooth path
        {"BTHENUM\\nounderscore", ""},
        {"BTHENUM\\{x}_noamp", ""},
    };
    // The id is the part between the last '&' and the underscore after it, put in capitals behind
    // "Dev_". A path that lacks either separator gives an empty id.
    for (const Case& c : cases) EXPECT_EQ(ExtractBluetoothId(c.path), c.id) << c.path;
}

TEST(ComPorts, IncomingBluetoothHasNoRemoteDevice) {
    TCOMS ports{{"COM5", 0, "Standard Serial over Bluetooth link", "BTHENUM\\{x}_LOCALMFG&0000\\7&1&0&000000000000_00000000\\"},
                {"COM6", 0, "Standard Serial over Bluetooth link", "BTHENUM\\{x}_LOCALMFG&0002\\7&1&0&0019AABBCCDD_C00000000\\"}};
    // The three calls build on each other: kinds first, then ids, then names. COM5 carries an
    // address of twelve zeros and must end as kind 3 without an id, while COM6 stays kind 2.
    ClassifyPorts(ports);
    ExtractBluetoothIds(ports);
    ResolveBluetoothNames(ports);
    EXPECT_EQ(ports[0].Kind, 3);
    EXPECT_TRUE(ports[0].DeviceId.empty());
    EXPECT_EQ(ports[1].Kind, 2);
    EXPECT_EQ(ports[1].DeviceId, "Dev_0019AABBCCDD");
    // Hidden when its kind is not listed.
    EXPECT_EQ(Names(FilterPorts(ports, 0xFF & ~(1 << 3))), std::vector<std::string>{"COM6"});
}

// The column choice is a bit mask: 1 gives the name padded to 8 characters, 2 the kind padded to
// 11, and 15 all four columns. 0 gives an empty text.
TEST(ComPorts, ItemTextsFollowTheColumns) {
    const TCOM port{"COM3", 1, "USB Serial Port", "Dev_1"};
    EXPECT_EQ(ComPortItemText(port, 1), "COM3    ");
    EXPECT_EQ(ComPortItemText(port, 2), "USB        ");
    EXPECT_EQ(ComPortItemText(port, 15), "COM3    USB        USB Serial Port  Dev_1");
    EXPECT_EQ(ComPortItemText(port, 0), "");
}

TEST(ComPorts, SelectionIgnoresCaseAndTakesTheLastMatch) {
    const TCOMS shown{{"COM1", 0, "", ""}, {"COM3", 0, "", ""}, {"com3", 0, "", ""}};
    EXPECT_EQ(SelectedPortIndex(shown, "com3"), 2);
    EXPECT_EQ(SelectedPortIndex(shown, "COM1"), 0);
    // A name that is not in the list also gives 0, so the result alone does not tell "first entry"
    // from "not found".
    EXPECT_EQ(SelectedPortIndex(shown, "COM9"), 0);
}

}  // namespace
