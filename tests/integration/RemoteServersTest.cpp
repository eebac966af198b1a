// The program's TCP servers against clients that are not what the servers expect: a browser sent
// by a web page, a client planting program files, clients that never read, too many clients, and
// a port another program holds. build/bin/quib runs offscreen on the emulated analyzer.
#include "tests/integration/RemoteClient.h"
#include "tests/support/ProgramHome.h"
#include "tests/support/TestFiles.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

constexpr size_t HeaderSize = 128;

std::string Header(const std::string& text) {
    std::string header = text;
    header.resize(HeaderSize, '\0');
    return header;
}

int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The resident memory of process Pid in KiB, -1 when unknown.
int64_t ResidentKiB(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    return -1;
}

class RemoteServers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Home.Prepared);
        Home.WriteEmulatorIni({{"Speed", "fast"}, {"NoiseDb", "off"}});
        Port = FreeBasePort();
        ASSERT_NE(Port, 0);
    }
    void Start() {
        WriteFileBytes(Home.Folder + "Debug.txt", "DebugLevel=1\r\n");
        Quib = std::make_unique<TRemoteQuib>(Home.Folder, Port);
        ASSERT_TRUE(Quib->Process.waitForStarted(10000));
        // Serving once the command port answers. The command server serves one client at a
        // time, so this connection stays the tests' command client.
        ASSERT_TRUE(Command.Connect(Port)) << Quib->Process.readAllStandardError().toStdString();
        ASSERT_EQ(Command.Send("*idn?").rfind("QX7MRL QUIB ", 0), 0u);
    }
    // A file-server connection of its own for Bytes, ReplyBytes of answer read. The server serves
    // one client at a time and turns the next away until the one before has left: a listing
    // first shows that this connection is the one served.
    std::string FileServer(const std::string& bytes, size_t replyBytes) {
        QDeadlineTimer limit(30000);
        while (!limit.hasExpired()) {
            TClient c;
            if (!c.Connect(Port + 2)) break;
            c.Write("dir nothing-matches-this");
            if (Read(c, HeaderSize) != Header("dir 0")) {
                QThread::msleep(50);
                continue;
            }
            c.Write(bytes);
            const std::string reply = Read(c, replyBytes);
            c.Socket.disconnectFromHost();
            if (c.Socket.state() != QAbstractSocket::UnconnectedState) c.Socket.waitForDisconnected(5000);
            return reply;
        }
        return "<no answer>";
    }
    static std::string Read(TClient& c, size_t bytes) {
        std::string reply;
        QDeadlineTimer limit(30000);
        while (reply.size() < bytes && !limit.hasExpired() && c.Socket.state() == QAbstractSocket::ConnectedState)
            if (c.Socket.waitForReadyRead(200)) reply += c.Socket.readAll().toStdString();
        return reply;
    }
    std::string Download(const std::string& name, size_t size) {
        return FileServer("download " + name, HeaderSize + size);
    }

    TProgramHome Home;
    int Port = 0;
    std::unique_ptr<TRemoteQuib> Quib;
    TClient Command;
};

}  // namespace

// Any web page can make the local browser send a request to 127.0.0.1, with a body of its
// choosing. None of it may run: the connection is closed at its first line.
TEST_F(RemoteServers, ABrowsersRequestRunsNothing) {
    Start();
    const std::string written = Home.Folder + "from-a-page.s1p";
    const std::string post = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n\r\n";
    struct Case {
        const char* name;
        int offset;
        std::string request;
    } cases[] = {
        {"command", 0, post + "writes1p " + written + " s11\nexitquib\n"},
        {"file", 2, post + Header("upload 5 from-a-page.txt") + "hello"},
        {"data", 1, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
    };
    // The command and file servers serve one client at a time and turn the next one away until
    // they have seen the one before leave: a browser counts as refused for its request only when
    // the log says so.
    Command.Socket.disconnectFromHost();
    const std::string refused = "sent an HTTP request";
    auto refusals = [&] { return Occurrences(ReadFileBytes(Home.Folder + "Debug.txt"), refused); };
    for (const Case& c : cases) {
        const int before = refusals();
        QDeadlineTimer limit(30000);
        bool closedForIt = false;
        while (!closedForIt && !limit.hasExpired()) {
            TClient browser;
            ASSERT_TRUE(browser.Connect(Port + c.offset)) << c.name;
            browser.Write(c.request);
            ASSERT_EQ(browser.Next(30000), "<closed>") << c.name;
            closedForIt = refusals() > before;
            if (!closedForIt) QThread::msleep(50);
        }
        EXPECT_TRUE(closedForIt) << c.name;
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(written)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Home.Folder + "from-a-page.txt")));
    // The program runs on and serves its clients.
    TClient command;
    QDeadlineTimer limit(30000);
    std::string answer;
    while ((answer = command.Send("*idn?")) == "<closed>" && !limit.hasExpired()) {
        QThread::msleep(50);
        ASSERT_TRUE(command.Connect(Port));
    }
    EXPECT_EQ(answer.rfind("QX7MRL QUIB ", 0), 0u) << answer;
    EXPECT_EQ(Quib->Process.state(), QProcess::Running);
}

// The program folder is the file server's root: a client must not be able to plant code or
// settings there for the next start. Data goes both ways as before.
TEST_F(RemoteServers, UploadsNeverPlantProgramFiles) {
    Start();
    const QString library = QString::fromStdString(Home.Folder + "libusb0.so");
    const QString emulator = QFileInfo(library).symLinkTarget();
    ASSERT_FALSE(emulator.isEmpty());
    const std::string elf = std::string("\x7F" "ELF\x02\x01\x01\0", 8) + std::string(120, 'x');
    struct Case {
        std::string name, content;
    } refused[] = {
        {"libusb0.so", elf},
        {"Zentrim.so", elf},
        {"dll_devices/vna.so", elf},
        {"remote.ini", "TCPListenAddress=0.0.0.0\r\n"},
        {"Debug.txt", "DebugLevel=7\r\n"},
        {"forcedataclient", "x"},
        {"looks-like-data.s1p", elf},
    };
    for (const Case& c : refused) {
        const std::string path = Home.Folder + c.name;
        const bool existed = QFileInfo::exists(QString::fromStdString(path));
        const std::string before = ReadFileBytes(path);
        FileServer(Header("upload " + std::to_string(c.content.size()) + " " + c.name) + c.content, 0);
        // The next connection is served only after this one was handled to its end.
        ASSERT_EQ(Download("Debug.txt", 0).substr(0, 5), "file ") << c.name;
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(path)), existed) << c.name;
        EXPECT_EQ(ReadFileBytes(path), before) << c.name;
    }
    EXPECT_EQ(QFileInfo(library).symLinkTarget(), emulator);
    // Data: uploaded, then downloaded as it was.
    const std::string data = "! uploaded\r\n# MHZ S RI R 50\r\n1 0.5 0\r\n";
    FileServer(Header("upload " + std::to_string(data.size()) + " meas.s1p") + data, 0);
    EXPECT_EQ(Download("meas.s1p", data.size()), Header("file " + std::to_string(data.size())) + data);
}

// A client that asks for a large file again and again and never reads: the program sends the
// file as the client takes it and reads the next request only after it, so its memory stays.
TEST_F(RemoteServers, DownloadsForAClientThatDoesNotReadStayBounded) {
    constexpr size_t Size = 24 << 20;
    std::string big(Size, '\0');
    for (size_t i = 0; i < Size; ++i) big[i] = char(i * 131 >> 7);
    WriteFileBytes(Home.Folder + "big.bin", big);
    // The program's resident memory is measured: under the address sanitizer the memory it frees
    // is held back on purpose (quarantine) and would count, so that is off for this program.
    const QByteArray sanitizer = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", sanitizer + (sanitizer.isEmpty() ? "" : ":") + "quarantine_size_mb=0");
    Start();
    qputenv("ASAN_OPTIONS", sanitizer);
    if (sanitizer.isEmpty()) qunsetenv("ASAN_OPTIONS");
    TClient idle;
    idle.Socket.setReadBufferSize(4096);
    ASSERT_TRUE(idle.Connect(Port + 2));
    const int64_t before = ResidentKiB(Quib->Process.processId());
    ASSERT_GT(before, 0);
    for (int i = 0; i < 10; ++i) {
        idle.Write("download big.bin");
        // Requests sent apart arrive apart.
        QThread::msleep(100);
    }
    QThread::msleep(500);
    const int64_t after = ResidentKiB(Quib->Process.processId());
    EXPECT_LT(after - before, 64 << 10) << "KiB before " << before << ", after " << after;
    // Once the client reads, the first file arrives whole.
    idle.Socket.setReadBufferSize(0);
    std::string received;
    QDeadlineTimer limit(60000);
    while (received.size() < HeaderSize + Size && !limit.hasExpired())
        if (idle.Socket.waitForReadyRead(200)) received += idle.Socket.readAll().toStdString();
    ASSERT_GE(received.size(), HeaderSize + Size);
    EXPECT_EQ(received.substr(0, HeaderSize), Header("file " + std::to_string(Size)));
    EXPECT_TRUE(received.compare(HeaderSize, Size, big) == 0);
}

// Data clients beyond the cap are turned away at once: they cannot use up the descriptors the
// command server needs.
TEST_F(RemoteServers, DataClientsAreCappedAndCommandsAnswered) {
    Start();
    std::vector<std::unique_ptr<TClient>> clients;
    for (int i = 0; i < 40; ++i) {
        clients.push_back(std::make_unique<TClient>());
        clients.back()->Socket.connectToHost(QHostAddress::LocalHost, quint16(Port + 1));
        ASSERT_TRUE(clients.back()->Socket.waitForConnected(5000)) << i;
    }
    int closed = 0;
    QDeadlineTimer limit(30000);
    while (closed < 24 && !limit.hasExpired()) {
        closed = 0;
        for (auto& c : clients) {
            c->Socket.waitForReadyRead(10);
            closed += c->Socket.state() != QAbstractSocket::ConnectedState;
        }
    }
    EXPECT_EQ(closed, 24);
    TClient& command = Command;
    EXPECT_EQ(command.Send("*idn?").rfind("QX7MRL QUIB ", 0), 0u);
    // The first sixteen get the stream.
    EXPECT_EQ(command.Send("frame 11 lin"), "Error Code:  0");
    ASSERT_EQ(command.Send("sweep s11"), "Error Code:  0");
    ASSERT_EQ(command.Next(), "sweep_complete");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(clients[size_t(i)]->Next().rfind("sweep_start ", 0), 0u) << i;
}

// A data client that stops reading during long sweeps is dropped, and says so in the log, while
// a client that reads keeps getting every sweep.
TEST_F(RemoteServers, ADataClientThatDoesNotReadIsDropped) {
    Start();
    TClient reader, idle;
    idle.Socket.setReadBufferSize(1024);
    ASSERT_TRUE(reader.Connect(Port + 1));
    ASSERT_TRUE(idle.Connect(Port + 1));
    TClient& command = Command;
    ASSERT_EQ(command.Send("frame 10000 lin"), "Error Code:  0");
    const std::string dropped = "does not read the data stream";
    int sweeps = 0;
    for (; sweeps < 40 && ReadFileBytes(Home.Folder + "Debug.txt").find(dropped) == std::string::npos; ++sweeps) {
        ASSERT_EQ(command.Send("sweep s11 s21"), "Error Code:  0");
        ASSERT_EQ(command.Next(120000), "sweep_complete");
        // The reader takes the whole sweep, up to its end.
        std::string tail;
        QDeadlineTimer limit(120000);
        while (tail.find("sweep_complete") == std::string::npos && !limit.hasExpired()) {
            if (reader.Socket.waitForReadyRead(200)) tail += reader.Socket.readAll().toStdString();
            if (tail.find("sweep_complete") == std::string::npos && tail.size() > 64) tail.erase(0, tail.size() - 64);
        }
        ASSERT_NE(tail.find("sweep_complete"), std::string::npos) << "sweep " << sweeps;
    }
    EXPECT_NE(ReadFileBytes(Home.Folder + "Debug.txt").find(dropped), std::string::npos) << sweeps << " sweeps";
}

// With one of its three ports held by another program the start says which and ends with an
// error: a command server without its data server would never report a sweep's end.
TEST_F(RemoteServers, APortTakenEndsAStartWithoutADisplay) {
    for (int taken = 0; taken < 3; ++taken) {
        SCOPED_TRACE(taken);
        QTcpServer other;
        ASSERT_TRUE(other.listen(QHostAddress::LocalHost, quint16(Port + taken)));
        TRemoteQuib quib(Home.Folder, Port);
        ASSERT_TRUE(quib.Process.waitForStarted(10000));
        ASSERT_TRUE(quib.Process.waitForFinished(60000));
        EXPECT_EQ(quib.Process.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(quib.Process.exitCode(), 0);
        const std::string error = quib.Process.readAllStandardError().toStdString();
        EXPECT_NE(error.find("Port " + std::to_string(Port + taken) + " is taken"), std::string::npos) << error;
    }
}
