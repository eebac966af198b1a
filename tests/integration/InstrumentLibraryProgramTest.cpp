// The real program started on an instrument library its settings name, driven over the TCP
// command port: what "hardware?" and "timeperpoint" answer for the library, and a sweep of the
// library's device file written to a Touchstone file.
#include "core/NumberFormat.h"
#include "emulator/model/DeviceUnderTest.h"
#include "tests/integration/RemoteClient.h"
#include "tests/support/ProgramHome.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

const std::string TwoPort = std::string(QUIB_EMULATOR_FIXTURES) + "/twoport.s2p";

class InstrumentLibraryProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Home.Prepared);
        Port = FreeBasePort();
        ASSERT_NE(Port, 0);
        std::filesystem::create_directories(Home.Folder + "dll_devices");
    }
    // The library dll_devices/<name>.so with its settings, named by the program's settings as
    // the instrument.
    void UseLibrary(const std::string& name, const std::string& settings) {
        std::filesystem::copy_file(QUIB_EMU_INSTRUMENT, Home.Folder + "dll_devices/" + name + ".so",
                                   std::filesystem::copy_options::overwrite_existing);
        WriteFileBytes(Home.Folder + name + ".ini", settings);
        std::string ini = ReadFileBytes(Home.Folder + "QUIB.ini");
        const size_t at = ini.find("QUIB=3\r\n");
        ASSERT_NE(at, std::string::npos);
        ini.replace(at, 8, "QUIB=" + name + ".so\r\n");
        WriteFileBytes(Home.Folder + "QUIB.ini", ini);
    }
    void StartAndConnect() {
        Quib = std::make_unique<TRemoteQuib>(Home.Folder, Port);
        ASSERT_TRUE(Quib->Process.waitForStarted(10000));
        ASSERT_TRUE(Command.Connect(Port)) << Quib->Process.readAllStandardError().toStdString();
    }

    TProgramHome Home;
    int Port = 0;
    std::unique_ptr<TRemoteQuib> Quib;
    TClient Command;
};

TEST_F(InstrumentLibraryProgram, AnswersForTheLibraryAndSweepsItsDevice) {
    UseLibrary("a_vna", "Name=Alpha\r\nDUT=" + TwoPort + "\r\nStep=5\r\n");
    ASSERT_NO_FATAL_FAILURE(StartAndConnect());

    // Reflection, transmission, both in one sweep and the automatic direction: 15.
    EXPECT_EQ(Command.Send("hardware?"), "online  15 Alpha");
    EXPECT_EQ(Command.Send("timeperpoint 2.5"), "Error Code:  0");
    EXPECT_EQ(Command.Send("range 10000000 60000000"), "Error Code:  0");
    EXPECT_EQ(Command.Send("frame 26 lin"), "Error Code:  0");
    ASSERT_EQ(Command.Send("sweep s11 s21"), "Error Code:  0");
    ASSERT_EQ(Command.Next(), "sweep_complete");
    // The library took the time per point into its settings before the sweep.
    EXPECT_NE(ReadFileBytes(Home.Folder + "a_vna.log").find("TimePerPoint=2.5"), std::string::npos)
        << ReadFileBytes(Home.Folder + "a_vna.log");

    const std::string file = Home.Folder + "library.s2p";
    ASSERT_EQ(Command.Send("writes2p " + file), "Error Code:  0");
    TTouchstone written, device;
    std::string error;
    ASSERT_TRUE(ReadTouchstoneFile(file, written, error)) << error;
    ASSERT_TRUE(ReadTouchstoneFile(TwoPort, device, error)) << error;
    ASSERT_EQ(written.Points.size(), 26u);
    for (size_t k = 0; k < written.Points.size(); ++k) {
        const TSParameters expected = InterpolateTouchstone(device, written.Frequencies[k]);
        EXPECT_NEAR(std::abs(written.Points[k].S11 - expected.S11), 0, 1e-6) << written.Frequencies[k];
        EXPECT_NEAR(std::abs(written.Points[k].S21 - expected.S21), 0, 1e-6) << written.Frequencies[k];
    }

    // A sweep beyond the instrument's range is refused.
    EXPECT_EQ(Command.Send("range 10000000 300000000"), "Error Code:  0");
    EXPECT_EQ(Command.Send("sweep s11"), "Error Code:  1");
    EXPECT_EQ(Command.Send("exitquib"), "Error Code:  0");
    EXPECT_TRUE(Quib->Process.waitForFinished(30000));
    // The program closed the library on its way out.
    EXPECT_NE(ReadFileBytes(Home.Folder + "a_vna.log").find("Close\n"), std::string::npos);
}

TEST_F(InstrumentLibraryProgram, ALibraryWithoutSettingsRefusesTheTimeAndAnOfflineOneSaysSo) {
    UseLibrary("b_vna", "Name=Bravo\r\nSettings=0\r\nOnline=0\r\n");
    ASSERT_NO_FATAL_FAILURE(StartAndConnect());
    EXPECT_EQ(Command.Send("hardware?"), "offline 15 Bravo");
    EXPECT_EQ(Command.Send("timeperpoint 2.5"), "Error Code:  1");
    EXPECT_EQ(Command.Send("frame 21 lin"), "Error Code:  0");
    EXPECT_EQ(Command.Send("sweep s11"), "Error Code:  1");
}

// A library whose sweep fails once under way: the client that asked for the sweep learns that it
// ended, and the next command is answered.
TEST_F(InstrumentLibraryProgram, ASweepTheLibraryFailsEndsForTheClient) {
    UseLibrary("c_vna", "Name=Charlie\r\nDUT=" + TwoPort + "\r\nFail=1\r\n");
    ASSERT_NO_FATAL_FAILURE(StartAndConnect());
    ASSERT_EQ(Command.Send("range 10000000 60000000"), "Error Code:  0");
    ASSERT_EQ(Command.Send("frame 21 lin"), "Error Code:  0");
    ASSERT_EQ(Command.Send("sweep s11"), "Error Code:  0");
    EXPECT_EQ(Command.Next(), "sweep_stopped ");
    EXPECT_EQ(Command.Send("hardware?"), "online  15 Charlie");
}

}  // namespace
