// The script control window without a main window: the command language's statuses, the
// servers over loopback, scripts and the window-message interface with its acknowledgements.
#include "scripting/remote/FormRC.h"

#include "core/ProgramFolder.h"
#include "core/SingleInstance.h"
#include "instrument/InstrumentStartup.h"
#include "measure/DataSpaces.h"
#include "scripting/FParser.h"
#include "scripting/parser/CustomParser.h"
#include "scripting/remote/RemoteProtocol.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/ScriptingViews.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"
#include "tools/FormSpec.h"

#include <QCoreApplication>
#include <QFile>
#include <QDeadlineTimer>
#include <QDir>
#include <QStatusBar>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QListWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QDeadlineTimer limit(timeoutMs);
    while (!done()) {
        if (limit.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void Pump() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

int FreeBasePort() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0) || probe.serverPort() > 65000) continue;
        const int base = probe.serverPort();
        probe.close();
        bool free = true;
        for (int k = 0; k < 3 && free; ++k) {
            QTcpServer s;
            free = s.listen(QHostAddress::LocalHost, quint16(base + k));
        }
        if (free) return base;
    }
    return 0;
}

// A loopback client that collects what it receives.
struct TClient {
    QTcpSocket Socket;
    std::string Received;
    bool Connect(int port) {
        Socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        return PumpUntil([this] { return Socket.state() == QAbstractSocket::ConnectedState; });
    }
    void Send(const std::string& bytes) { Socket.write(bytes.data(), qint64(bytes.size())); }
    bool WaitFor(size_t bytes) {
        return PumpUntil([&] {
            Received += Socket.readAll().toStdString();
            return Received.size() >= bytes;
        });
    }
    std::string Take() {
        Pump();
        Received += Socket.readAll().toStdString();
        return std::exchange(Received, {});
    }
};

std::string Nul(const std::string& s) { return s + '\0'; }

// The server closed the client's connection.
bool ClosedByServer(TClient& client, int timeoutMs = 10000) {
    return PumpUntil([&] { return client.Socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
}

// A log line of the window holds Text.
bool Logged(const TFormRC& form, const std::string& text) {
    for (int i = 0; i < form.ListBox1->count(); ++i)
        if (form.ListBox1->item(i)->text().toStdString().find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(FormRCCommands, StatusOfEveryFailingCommand) {
    TFormRC form;
    App.InstrumentType = 0;
    const int32_t pointsBefore = Sweep.NumPoints;
    struct Case {
        const char* line;
        int32_t status;
    } cases[] = {
        {"frame 1001", 1},          {"frame many lin", 1},       {"frame 201 sideways", 1},
        {"frame 201 log", 0},       {"setgrid list 1e6 2e6 1", 2}, {"setgrid lin 1e6 x 3", 3},
        {"setgrid bogus 1 2 3", 1}, {"sweep", 1},                {"sweep s33", 1},
        {"calsweep bogus", 1},      {"calsweep short", 100},     {"caldir sideways", 1},
        {"caldir", 1},              {"writes1p x.s1p s33", 1},   {"writes2p", 1},
        {"readsnp f.s2p 2", 1},     {"readsnp f.s2p x 0", 1},    {"runscript nothing.scr", 1},
        {"settxpower 5", 1},        {"range x 2e6", 1},          {"range 1e6", 1},
        {"unknown", 1},             {"loadcal", 1},              {"loadcal /no/such.cal", 1},
        {"writes2p /no/such/folder/x.s2p", 1},
        // No sweep starts or stops at a negative, zero or endless frequency, nor has no points.
        {"range -1e6 2e6", 1},      {"range 1e6 0", 1},          {"range 0 2e6", 1},
        {"range 1e6 2e13", 1},      {"range 1e6 nan", 1},        {"frame 0 lin", 1},
        {"frame -3 lin", 1},        {"setgrid lin -1e6 2e6 3", 3}, {"setgrid list 1e6 2e6 3 0 1e6 2", 3},
        {"setgrid log 1e6 inf 3", 3},
    };
    for (const Case& c : cases) {
        Scripting.RemoteStatus = -7;
        form.HandleCommandLine(c.line, nullptr);
        EXPECT_EQ(Scripting.RemoteStatus, c.status) << c.line;
    }
    EXPECT_EQ(Sweep.NumPoints, pointsBefore);  // no grid was set by the refused "setgrid"
}

TEST(FormRCCommands, SignalGeneratorGates) {
    TFormRC form;
    struct Case {
        int32_t type, controlMode;
        bool open;
        int32_t status;
    } cases[] = {
        {1, 2, true, 1},   // no generator in model 1
        {3, 0, true, 2},   // model 3 on the parallel port
        {2, 2, false, 3},  // the device is not open
    };
    for (const Case& c : cases) {
        App.InstrumentType = c.type;
        App.ControlMode = c.controlMode;
        Instrument.USBDeviceOpen = c.open;
        for (const char* line : {"sg on", "sg_freq 10", "sg_atten x"}) {
            form.HandleCommandLine(line, nullptr);
            EXPECT_EQ(Scripting.RemoteStatus, c.status) << line << " model " << c.type;
        }
    }
    Instrument.USBDeviceOpen = false;
}

TEST(FormRCCommands, ListGridOfSegments) {
    TFormRC form;
    form.HandleCommandLine("setgrid list 1e6 2e6 3 5e6 6e6 2", nullptr);
    EXPECT_EQ(Scripting.RemoteStatus, 0);
    ASSERT_GE(Sweep.ListFreqs.size(), 5u);
    EXPECT_EQ(TFloatArray(Sweep.ListFreqs.begin(), Sweep.ListFreqs.begin() + 5), (TFloatArray{1e6, 1.5e6, 2e6, 5e6, 6e6}));
    EXPECT_EQ(Sweep.ListSegmentEnds, (std::vector<int32_t>{2}));
    EXPECT_EQ(Sweep.FStart, 1e6);
    EXPECT_EQ(Sweep.FStop, 6e6);
}

TEST(FormRCCommands, ListFilesAreWrittenWithTheirStatus) {
    TFormRC form;
    Sweep.NumPoints = 2;
    AllocatePointArrays();
    Sweep.Frequencies = {1e6, 2e6};
    const std::string name = ProgramFolder() + "My File.s1p";
    form.HandleCommandLine("writes1p " + ProgramFolder() + "My%20File.s1p s11", nullptr);
    EXPECT_EQ(Scripting.RemoteStatus, 0);
    EXPECT_EQ(Scripting.RemoteWriteFile, name);
    EXPECT_EQ(ReadFileBytes(name).substr(0, 16), "! ListType=Lin\r\n");
    // Without a name the last one is written again.
    WriteFileBytes(name, "");
    form.HandleCommandLine("writes1p s21", nullptr);
    EXPECT_EQ(Scripting.RemoteStatus, 0);
    EXPECT_FALSE(ReadFileBytes(name).empty());
}

// A client knows this computer's files only as the file server shows them: relative names lie
// in the program folder, wherever the program was started from; absolute names stay.
TEST(FormRCCommands, RelativeFileNamesLieInTheProgramFolder) {
    TFormRC form;
    const QString started = QDir::currentPath();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    struct TBack {
        QString Folder;
        ~TBack() { QDir::setCurrent(Folder); }
    } back{started};
    Sweep.NumPoints = 2;
    AllocatePointArrays();
    Sweep.Frequencies = {1e6, 2e6};
    const std::string folder = ProgramFolder();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "sub")));
    const std::string absolute = elsewhere.path().toStdString() + "/abs.s1p";
    struct Case {
        std::string line, file;
    } cases[] = {
        {"writes1p rel.s1p s11", folder + "rel.s1p"},
        {"writes2p sub\\two%20ports.s2p", folder + "sub/two ports.s2p"},
        {"savecal rel.cal", folder + "rel.cal"},
        {"writes1p " + absolute + " s21", absolute},
    };
    for (const Case& c : cases) {
        form.HandleCommandLine(c.line, nullptr);
        EXPECT_EQ(Scripting.RemoteStatus, 0) << c.line;
        EXPECT_TRUE(QFile::exists(QString::fromStdString(c.file))) << c.line;
    }
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"abs.s1p"});
    for (const char* line : {"readsnp rel.s1p 1 1", "loadcal rel.cal", "readsnp sub/two%20ports.s2p 2 0"}) {
        form.HandleCommandLine(line, nullptr);
        EXPECT_EQ(Scripting.RemoteStatus, 0) << line;
    }
}

// A bad file named by a client is answered with the failure at once: the reader's box goes to
// the status bar and the log, no window waits for a click (TTestDialogs fails on any box).
TEST(FormRCCommands, BadFilesFailWithoutABox) {
    TTestDialogs dialogs;
    TFormRC form;
    form.show();
    const std::string folder = ProgramFolder();
    std::string noise;
    for (uint32_t x = 7, i = 0; i < 2048; ++i) noise += char((x = x * 1103515245u + 12345u) >> 23);
    WriteFileBytes(folder + "noise.bin", noise);
    WriteFileBytes(folder + "noise.s2p", noise);
    WriteFileBytes(folder + "falling.s1p", "# MHz S RI R 50\n2 0.1 0\n1 0.1 0\n");
    Calibration.MasterCalFreqs = {1e6, 2e6};
    struct Case {
        std::string line;
        int32_t status;
        std::string shown;  // in the status bar and the log
    } cases[] = {
        {"readsnp falling.s1p 1 1", 1, "ERROR: Illegal or no data lines! - Nothing read!"},
        {"readsnp noise.s2p 2 0", 1, "ERROR! - Data format not supported!"},
        {"loadcal noise.bin", 1, "Error reading Cal file! File = " + folder + "noise.bin"},
        {"loadmastercal noise.bin", 1, "Error reading Cal file! File = " + folder + "noise.bin"},
        {"loadcalkit noise.bin", 2, "The calibration kit " + folder + "noise.bin could not be read."},
    };
    for (const Case& c : cases) {
        form.StatusBar1->clearMessage();
        form.HandleCommandLine(c.line, nullptr);
        EXPECT_EQ(Scripting.RemoteStatus, c.status) << c.line;
        EXPECT_NE(form.StatusBar1->currentMessage().toStdString().find(c.shown), std::string::npos)
            << c.line << ": " << form.StatusBar1->currentMessage().toStdString();
        bool logged = false;
        for (int i = 0; i < form.ListBox1->count(); ++i)
            logged = logged || form.ListBox1->item(i)->text().toStdString().find(c.shown) != std::string::npos;
        EXPECT_TRUE(logged) << c.line;
    }
    EXPECT_EQ(Calibration.MasterCalFreqs, (TFloatArray{1e6, 2e6})) << "a refused master calibration changes nothing";
}

// The data columns of a one-parameter list file, after its two header lines.
std::vector<std::vector<double>> ListRows(const std::string& text) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(text);
    std::string line;
    for (int header = 0; header < 2 && std::getline(in, line); ++header) {}
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        std::vector<double> row;
        for (double v = 0; cells >> v;) row.push_back(v);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

TEST(FormRCCommands, CustomExpressionIsEvaluatedAndWritten) {
    Sweep.NumPoints = 2;
    AllocatePointArrays();
    Sweep.Frequencies = {1e6, 2e6};
    Sweep.DataSpaces[0] = {0.1, -0.2};  // S21 at both points
    Sweep.DataSpaces[1] = {0.3, 0.4};
    // A stored sub-expression and its alias, which the command must not lose.
    Scripting.CustomExpressions[6] = "3";
    Scripting.CustomAliases[8] = "k";
    InitCustomParser();
    TFormRC form;
    const std::string good = ProgramFolder() + "Cust Six.s1p";
    struct Case {
        std::string line;
        int32_t status;
    };
    {
        const Case cases[] = {
            {"write-cust-expr", 2},
            {"write-cust-expr s21*2 " + good, 3},  // no expression editor
        };
        for (const Case& c : cases) {
            form.HandleCommandLine(c.line, nullptr);
            EXPECT_EQ(Scripting.RemoteStatus, c.status) << c.line;
        }
    }
    TFParser editor;
    const Case cases[] = {
        {"write-cust-expr", 2},
        {"write-cust-expr s21+*1 " + good, 3},
        {"write-cust-expr S21*k", 4},
        {"write-cust-expr S21*k /no/such/folder/x.s1p", 5},
        {"write-cust-expr S21*k " + ProgramFolder() + "Cust%20Six.s1p", 0},
    };
    for (const Case& c : cases) {
        Scripting.RemoteStatus = -7;
        form.HandleCommandLine(c.line, nullptr);
        EXPECT_EQ(Scripting.RemoteStatus, c.status) << c.line;
    }
    EXPECT_EQ(Scripting.RemoteWriteFile, good);
    EXPECT_EQ(Traces.TraceType[6], 38);
    EXPECT_TRUE(Traces.TraceEnabled[6]);
    EXPECT_EQ(Scripting.CustomExpressions[5], "s21*k");
    EXPECT_EQ(Scripting.CustomExpressions[6], "3");
    EXPECT_EQ(Scripting.CustomAliases[8], "k");
    const std::vector<std::vector<double>> rows = ListRows(ReadFileBytes(good));
    const std::vector<std::vector<double>> expected = {{1, 0.3, -0.6}, {2, 0.9, 1.2}};  // MHz, S21 * 3
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 3u) << i;
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(rows[i][k], expected[i][k], 1e-6) << i << " " << k;
    }
    CustomParser.reset();
}

TEST(FormRCCommands, StatesLoadPackedOrUnpacked) {
    TFormRC form;
    test::TRecordingRemoteMainView main;
    const std::string folder = ProgramFolder();
    WriteFileBytes(folder + "bench.bck_qucom", "x");
    WriteFileBytes(folder + "packed state.zis", "x");
    struct Case {
        std::string name;
        bool full;
        int32_t status;
        std::string loaded;  // what the main window was given
    } cases[] = {
        {folder + "bench.bck", true, 0, folder + "bench.bck_qucom"},
        {folder + "packed%20state.zis", false, 0, folder + "packed state.zis"},
        {folder + "PACKED STATE.ZIS", true, 1, ""},  // no such file
        {folder + "missing.bck", true, 1, ""},
    };
    for (const Case& c : cases) {
        main.Loaded.clear();
        EXPECT_EQ(form.LoadState(c.name, c.full), c.status == 0) << c.name;
        EXPECT_EQ(Scripting.RemoteStatus, c.status) << c.name;
        EXPECT_EQ(main.Loaded, c.loaded) << c.name;
        if (!c.loaded.empty()) {
            EXPECT_EQ(main.Full, c.full) << c.name;
        }
    }
}

class FormRCServers : public ::testing::Test {
protected:
    void SetUp() override {
        Port = FreeBasePort();
        ASSERT_NE(Port, 0);
        Scripting.TCPBasePort = Port;
        ASSERT_TRUE(Form.SetTCPServers(true));
        ASSERT_TRUE(Scripting.TCPRemoteActive);
    }
    TFormRC Form;
    int Port = 0;
};

TEST_F(FormRCServers, AnswersEndWithTheClientsTerminator) {
    TClient c;
    ASSERT_TRUE(c.Connect(Port));
    c.Send("*idn?\n");
    ASSERT_TRUE(c.WaitFor(1));
    std::string answer = c.Take();
    EXPECT_EQ(answer.rfind("QX7MRL QUIB ", 0), 0u);
    EXPECT_EQ(answer.back(), '\n');
    c.Send(Nul("*idn?"));
    ASSERT_TRUE(c.WaitFor(1));
    answer = c.Take();
    EXPECT_EQ(answer.back(), '\0');
    // Two lines in one packet: both answered, in order; the empty line holds back the third.
    c.Send("bogus\nframe 201 lin\n\nbogus\n");
    ASSERT_TRUE(c.WaitFor(30));
    EXPECT_EQ(c.Take(), "Error Code:  1\nError Code:  0\n");
    // The held line goes first when more arrives.
    c.Send("installation_folder?\n");
    ASSERT_TRUE(c.WaitFor(15 + ProgramFolder().size() + 1));
    EXPECT_EQ(c.Take(), "Error Code:  1\n" + ProgramFolder() + "\n");
}

TEST_F(FormRCServers, OneCommandClientAtATime) {
    auto first = std::make_unique<TClient>();
    ASSERT_TRUE(first->Connect(Port));
    // The second is closed by the server as soon as it connects.
    TClient second;
    second.Socket.connectToHost(QHostAddress::LocalHost, quint16(Port));
    EXPECT_TRUE(PumpUntil([&] { return second.Socket.state() == QAbstractSocket::UnconnectedState; }));
    first->Send("bogus\n");
    ASSERT_TRUE(first->WaitFor(15));
    first.reset();
    Pump();
    TClient third;
    ASSERT_TRUE(third.Connect(Port));
    third.Send("bogus\n");
    EXPECT_TRUE(third.WaitFor(15));
}

TEST_F(FormRCServers, DataClientsReceiveTheSameStream) {
    TClient a, b;
    ASSERT_TRUE(a.Connect(Port + 1));
    ASSERT_TRUE(b.Connect(Port + 1));
    Pump();
    Sweep.SweepType = 1;
    Sweep.NumPoints = 3;
    Sweep.FStart = 1e6;
    Sweep.FStop = 3e6;
    AllocatePointArrays();
    Sweep.Frequencies = {1e6, 2e6, 3e6};
    ASSERT_TRUE(Form.SendSweepData(0, 2));
    ASSERT_TRUE(Form.SendSweepData(1, 2));
    EXPECT_EQ(Scripting.DataPointsSent, 2);
    // A lower count sends nothing and lowers the count.
    ASSERT_TRUE(Form.SendSweepData(1, 1));
    EXPECT_EQ(Scripting.DataPointsSent, 1);
    ASSERT_TRUE(Form.SendSweepData(2, 0));
    // A sweep that completed is not announced as stopped as well; the next one that stops is.
    ASSERT_TRUE(Form.SendSweepData(3, 0));
    ASSERT_TRUE(Form.SendSweepData(0, 2));
    ASSERT_TRUE(Form.SendSweepData(3, 0));
    ASSERT_TRUE(Form.SendSweepData(3, 0));
    std::string expected = SweepStartMessage(2);
    for (int32_t i : {0, 1, 1, 2}) AppendDataPointMessage(expected, i);
    expected += SweepCompleteMessage(0) + SweepStartMessage(2) + SweepStoppedMessage;
    ASSERT_TRUE(a.WaitFor(expected.size()));
    ASSERT_TRUE(b.WaitFor(expected.size()));
    EXPECT_EQ(a.Take(), expected);
    EXPECT_EQ(b.Take(), expected);
    // Closed servers send nothing.
    Form.SetTCPServers(false);
    EXPECT_FALSE(Form.SendSweepData(0, 2));
}

TEST_F(FormRCServers, FileServerOverLoopback) {
    WriteFileBytes(ProgramFolder() + "ten.bin", "0123456789");
    TClient c;
    ASSERT_TRUE(c.Connect(Port + 2));
    c.Send("download ten.bin");
    ASSERT_TRUE(c.WaitFor(138));
    EXPECT_EQ(c.Take(), FileServerHeader("file 10") + "0123456789");
    TClient other;
    other.Socket.connectToHost(QHostAddress::LocalHost, quint16(Port + 2));
    EXPECT_TRUE(PumpUntil([&] { return other.Socket.state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(FormRCServers, HardwareIsOnlineOverUSBOrTheParallelPort) {
    App.InstrumentType = 3;
    struct Case {
        bool usb, lpt;
        const char* answer;
    } cases[] = {
        {true, false, "online  3 QUIB3\n"},
        {false, true, "online  3 QUIB3\n"},
        {false, false, "offline 3 QUIB3\n"},
    };
    TClient c;
    ASSERT_TRUE(c.Connect(Port));
    for (const Case& k : cases) {
        Instrument.USBDeviceOpen = k.usb;
        Instrument.LPTDriverReady = k.lpt;
        c.Send("hardware?\n");
        ASSERT_TRUE(c.WaitFor(16));
        EXPECT_EQ(c.Take(), k.answer);
    }
}

TEST_F(FormRCServers, DisconnectionIsLoggedWithAddressTwoBlanksAndName) {
    Form.show();
    auto client = std::make_unique<TClient>();
    ASSERT_TRUE(client->Connect(Port));
    Pump();
    client.reset();
    ASSERT_TRUE(PumpUntil([&] {
        return Form.ListBox1->count() > 0 &&
               Form.ListBox1->item(Form.ListBox1->count() - 1)->text().contains(QStringLiteral("disconnected"));
    }));
    // The peer's name is empty for a loopback client: the two blanks, then the empty name.
    EXPECT_EQ(Form.ListBox1->item(Form.ListBox1->count() - 1)->text().toStdString(),
              "127.0.0.1   disconnected from port " + std::to_string(Port));
    Form.hide();
}

TEST_F(FormRCServers, ExitQuibAnswersItsStatusBeforeTheProgramEnds) {
    // The main window's close ends the program, and every connection with it.
    test::TRecordingRemoteMainView main;
    main.OnClose = [this] {
        for (QTcpSocket* socket : Form.findChildren<QTcpSocket*>()) socket->abort();
    };
    Files.WindowBounds[wtFRC] = {};
    Form.setGeometry(30, 40, 400, 300);
    TClient c;
    ASSERT_TRUE(c.Connect(Port));
    c.Send("exitquib\n");
    EXPECT_TRUE(c.WaitFor(15));
    EXPECT_EQ(c.Take(), "Error Code:  0\n");
    EXPECT_EQ(main.Closes, 1);
    EXPECT_EQ(Files.WindowBounds[wtFRC].Left, 30);  // the window's place is kept for the next start
    EXPECT_EQ(Files.WindowBounds[wtFRC].Width, 400);
}

TEST(FormRCWindow, ItsPlaceComesFromTheSettingsAndGoesBackThere) {
    Files.WindowBounds[wtFRC] = {40, 50, 500, 300};
    TFormRC form;
    form.show();
    EXPECT_EQ(form.geometry(), QRect(40, 50, 500, 300));
    form.setGeometry(60, 70, 520, 310);
    form.close();
    const TWindowBounds& b = Files.WindowBounds[wtFRC];
    EXPECT_EQ(QRect(b.Left, b.Top, b.Width, b.Height), QRect(60, 70, 520, 310));
    // Shown again, it stands where it was left.
    form.show();
    EXPECT_EQ(form.geometry(), QRect(60, 70, 520, 310));
    form.hide();
}

// A web page can make a local browser send an HTTP request to any port of this computer, with a
// body of the page's choosing: every server closes such a connection before anything runs.
TEST_F(FormRCServers, HttpRequestsAreClosedOnEveryPort) {
    Form.show();
    const std::string file = ProgramFolder() + "http.s1p";
    struct Case {
        const char* name;
        int offset;
        std::string request;
    } cases[] = {
        {"command", 0, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 48\r\n\r\nwrites1p " + file + " s11\n"},
        {"file", 2, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + FileServerHeader("upload 5 posted.txt") + "hello"},
        {"data", 1, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
    };
    for (const Case& c : cases) {
        TClient browser;
        ASSERT_TRUE(browser.Connect(Port + c.offset)) << c.name;
        browser.Send(c.request);
        EXPECT_TRUE(ClosedByServer(browser)) << c.name;
        EXPECT_TRUE(browser.Take().empty()) << c.name;
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ProgramFolder() + "posted.txt")));
    EXPECT_TRUE(Logged(Form, "sent an HTTP request"));
    // The refused connections took no client's place.
    TClient command;
    ASSERT_TRUE(command.Connect(Port));
    command.Send("bogus\n");
    EXPECT_TRUE(command.WaitFor(15));
    // Nor does a refused connection end a silent run the way a client leaving does.
    EXPECT_TRUE(Form.isVisible());
}

// The tail of a line too long to keep arrives after the server dropped its start: it must not
// run as a command of its own.
TEST_F(FormRCServers, TheTailOfAnOverlongLineDoesNotRun) {
    Form.show();
    TClient c;
    ASSERT_TRUE(c.Connect(Port));
    c.Send(std::string(MaxCommandBuffer + 1, 'x'));
    // Until the server has read all of it.
    ASSERT_TRUE(PumpUntil([&] {
        int64_t read = 0;
        const std::string mark = ": receiving packet of size ";
        for (int i = 0; i < Form.ListBox1->count(); ++i) {
            const std::string line = Form.ListBox1->item(i)->text().toStdString();
            if (const size_t at = line.find(mark); at != std::string::npos) read += std::stoll(line.substr(at + mark.size()));
        }
        return read > int64_t(MaxCommandBuffer);
    }));
    c.Send("bogus\n*idn?\n");
    ASSERT_TRUE(PumpUntil([&] {
        c.Received += c.Socket.readAll().toStdString();
        return c.Received.find("QX7MRL") != std::string::npos;
    }));
    // Only the line after the overlong one ran.
    EXPECT_EQ(c.Received.rfind("QX7MRL QUIB ", 0), 0u) << c.Received;
    EXPECT_TRUE(Logged(Form, "longer than"));
}

TEST_F(FormRCServers, DataClientsAreCapped) {
    Form.show();
    std::vector<std::unique_ptr<TClient>> clients;
    for (size_t i = 0; i < MaxDataClients + 2; ++i) {
        clients.push_back(std::make_unique<TClient>());
        clients.back()->Socket.connectToHost(QHostAddress::LocalHost, quint16(Port + 1));
    }
    auto closed = [&] {
        size_t n = 0;
        for (const auto& c : clients) n += c && c->Socket.state() == QAbstractSocket::UnconnectedState;
        return n;
    };
    ASSERT_TRUE(PumpUntil([&] { return Logged(Form, "Only 16 data clients allowed.") && closed() == 2; }));
    Pump();
    EXPECT_EQ(closed(), 2u);
    for (size_t i = 0; i < MaxDataClients; ++i)
        EXPECT_EQ(clients[i]->Socket.state(), QAbstractSocket::ConnectedState) << i;
    // A place that frees up can be taken again, and the new client gets the stream.
    clients.front().reset();
    ASSERT_TRUE(PumpUntil([&] { return Logged(Form, "disconnected from port " + std::to_string(Port + 1)); }));
    TClient late;
    ASSERT_TRUE(late.Connect(Port + 1));
    Pump();
    ASSERT_TRUE(Form.SendSweepData(0, 2));
    ASSERT_TRUE(late.WaitFor(SweepStartMessage(2).size()));
    EXPECT_EQ(late.Take(), SweepStartMessage(2));
}

// A data client that does not read would make the program hold every sweep for it: it is
// dropped once its backlog is a few MB, while a client that reads keeps the whole stream.
TEST_F(FormRCServers, DataClientThatDoesNotReadIsDropped) {
    Form.show();
    TClient reader, idle;
    idle.Socket.setReadBufferSize(1024);
    ASSERT_TRUE(reader.Connect(Port + 1));
    ASSERT_TRUE(idle.Connect(Port + 1));
    Pump();
    Sweep.SweepType = 1;
    Sweep.NumPoints = 10000;
    Sweep.FStart = 1e6;
    Sweep.FStop = 1e9;
    AllocatePointArrays();
    std::string one = SweepStartMessage(2);
    for (int32_t i = 0; i < Sweep.NumPoints; ++i) AppendDataPointMessage(one, i);
    one += SweepCompleteMessage(0);
    size_t expected = 0, received = 0;
    bool dropped = false;
    for (int sweep = 0; sweep < 60 && !dropped; ++sweep) {
        ASSERT_TRUE(Form.SendSweepData(0, 2));
        ASSERT_TRUE(Form.SendSweepData(2, 0));
        expected += one.size();
        ASSERT_TRUE(PumpUntil([&] {
            received += size_t(reader.Socket.readAll().size());
            return received >= expected;
        }));
        dropped = Logged(Form, "does not read the data stream");
    }
    EXPECT_TRUE(dropped);
    EXPECT_EQ(received, expected);
    // The reader keeps its place and the stream.
    ASSERT_TRUE(Form.SendSweepData(0, 2));
    EXPECT_TRUE(PumpUntil([&] {
        received += size_t(reader.Socket.readAll().size());
        return received == expected + SweepStartMessage(2).size();
    }));
}

// A command client that sends commands and never reads their answers is dropped; its place is
// free for the next client.
TEST_F(FormRCServers, CommandClientThatDoesNotReadIsDropped) {
    TClient idle;
    idle.Socket.setReadBufferSize(1024);
    ASSERT_TRUE(idle.Connect(Port));
    std::string batch;
    for (int i = 0; i < 20000; ++i) batch += "installation_folder?\n";
    // Only one command client is served at a time: the next is turned away until the idle one
    // is gone.
    auto nextServed = [this] {
        TClient next;
        next.Socket.connectToHost(QHostAddress::LocalHost, quint16(Port));
        next.Send("*idn?\n");
        PumpUntil([&] {
            next.Received += next.Socket.readAll().toStdString();
            return next.Received.find("QX7MRL") != std::string::npos ||
                   next.Socket.state() == QAbstractSocket::UnconnectedState;
        });
        return next.Received.find("QX7MRL") != std::string::npos;
    };
    bool served = false;
    for (int round = 0; round < 60 && !served; ++round) {
        idle.Send(batch);
        PumpUntil([&] { return idle.Socket.bytesToWrite() == 0; });
        Pump();
        served = nextServed();
    }
    EXPECT_TRUE(served);
}

// While a download goes out the client's next request waits: the program never holds more than
// a few pieces of a file for a client that does not read.
TEST_F(FormRCServers, FileRequestsAreTakenOneAtATime) {
    Form.show();
    std::string big(16 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 / 5);
    WriteFileBytes(ProgramFolder() + "big.bin", big);
    WriteFileBytes(ProgramFolder() + "ten.bin", "0123456789");
    TClient c;
    c.Socket.setReadBufferSize(4096);
    ASSERT_TRUE(c.Connect(Port + 2));
    c.Send("download big.bin");
    ASSERT_TRUE(PumpUntil([&] { return Logged(Form, "sending big.bin"); }));
    c.Send("download ten.bin");
    // Not read while the big file is out, however long it waits.
    EXPECT_FALSE(PumpUntil([&] { return Logged(Form, "sending ten.bin"); }, 500));
    c.Socket.setReadBufferSize(0);
    const std::string expected = FileServerHeader("file " + std::to_string(big.size())) + big +
                                 FileServerHeader("file 10") + "0123456789";
    ASSERT_TRUE(PumpUntil(
        [&] {
            c.Received += c.Socket.readAll().toStdString();
            return c.Received.size() >= expected.size();
        },
        30000));
    EXPECT_TRUE(c.Received == expected);
    EXPECT_TRUE(Logged(Form, "sending ten.bin"));
}

// All three servers or none: a command server without its data server would answer commands
// and never report a sweep's end.
TEST(FormRCServerStart, APortTakenStartsNoServer) {
    for (int taken = 0; taken < 3; ++taken) {
        SCOPED_TRACE(taken);
        const int port = FreeBasePort();
        ASSERT_NE(port, 0);
        QTcpServer other;
        ASSERT_TRUE(other.listen(QHostAddress::LocalHost, quint16(port + taken)));
        TFormRC form;
        Scripting.TCPBasePort = port;
        EXPECT_FALSE(form.SetTCPServers(true));
        EXPECT_FALSE(Scripting.TCPRemoteActive);
        EXPECT_FALSE(form.DataServerActive());
        for (int k = 0; k < 3; ++k) {
            if (k == taken) continue;
            QTcpServer probe;
            EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, quint16(port + k))) << "port " << port + k << " held";
        }
        // The window comes up to say which port it is.
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(Logged(form, "Port " + std::to_string(port + taken) + " is taken"));
        // With the port free again the servers start.
        other.close();
        EXPECT_TRUE(form.SetTCPServers(true));
    }
}

// The window-message interface: a client with its own socket for the acknowledgements.
class FormRCMessages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(PrivateRuntimeFolder().empty());
        ASSERT_TRUE(Callback.listen(QString::fromStdString(PrivateRuntimeFolder() + "quib-test-callback")));
        QObject::connect(&Callback, &QLocalServer::newConnection, [this] { Ack = Callback.nextPendingConnection(); });
        Scripting.CallbackEnabled = true;
        Scripting.CallbackWindow = "quib-test-callback";
        Scripting.CallbackMessage = 0x8001;
        Form = std::make_unique<TFormRC>();
        ASSERT_TRUE(Form->StartWindowMessages());
        ASSERT_TRUE(PumpUntil([this] { return Ack != nullptr; }));
        Commands.connectToServer(QString::fromStdString(Form->WindowMessageSocket()));
        ASSERT_TRUE(Commands.waitForConnected(2000));
        // The start-up notice names the command message and our "handle".
        const std::vector<TWireMessage> notice = Next(1);
        ASSERT_EQ(notice.size(), 1u);
        EXPECT_EQ(notice[0].Msg, 0x8001u);
        EXPECT_EQ(notice[0].WParam, 0x402u);
        EXPECT_EQ(notice[0].LParam, uint32_t(QCoreApplication::applicationPid()));
    }
    void Send(uint32_t code, uint32_t parameter) {
        const std::string text = WireMessageText({0x402, code, parameter});
        Commands.write(text.data(), qint64(text.size()));
        Commands.flush();
    }
    // A command and its acknowledgement: a client waits for it before the next command, since an
    // acknowledgement carries the status as it is when it is handled.
    TWireMessage Command(uint32_t code, uint32_t parameter) {
        Send(code, parameter);
        const std::vector<TWireMessage> ack = Next(1);
        return ack.empty() ? TWireMessage{} : ack[0];
    }
    std::vector<TWireMessage> Next(size_t count) {
        std::vector<TWireMessage> got;
        PumpUntil([&] {
            Buffer += Ack->readAll().toStdString();
            for (const TWireMessage& m : TakeWireMessages(Buffer)) got.push_back(m);
            return got.size() >= count;
        });
        return got;
    }
    QLocalServer Callback;
    QLocalSocket* Ack = nullptr;
    QLocalSocket Commands;
    std::string Buffer;
    std::unique_ptr<TFormRC> Form;
};

TEST_F(FormRCMessages, FileNameCharactersAreAcknowledged) {
    const std::string name = "d:\\x.cal";
    EXPECT_EQ(Command(6, 0).WParam, 0x10000u);
    for (char ch : name) EXPECT_EQ(Command(6, uint8_t(ch)).WParam, 0x10000u) << ch;
    EXPECT_EQ(Command(6, 300).WParam, 0x20000u);  // no character: status 1, the name stays
    const TWireMessage echo = Command(255, 12345);
    EXPECT_EQ(echo.WParam, 0x100FFu);
    EXPECT_EQ(echo.LParam, 12345u);
    EXPECT_EQ(Scripting.RemoteReadFile, name);
}

TEST_F(FormRCMessages, ClosingNoticeAndUnknownCodes) {
    Send(99, 1);  // logged, not acknowledged
    Send(0, 0);
    const std::vector<TWireMessage> acks = Next(1);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].WParam, 0x10000u);
    EXPECT_EQ(acks[0].LParam, 1u);
}

// A window-message client waits for its acknowledgement like a TCP client for its answer.
TEST_F(FormRCMessages, AbsurdFrequenciesAndBadFilesAreRefusedAtOnce) {
    TTestDialogs dialogs;
    EXPECT_EQ(Command(8, 0).WParam, 0x20000u);  // start at 0 Hz
    EXPECT_EQ(Command(9, 0).WParam, 0x20000u);  // stop at 0 Hz
    WriteFileBytes(ProgramFolder() + "broken.cal", "not a calibration\r\n");
    ASSERT_EQ(Command(6, 0).WParam, 0x10000u);
    for (char ch : std::string("broken.cal")) ASSERT_EQ(Command(6, uint8_t(ch)).WParam, 0x10000u);
    EXPECT_EQ(Command(2, 0).WParam, 0x20000u);
    EXPECT_NE(Form->StatusBar1->currentMessage().toStdString().find("Error reading Cal file!"), std::string::npos)
        << Form->StatusBar1->currentMessage().toStdString();
}

TEST_F(FormRCMessages, ScriptRunsLineByLineAndStopsAtTheFirstError) {
    const std::string script = ProgramFolder() + "my script.scr";
    WriteFileBytes(script, "; a comment\r\n\r\nwrites1p \"" + ProgramFolder() + "out.s1p\" s11\n; again\nframe 201\n"
                           "writes1p " + ProgramFolder() + "never.s1p s11\n");
    Form->show();
    Sweep.NumPoints = 2;
    AllocatePointArrays();
    ASSERT_EQ(Command(6, 0).WParam, 0x10000u);
    for (char ch : ProgramFolder() + "my%20script.scr") ASSERT_EQ(Command(6, uint8_t(ch)).WParam, 0x10000u);
    Send(13, 0);
    // The loaded script, the first comment repeating that, the written file, the second comment
    // repeating it, the failed frame; nothing after it.
    const std::vector<TWireMessage> acks = Next(5);
    ASSERT_EQ(acks.size(), 5u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(acks[i].WParam, 0x10000u) << i;
    EXPECT_EQ(acks[4].WParam, 0x20000u);
    EXPECT_FALSE(ReadFileBytes(ProgramFolder() + "out.s1p").empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ProgramFolder() + "never.s1p")));
    EXPECT_EQ(Scripting.ScriptLines.size(), 5u);
    bool counted = false;
    for (int i = 0; i < Form->ListBox1->count(); ++i)
        counted = counted || Form->ListBox1->item(i)->text().toStdString() == "processing command line3 of 5  \"; again\"";
    EXPECT_TRUE(counted);
}

namespace {

// The specification tester's codes: 23 loads a file into the tester, 24 measures with it, 25 reads
// its verdict; each is acknowledged once.
TEST_F(FormRCMessages, SpecificationCodesAnswerWithoutATester) {
    EXPECT_EQ(Command(23, 0).WParam, 0x20000u);
    EXPECT_EQ(Command(24, 1).WParam, 0x20000u);
    EXPECT_EQ(Command(25, 0).WParam, 0x30000u);  // no verdict
}

TEST_F(FormRCMessages, SpecificationCodesLoadMeasureAndReadTheTester) {
    TFormSpec tester;
    const auto readFile = [this](const std::string& name) {
        ASSERT_EQ(Command(6, 0).WParam, 0x10000u);
        for (char ch : name) ASSERT_EQ(Command(6, uint8_t(ch)).WParam, 0x10000u);
    };
    WriteFileBytes(ProgramFolder() + "good spec.spec", "#Title=Remote\r\ns21 inmin 14.5 15.5 -1 1\r\n");
    WriteFileBytes(ProgramFolder() + "bad.spec", "s21 inmin 14.5 15.5 -1 1\r\ns21 inmin x 15.5 -1 1\r\n");
    ASSERT_NO_FATAL_FAILURE(readFile(ProgramFolder() + "good%20spec.spec"));
    EXPECT_EQ(Command(23, 0).WParam, 0x10000u);
    EXPECT_TRUE(tester.isVisible());
    EXPECT_EQ(tester.ETitle->text(), "Remote");
    EXPECT_EQ(Tools.SpecLines.size(), 1u);
    EXPECT_EQ(Command(25, 0).WParam, 0x30000u);  // nothing measured yet

    // A line that does not compile fails the load; no box holds the client.
    ASSERT_NO_FATAL_FAILURE(readFile(ProgramFolder() + "bad.spec"));
    EXPECT_EQ(Command(23, 0).WParam, 0x20000u);
    ASSERT_NO_FATAL_FAILURE(readFile(ProgramFolder() + "missing.spec"));
    EXPECT_EQ(Command(23, 0).WParam, 0x20000u);

    // Without an analyzer the measurement cannot start: one acknowledgement, a failure.
    Instrument.USBDeviceOpen = false;
    EXPECT_EQ(Command(24, 1).WParam, 0x20000u);
    EXPECT_EQ(Command(255, 7).WParam, 0x100FFu);  // and nothing else came before the echo
    EXPECT_EQ(tester.StatusText(), "Error: Driver or connection problem!");
    EXPECT_FALSE(tester.Timed->isChecked());

    // The verdict of the tester's last evaluation.
    Sweep.NumPoints = 3;
    AllocatePointArrays();
    Sweep.FStart = Sweep.Frequencies.front();
    Sweep.FStop = Sweep.Frequencies.back();
    tester.cleartable1->trigger();  // the bad file's table is still there
    tester.SG->item(0, 1)->setText("s21");
    tester.SG->item(0, 2)->setText("inmin");
    for (int c = 3; c <= 6; ++c) tester.SG->item(0, c)->setText(c == 5 ? "-10000" : "0");
    tester.ClearScreen1->trigger();
    tester.est1->trigger();  // zeros: -3000 dB, passes
    EXPECT_EQ(Command(25, 0).WParam, 0x10000u);
    tester.SG->item(0, 5)->setText("-1");
    tester.ClearScreen1->trigger();
    tester.est1->trigger();
    EXPECT_EQ(Command(25, 0).WParam, 0x20000u);
}

}  // namespace
