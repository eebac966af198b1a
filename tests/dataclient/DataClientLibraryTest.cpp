// The data-client library as the program drives it, against a scripted data server on the
// loopback: offline and online, a grid taken over from the stream, points handed over as they
// arrive, the end of a sweep and a connection lost in the middle of one.
#include "core/ProgramFolder.h"
#include "plugins/InstrumentDLL.h"
#include "tests/support/TestFiles.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

namespace fs = std::filesystem;

// What the library posted, from any of its threads.
std::mutex Lock;
std::vector<std::pair<int32_t, int32_t>> Posted;
std::vector<std::string> StatusTexts;
TInstrumentDLLRecord* Record = nullptr;

void PostMessage(void*, int32_t message, int32_t, int32_t lParam) {
    std::lock_guard guard(Lock);
    Posted.push_back({message, lParam});
    if (message == DLLStatusMessage && Record) StatusTexts.push_back(Record->StatusText);
}

// The program's side of the grid: a buffer of 8 x Count values for the grid it was asked for.
std::vector<TPluginComplex> GridBuffer;
TDLLFGrid AskedGrid{};
TPluginComplex* GridCallback(void*, const TDLLFGrid* grid, int32_t mode) {
    if (mode != 0 || !grid) return nullptr;
    AskedGrid = *grid;
    GridBuffer.assign(size_t(8) * size_t(grid->Count), TPluginComplex{});
    return GridBuffer.data();
}

bool WasPosted(int32_t message, int32_t lParam) {
    std::lock_guard guard(Lock);
    for (const auto& [m, l] : Posted)
        if (m == message && l == lParam) return true;
    return false;
}

bool WaitFor(const std::function<bool()>& done) {
    QDeadlineTimer limit(30000);
    while (!done()) {
        if (limit.hasExpired()) return false;
        QThread::msleep(10);
    }
    return true;
}

std::string Msg(const std::string& text) { return text + std::string(1, '\0'); }

class DataClientLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard guard(Lock);
            Posted.clear();
            StatusTexts.clear();
        }
        AskedGrid = {};
        ASSERT_TRUE(Server.listen(QHostAddress::LocalHost));
        fs::create_directories(ProgramFolder() + "dll_devices");
        const std::string file = ProgramFolder() + "dll_devices/QUIB_client.so";
        fs::copy_file(QUIB_CLIENT_LIBRARY, file, fs::copy_options::overwrite_existing);
        WriteFileBytes(ProgramFolder() + "QUIB_client.ini", "Host=127.0.0.1\r\nPort=" + std::to_string(Server.serverPort()) + "\r\n");
        Handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(Handle, nullptr) << dlerror();
        Init = reinterpret_cast<TDLLInit>(dlsym(Handle, "_Init"));
        Close = reinterpret_cast<TDLLClose>(dlsym(Handle, "_Close"));
        Sweep = reinterpret_cast<TDLLSweep>(dlsym(Handle, "_Sweep"));
        Progress = reinterpret_cast<TDLLSweepProgress>(dlsym(Handle, "_SweepProgress"));
        Online = reinterpret_cast<TDLLDeviceOnline>(dlsym(Handle, "_DeviceOnline"));
        Info = reinterpret_cast<TDLLInterfaceInfo>(dlsym(Handle, "_QX7MRL_QUIB_Interface_Info"));
        ASSERT_TRUE(Init && Close && Sweep && Progress && Online && Info);
    }
    void TearDown() override {
        if (Started) Close();
        if (Handle) dlclose(Handle);
        Record = nullptr;
    }
    void Start() {
        Record = Init();
        ASSERT_NE(Record, nullptr);
        Record->PostMessage = PostMessage;
        Record->SweepDoneMessage = DLLSweepDoneMessage;
        Record->StatusMessage = DLLStatusMessage;
        Record->GridCallback = GridCallback;
        Started = true;
        // The program reads the description again once the library is started.
        ASSERT_EQ(Info(1), Record);
        ASSERT_TRUE(Server.waitForNewConnection(30000));
        Peer = Server.nextPendingConnection();
        ASSERT_TRUE(WaitFor([this] { return Online() != 0; }));
    }
    void Send(const std::string& bytes) {
        Peer->write(bytes.data(), qint64(bytes.size()));
        Peer->waitForBytesWritten(5000);
    }
    // Asks for the progress until Done holds for it.
    int32_t ProgressUntil(const std::function<bool(int32_t)>& done) {
        int32_t p = -1;
        WaitFor([&] { return done(p = Progress()); });
        return p;
    }

    QTcpServer Server;
    QTcpSocket* Peer = nullptr;
    void* Handle = nullptr;
    bool Started = false;
    TDLLInit Init = nullptr;
    TDLLClose Close = nullptr;
    TDLLSweep Sweep = nullptr;
    TDLLSweepProgress Progress = nullptr;
    TDLLDeviceOnline Online = nullptr;
    TDLLInterfaceInfo Info = nullptr;
};

TEST_F(DataClientLibrary, DescribesItselfWithoutConnecting) {
    const TInstrumentDLLRecord* info = Info(1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->StructSize, sizeof(TInstrumentDLLRecord));
    EXPECT_EQ(info->DLLID, DLLIDDataClient);
    EXPECT_EQ(info->DataMode, 9);
    EXPECT_STREQ(info->Name, "QUIB Data Client");
}

TEST_F(DataClientLibrary, TakesTheGridAndThePointsOfTheServersSweep) {
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(WaitFor([] {
        std::lock_guard guard(Lock);
        return !StatusTexts.empty() && StatusTexts[0].rfind("Connected to 127.0.0.1:", 0) == 0;
    }));
    // The first sweep on the server's grid, announced before the program asks.
    Send(Msg("sweep_start      3  1.000000E+007  3.000000E+007 49 "));
    std::vector<double> freqs{1e6, 2e6};
    std::vector<TPluginComplex> data(16);
    // The grid differs: the program is asked for the server's, and its new buffer is filled.
    int32_t taken = 0;
    ASSERT_TRUE(WaitFor([&] { return (taken = Sweep(3, 2, freqs.data(), data.data(), 1, nullptr, 0)) != 0 && AskedGrid.Count == 3; }));
    EXPECT_EQ(taken, 3);
    EXPECT_EQ(AskedGrid.GridType, 1);
    EXPECT_DOUBLE_EQ(AskedGrid.Stop, 3e7);

    Send(Msg("data      0  1.000000E+007  1.0E-001  2.0E-001  3.0E-001  4.0E-001  5.0E-001  6.0E-001  7.0E-001  8.0E-001 "));
    EXPECT_EQ(ProgressUntil([](int32_t p) { return p == 0; }), 0);
    // Blocks 0 S11, 1 S21, 2 S22, 3 S12.
    EXPECT_DOUBLE_EQ(GridBuffer[0].Re, 0.1);
    EXPECT_DOUBLE_EQ(GridBuffer[3].Im, 0.4);
    EXPECT_DOUBLE_EQ(GridBuffer[6].Re, 0.7);
    EXPECT_DOUBLE_EQ(GridBuffer[9].Im, 0.6);
    Send(Msg("data      2  3.000000E+007  1 1 1 1 1 1 1 1 ") + Msg("data      1  2.000000E+007  2 2 2 2 2 2 2 2 ") +
         Msg("sweep_complete 0"));
    EXPECT_TRUE(WaitFor([] { return WasPosted(DLLSweepDoneMessage, 0); }));
    EXPECT_EQ(Progress(), 2);
    EXPECT_DOUBLE_EQ(GridBuffer[1].Re, 2);
    EXPECT_DOUBLE_EQ(GridBuffer[2].Re, 1);
}

TEST_F(DataClientLibrary, ALostConnectionFailsTheSweepAndAnOfflineOneCannotStart) {
    std::vector<double> freqs{1e7, 2e7, 3e7};
    std::vector<TPluginComplex> data(24);
    ASSERT_NO_FATAL_FAILURE(Start());
    Send(Msg("sweep_start      3  1.000000E+007  3.000000E+007 49 "));
    ASSERT_TRUE(WaitFor([&] { return Sweep(3, 3, freqs.data(), data.data(), 1, nullptr, 0) != 0; }));
    // A stop on the server: the sweep waits for the next one.
    Send(Msg("sweep_stopped "));
    EXPECT_EQ(ProgressUntil([](int32_t p) { return p == -1; }), -1);
    Peer->disconnectFromHost();
    EXPECT_TRUE(WaitFor([] { return WasPosted(DLLSweepDoneMessage, DLLSweepFailed); }));
    EXPECT_TRUE(WaitFor([] {
        std::lock_guard guard(Lock);
        return std::find(StatusTexts.begin(), StatusTexts.end(), "Data server connection lost") != StatusTexts.end();
    }));
    // The server is gone for good: offline, and a sweep cannot start.
    Server.close();
    EXPECT_TRUE(WaitFor([this] {
        if (Server.hasPendingConnections()) delete Server.nextPendingConnection();
        return Online() == 0;
    }));
    EXPECT_EQ(Sweep(3, 3, freqs.data(), data.data(), 1, nullptr, 0), 0);
}

}  // namespace
