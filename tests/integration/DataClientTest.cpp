// A data client beside a running program: a second copy started on a folder of its own with the
// marker file and the data-client library, sweeping continuously, takes the first copy's sweeps
// from its data server and logs them; its log and the first copy's own export agree.
#include "core/ProgramFolder.h"
#include "emulator/model/DeviceUnderTest.h"
#include "tests/integration/RemoteClient.h"
#include "tests/support/ProgramHome.h"
#include "tests/support/TestFiles.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

using namespace quib;
using namespace quib::test;

namespace {

namespace fs = std::filesystem;

const std::string TwoPort = std::string(QUIB_EMULATOR_FIXTURES) + "/twoport.s2p";

// The first file the client logged, empty while there is none.
std::string FirstLog(const std::string& folder) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".s2p") return e.path().string();
    return {};
}

TEST(DataClient, TakesTheSweepsOfTheFirstCopy) {
    TProgramHome home;
    ASSERT_TRUE(home.Prepared);
    home.WriteEmulatorIni({{"DUT", TwoPort}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
    const int port = FreeBasePort();
    ASSERT_NE(port, 0);
    TRemoteQuib first(home.Folder, port);
    ASSERT_TRUE(first.Process.waitForStarted(10000));
    TClient command;
    ASSERT_TRUE(command.Connect(port)) << first.Process.readAllStandardError().toStdString();
    ASSERT_EQ(command.Send("range 10000000 60000000"), "Error Code:  0");
    ASSERT_EQ(command.Send("frame 31 lin"), "Error Code:  0");

    // The client's folder as "Data Client" - "Open" leaves it: the marker, the library and the
    // first copy's data server; the client logs each sweep it takes.
    const std::string folder = home.Folder + "QUIB_TCP_Client/";
    TProgramHome clientHome(folder);
    ASSERT_TRUE(clientHome.Prepared);
    fs::create_directories(folder + "dll_devices");
    fs::create_directories(folder + "logs");
    WriteFileBytes(folder + "forcedataclient", "");
    fs::copy_file(QUIB_CLIENT_LIBRARY, folder + "dll_devices/QUIB_client.so", fs::copy_options::overwrite_existing);
    WriteFileBytes(folder + "QUIB_client.ini", "Host=127.0.0.1\r\nPort=" + std::to_string(port + 1) + "\r\n");
    WriteFileBytes(folder + "QUCommon.ini", "DataLogging=5\r\nDataLoggingMode=0\r\nDataLoggingPath=" + folder + "logs/\r\n");
    TQuibProcess client(folder);
    client.Start({"-csweep"});
    ASSERT_TRUE(client.Process.waitForStarted(10000));

    // The first copy sweeps until the client has logged one of its sweeps.
    std::string log;
    for (int attempt = 0; attempt < 40 && log.empty(); ++attempt) {
        ASSERT_EQ(command.Send("sweep s11 s21"), "Error Code:  0");
        ASSERT_EQ(command.Next(), "sweep_complete");
        QDeadlineTimer wait(1000);
        while (!wait.hasExpired() && (log = FirstLog(folder + "logs/")).empty()) QThread::msleep(50);
        ASSERT_EQ(client.Process.state(), QProcess::Running) << client.Process.readAllStandardError().toStdString();
    }
    ASSERT_FALSE(log.empty()) << client.Process.readAllStandardError().toStdString();
    // The log is written in the background: it is read once it is whole.
    TTouchstone taken;
    std::string error;
    QDeadlineTimer whole(30000);
    while (!(ReadTouchstoneFile(log, taken, error) && taken.Points.size() == 31) && !whole.hasExpired()) QThread::msleep(50);
    const std::string own = home.Folder + "first.s2p";
    ASSERT_EQ(command.Send("writes2p " + own), "Error Code:  0");

    TTouchstone mine;
    ASSERT_TRUE(ReadTouchstoneFile(own, mine, error)) << error;
    ASSERT_TRUE(ReadTouchstoneFile(log, taken, error)) << error << "\n" << ReadFileBytes(log);
    ASSERT_EQ(taken.Points.size(), mine.Points.size());
    // The filter passes something in the band: the comparison is not one of zeros.
    double most = 0;
    for (const TSParameters& p : mine.Points) most = std::max(most, std::abs(p.S21));
    EXPECT_GT(most, 0.01);
    // The stream carries seven digits.
    auto close = [](const TPhasor& a, const TPhasor& b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a)); };
    for (size_t k = 0; k < mine.Points.size(); ++k) {
        EXPECT_NEAR(taken.Frequencies[k], mine.Frequencies[k], 1e-6 * mine.Frequencies[k]) << k;
        EXPECT_TRUE(close(taken.Points[k].S11, mine.Points[k].S11)) << k;
        EXPECT_TRUE(close(taken.Points[k].S21, mine.Points[k].S21)) << k;
    }
    client.Process.terminate();
    client.Process.waitForFinished(10000);
}

}  // namespace
