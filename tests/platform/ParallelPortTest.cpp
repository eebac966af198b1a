#include "platform/ParallelPort.h"
#include "platform/ParallelPortFake.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace quib;

namespace {

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(FindParportDevice, MatchesTheKernelsBaseAddress) {
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    WriteText(root / "parport0" / "base-addr", "888\t1912\n");  // 0x378 with its ECP registers
    WriteText(root / "parport1" / "base-addr", "632\t0\n");     // 0x278
    WriteText(root / "parport2" / "base-addr", "garbage\n");
    WriteText(root / "parportX" / "base-addr", "956\n");        // not a port directory
    WriteText(root / "default" / "base-addr", "956\n");
    EXPECT_EQ(FindParportDevice(0x378, root.string()), "/dev/parport0");
    EXPECT_EQ(FindParportDevice(0x278, root.string()), "/dev/parport1");
    EXPECT_EQ(FindParportDevice(0x3BC, root.string()), "");
    EXPECT_EQ(FindParportDevice(0x378, (root / "missing").string()), "");
}

TEST(PpdevPort, MissingDeviceFailsWithItsName) {
    std::string error;
    EXPECT_EQ(TPpdevPort::Open("/nonexistent/parport7", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/parport7"), std::string::npos);
}

class PortTable : public ::testing::Test {
protected:
    void SetUp() override {
        auto port = std::make_unique<TRecordingParallelPort>();
        Port = port.get();
        AttachParallelPort(0x378, std::move(port));
    }
    void TearDown() override { DetachParallelPorts(); }
    TRecordingParallelPort* Port = nullptr;
};

TEST_F(PortTable, AddressesSelectTheRegisters) {
    PortWriteB(0x378, 0x5A);
    PortWriteB(0x37A, 0x04);
    PortWriteB(0x379, 0x11);  // the status register cannot be written
    PortWriteB(0x37B, 0x22);  // beyond the port
    PortWriteB(0x377, 0x33);
    const auto writes = Port->Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].Register, LPTDataRegister);
    EXPECT_EQ(writes[0].Value, 0x5A);
    EXPECT_EQ(writes[1].Register, LPTControlRegister);
    EXPECT_EQ(writes[1].Value, 0x04);

    Port->ScriptStatus({0x80, 0x08});
    Port->SetStatusDefault(0x78);
    EXPECT_EQ(PortReadB(0x379), 0x80);
    EXPECT_EQ(PortReadB(0x379), 0x08);
    EXPECT_EQ(PortReadB(0x379), 0x78);
    EXPECT_EQ(PortReadB(0x378), 0x5A);
    EXPECT_EQ(PortReadB(0x37A), 0x04);
}

TEST_F(PortTable, AddressesWithoutPortLoseWritesAndReadFloating) {
    PortWriteB(0x278, 1);
    EXPECT_EQ(PortReadB(0x279), 0xFF);
    EXPECT_TRUE(Port->Writes().empty());
    EXPECT_TRUE(ParallelPortAvailable(0x378));
    EXPECT_FALSE(ParallelPortAvailable(0x278));
    EXPECT_TRUE(EnableDirectPortAccess(0x378));   // already attached: kept
    EXPECT_FALSE(EnableDirectPortAccess(0x1230)); // no port has this address
    DetachParallelPorts();
    EXPECT_FALSE(ParallelPortAvailable(0x378));
    PortWriteB(0x378, 1);  // the port is gone: nothing happens
}

TEST_F(PortTable, AttachingAgainReplacesThePort) {
    auto second = std::make_unique<TRecordingParallelPort>();
    TRecordingParallelPort* replacement = second.get();
    AttachParallelPort(0x378, std::move(second));  // frees the first fake
    PortWriteB(0x378, 7);
    EXPECT_EQ(replacement->DataWrites(), std::vector<uint8_t>{7});
    AttachParallelPort(0x378, nullptr);
    EXPECT_FALSE(ParallelPortAvailable(0x378));
}

}  // namespace
