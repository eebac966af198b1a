// The program driven as a remote client drives it: build/bin/quib started offscreen on the
// emulated analyzer with its TCP servers, a client on the command port that sets the sweep,
// measures, writes and reads back list files and calibrates by connecting each standard to the
// emulator, while a second client takes the sweep data stream.
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "tests/integration/QuibProcess.h"
#include "tests/integration/RemoteClient.h"
#include "tests/support/EmulatedCalibrator.h"
#include "tests/support/ProgramHome.h"
#include "tests/support/TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

const std::string TwoPort = std::string(QUIB_EMULATOR_FIXTURES) + "/twoport.s2p";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The numbers of a list-file line.
std::vector<double> Numbers(const std::string& line) {
    std::vector<double> values;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        double v = 0;
        if (TryStrToFloat(word, v)) values.push_back(v);
    }
    return values;
}

class RemoteControl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Home.Prepared);
        Port = FreeBasePort();
        ASSERT_NE(Port, 0);
    }
    void StartAndConnect(bool boxesAnswered = false) {
        Quib = std::make_unique<TRemoteQuib>(Home.Folder, Port, boxesAnswered);
        ASSERT_TRUE(Quib->Process.waitForStarted(10000));
        ASSERT_TRUE(Command.Connect(Port)) << Quib->Process.readAllStandardError().toStdString();
        ASSERT_TRUE(Data.Connect(Port + 1));
    }
    // Sends a measuring command: its status at once, then the end of the measurement.
    void Measure(const std::string& line) {
        ASSERT_EQ(Command.Send(line), "Error Code:  0") << line;
        ASSERT_EQ(Command.Next(), "sweep_complete") << line;
    }

    TProgramHome Home;
    int Port = 0;
    std::unique_ptr<TRemoteQuib> Quib;
    TClient Command;
    TClient Data;
};

TEST_F(RemoteControl, MeasuresWritesAndReadsBackListFilesAndStreamsTheSweep) {
    Home.WriteEmulatorIni({{"DUT", TwoPort}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
    StartAndConnect();

    EXPECT_EQ(Command.Send("*idn?").rfind("QX7MRL QUIB ", 0), 0u);
    EXPECT_EQ(Command.Send("range 10000000 60000000"), "Error Code:  0");
    EXPECT_EQ(Command.Send("frame 41 lin"), "Error Code:  0");
    EXPECT_EQ(Command.Send("sweep s33"), "Error Code:  1");
    Measure("sweep s11 s21");

    // The stream of that sweep: its start with the grid and the mask S11 + S21, 41 points in
    // order, then the end.
    std::string message = Data.Next();
    ASSERT_EQ(message.rfind("sweep_start ", 0), 0u) << message;
    EXPECT_EQ(message, "sweep_start     41  1.000000E+007  6.000000E+007 49 ");
    for (int i = 0; i < 41; ++i) {
        message = Data.Next();
        ASSERT_EQ(message.rfind("data " + std::string(6 - IntToStr(i).size(), ' ') + IntToStr(i) + " ", 0), 0u) << message;
    }
    EXPECT_EQ(Data.Next().rfind("sweep_complete ", 0), 0u);

    // The two-port list file, and the same data read back and written again.
    const std::string first = Home.Folder + "first.s2p", second = Home.Folder + "second.s2p";
    EXPECT_EQ(Command.Send("writes2p " + first), "Error Code:  0");
    const std::vector<std::string> lines = Lines(ReadFileBytes(first));
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(lines[0], "! ListType=Lin");
    EXPECT_EQ(lines[1], "# MHZ S RI R 50");
    EXPECT_EQ(lines[2].rfind("10.0000000  ", 0), 0u) << lines[2];
    const std::vector<double> point = Numbers(lines[22]);
    ASSERT_EQ(point.size(), 9u);
    EXPECT_GT(std::hypot(point[3], point[4]), 0.01);  // the filter passes something at 35 MHz

    EXPECT_EQ(Command.Send("readsnp " + first + " 2 0"), "Error Code:  0");
    EXPECT_EQ(Command.Send("writes2p " + second), "Error Code:  0");
    EXPECT_EQ(ReadFileBytes(second), ReadFileBytes(first));

    EXPECT_EQ(Command.Send("writes1p " + Home.Folder + "s21.s1p s21"), "Error Code:  0");
    EXPECT_EQ(Lines(ReadFileBytes(Home.Folder + "s21.s1p")).size(), 43u);
    EXPECT_EQ(Command.Send("writes2p /nonexistent-folder/x.s2p"), "Error Code:  1");

    // The emulated analyzer has a signal generator; the command opens its panel.
    // Reflection and transmission (3) with the automatic test set (8).
    EXPECT_EQ(Command.Send("hardware?"), "online  11 QUIB3");
    EXPECT_EQ(Command.Send("sg_freq 10.7"), "Error Code:  0");
    EXPECT_EQ(Command.Send("sg_mod chirp"), "Error Code:  4");
    EXPECT_EQ(Command.Send("sg disable"), "Error Code:  0");
}

TEST_F(RemoteControl, ExitQuibIsAnsweredThenTheProgramEnds) {
    Home.WriteEmulatorIni({{"Speed", "fast"}});
    StartAndConnect();
    EXPECT_EQ(Command.Send("exitquib"), "Error Code:  0");
    EXPECT_TRUE(Quib->Process.waitForFinished(30000));
    EXPECT_EQ(Quib->Process.exitStatus(), QProcess::NormalExit);
    // The script window's place is among the settings it left.
    EXPECT_NE(ReadFileBytes(Home.Folder + "QUCommon.ini").find("\r\nFRC.L="), std::string::npos);
}

TEST_F(RemoteControl, CalibratesByCalibrationSweepsWhileTheStandardsAreSwitched) {
    Home.WriteEmulatorIni({{"DUT", "open"}, {"ErrorBox", "typical"}, {"NoiseDb", "-100"}, {"Speed", "fast"}});
    StartAndConnect();
    ASSERT_EQ(Command.Send("range 10000000 60000000"), "Error Code:  0");
    ASSERT_EQ(Command.Send("frame 21 lin"), "Error Code:  0");
    ASSERT_EQ(Command.Send("caldir forward"), "Error Code:  0");

    const std::pair<const char*, const char*> Steps[] = {
        {"short", "short"}, {"open", "open"}, {"load", "load"}, {"crosstalk", "load"}, {"thru", "thru"}, {"thrumatch", "thru"},
    };
    for (const auto& [step, standard] : Steps) {
        Home.WriteEmulatorIni({{"DUT", standard}});
        Measure(std::string("calsweep ") + step);
    }
    EXPECT_EQ(Command.Send("calsweep bogus"), "Error Code:  1");

    // With the error box taken away a thru reads |S21| = 1 and a load |S11| = 0.
    const std::pair<const char*, int> Checks[] = {{"thru", 3}, {"load", 1}};
    for (const auto& [standard, column] : Checks) {
        Home.WriteEmulatorIni({{"DUT", standard}});
        Measure("sweep s11 s21");
        const std::string file = Home.Folder + standard + ".s2p";
        ASSERT_EQ(Command.Send("writes2p " + file), "Error Code:  0");
        const std::vector<std::string> lines = Lines(ReadFileBytes(file));
        ASSERT_EQ(lines.size(), 23u);
        for (size_t i = 2; i < lines.size(); ++i) {
            const std::vector<double> v = Numbers(lines[i]);
            ASSERT_EQ(v.size(), 9u);
            EXPECT_NEAR(std::hypot(v[size_t(column)], v[size_t(column) + 1]), column == 3 ? 1.0 : 0.0, 0.02)
                << standard << ": " << lines[i];
        }
    }
    ASSERT_EQ(Command.Send("savecal " + Home.Folder + "remote.cal"), "Error Code:  0");
    EXPECT_FALSE(ReadFileBytes(Home.Folder + "remote.cal").empty());
}

// The same calibration with the electronic calibrator attached: the client switches each
// standard with "zentrim", no one touches the analyzer, and the kit takes the calibrator's models.
TEST_F(RemoteControl, ElectronicCalibratorSwitchesTheStandardsOfARemoteCalibration) {
    TEmulatedCalibrator calibrator(true, QUIB_EMULATED_ZENTRIM, Home.Folder);
    Home.WriteEmulatorIni({{"DUT", "open"}, {"ErrorBox", "typical"}, {"NoiseDb", "-100"}, {"Speed", "fast"}});
    StartAndConnect();
    ASSERT_EQ(Command.Send("range 10000000 60000000"), "Error Code:  0");
    ASSERT_EQ(Command.Send("frame 21 lin"), "Error Code:  0");
    ASSERT_EQ(Command.Send("caldir forward"), "Error Code:  0");
    ASSERT_EQ(Command.Send("download-zentrim-models"), "Error Code:  0");

    const auto connected = [&] {
        for (const std::string& line : Lines(ReadFileBytes(Home.Folder + "emulator.ini")))
            if (line.rfind("DUT=", 0) == 0) return line.substr(4);
        return std::string();
    };
    const std::pair<const char*, const char*> Steps[] = {
        {"short", "short"}, {"open", "open"}, {"load", "load"}, {"crosstalk", "load"}, {"thru", "thru"}, {"thrumatch", "3"},
    };
    for (const auto& [step, standard] : Steps) {
        ASSERT_EQ(Command.Send(std::string("zentrim ") + standard), "Error Code:  0") << standard;
        EXPECT_EQ(connected(), step == std::string("crosstalk") ? "load" : step == std::string("thrumatch") ? "thru" : standard);
        Measure(std::string("calsweep ") + step);
    }
    for (const char* refused : {"zentrim 4", "zentrim -1", "zentrim sideways"})
        EXPECT_EQ(Command.Send(refused), "Error Code:  1") << refused;
    EXPECT_EQ(connected(), "thru") << "a refused state switches nothing";

    // The thru, switched by the calibrator, reads |S21| = 1 through the error box.
    Measure("sweep s11 s21");
    const std::string file = Home.Folder + "zentrim-thru.s2p";
    ASSERT_EQ(Command.Send("writes2p " + file), "Error Code:  0");
    const std::vector<std::string> lines = Lines(ReadFileBytes(file));
    ASSERT_EQ(lines.size(), 23u);
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::vector<double> v = Numbers(lines[i]);
        ASSERT_EQ(v.size(), 9u);
        EXPECT_NEAR(std::hypot(v[3], v[4]), 1.0, 0.02) << lines[i];
    }

    // Detached, the calibrator switches nothing and says so.
    calibrator.SetMounted(false);
    EXPECT_EQ(Command.Send("zentrim short"), "Error Code:  1");
    EXPECT_EQ(Command.Send("download-zentrim-models"), "Error Code:  1");
    EXPECT_EQ(connected(), "thru");
}

// The analyzer unplugged while a remote sweep runs: the client still learns that its sweep
// ended, on the command connection and on the data stream, and once the analyzer is back the
// next sweep measures.
TEST_F(RemoteControl, SweepEndsWhenTheAnalyzerIsUnpluggedAndTheNextOneWorksAfterReplugging) {
    Home.WriteEmulatorIni({{"DUT", TwoPort}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "realtime"}});
    StartAndConnect();
    ASSERT_EQ(Command.Send("range 10000000 60000000"), "Error Code:  0");
    ASSERT_EQ(Command.Send("frame 2001 lin"), "Error Code:  0");

    ASSERT_EQ(Command.Send("sweep s11"), "Error Code:  0");
    ASSERT_EQ(Data.Next().rfind("sweep_start ", 0), 0u);
    ASSERT_EQ(Data.Next().rfind("data ", 0), 0u) << "the sweep is under way";
    RunEmulatorTool(Home.Folder, {"disconnect"});
    EXPECT_EQ(Command.Next(), "sweep_stopped ");
    std::string message;
    do message = Data.Next();
    while (message.rfind("data ", 0) == 0);
    EXPECT_EQ(message, "sweep_stopped");
    EXPECT_EQ(Command.Send("hardware?").rfind("offline ", 0), 0u);
    // A sweep asked for while the analyzer is away fails its command; no start and no end
    // follow on either connection.
    ASSERT_EQ(Command.Send("sweep s11"), "Error Code:  1");

    RunEmulatorTool(Home.Folder, {"connect"});
    ASSERT_EQ(Command.Send("frame 21 lin"), "Error Code:  0");
    Measure("sweep s11");
    EXPECT_EQ(Command.Send("hardware?").rfind("online  ", 0), 0u);
    EXPECT_EQ(Data.Next().rfind("sweep_start ", 0), 0u);
}

// The automatic premultiplier's table of 60 rows cut a linear sweep to 1 GHz into more
// segments than the analyzer holds: the client's sweep fails at once, the log says why, and no
// data stream starts; a sweep that fits then measures as usual.
TEST_F(RemoteControl, ASweepTheAnalyzerCannotHoldFailsWithItsReason) {
    const std::string folder = ProgramFolder() + "segments/";
    QDir().mkpath(QString::fromStdString(folder));
    WriteFileBytes(folder + "QUIB.ini", "QUIB=3\r\nUSB_EnergyMode=2\r\nUSB_MinTimermult=30\r\nDDSAutoMult=1\r\nDDSPreMultN=10\r\n");
    WriteFileBytes(folder + "Debug.txt", "DebugLevel=0\r\n");
    TProgramHome home(folder);
    ASSERT_TRUE(home.Prepared);
    home.WriteEmulatorIni({{"DUT", TwoPort}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
    Quib = std::make_unique<TRemoteQuib>(home.Folder, Port);
    ASSERT_TRUE(Command.Connect(Port)) << Quib->Process.readAllStandardError().toStdString();
    ASSERT_TRUE(Data.Connect(Port + 1));

    ASSERT_EQ(Command.Send("setgrid lin 1000000 1000000000 201"), "Error Code:  0");
    EXPECT_EQ(Command.Send("sweep s11 s21"), "Error Code:  1");
    EXPECT_NE(ReadFileBytes(folder + "Debug.txt")
                  .find("Error: Sweep needs 42 frequency segments, the instrument holds 40 (up to 900.1 MHz)!"),
              std::string::npos)
        << ReadFileBytes(folder + "Debug.txt");

    ASSERT_EQ(Command.Send("setgrid lin 1000000 500000000 201"), "Error Code:  0");
    Measure("sweep s11 s21");
    EXPECT_EQ(Data.Next().rfind("sweep_start    201  1.000000E+006  5.000000E+008 ", 0), 0u)
        << "the stream's first sweep is the one that ran";
    const std::string file = home.Folder + "fits.s2p";
    ASSERT_EQ(Command.Send("writes2p " + file), "Error Code:  0");
    const std::vector<double> point = Numbers(Lines(ReadFileBytes(file))[102]);
    ASSERT_EQ(point.size(), 9u);
    EXPECT_GT(std::hypot(point[1], point[2]), 0.01) << "a reading, not a zero";
}

// Deterministic bytes that are no file of any kind.
std::string Noise(size_t size) {
    std::string bytes;
    for (uint32_t x = 99; bytes.size() < size;) bytes += char((x = x * 1103515245u + 12345u) >> 23);
    return bytes;
}

// What a client gets for arguments and files no sweep can use: the failure at once, while the
// headless program goes on serving, and the sweep as it was.
TEST_F(RemoteControl, AbsurdArgumentsAndBadFilesAreRefusedAtOnce) {
    Home.WriteEmulatorIni({{"DUT", TwoPort}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
    WriteFileBytes(Home.Folder + "falling.s1p", "# MHz S RI R 50\n10 0.5 0\n20 0.5 0\n15 0.5 0\n");
    WriteFileBytes(Home.Folder + "negative.s2p", "# MHz S RI R 50\n-10 0 0 1 0 1 0 0 0\n10 0 0 1 0 1 0 0 0\n");
    WriteFileBytes(Home.Folder + "noise.cal", Noise(3000));
    WriteFileBytes(Home.Folder + "noise.ckf", Noise(3000));
    StartAndConnect();
    ASSERT_EQ(Command.Send("range 10000000 60000000"), "Error Code:  0");
    ASSERT_EQ(Command.Send("frame 11 lin"), "Error Code:  0");
    const std::pair<const char*, const char*> Refused[] = {
        {"range -10000000 60000000", "Error Code:  1"},
        {"range 10000000 0", "Error Code:  1"},
        {"frame 0 lin", "Error Code:  1"},
        {"setgrid lin 0 60000000 11", "Error Code:  3"},
        {"readsnp falling.s1p 1 1", "Error Code:  1"},
        {"readsnp negative.s2p 2 0", "Error Code:  1"},
        {"loadcal noise.cal", "Error Code:  1"},
        {"loadmastercal noise.cal", "Error Code:  1"},
        {"loadcalkit noise.ckf", "Error Code:  2"},
    };
    for (const auto& [line, status] : Refused)
        ASSERT_EQ(Command.Send(line), status) << line << "\n" << Quib->Process.readAllStandardError().toStdString();
    EXPECT_EQ(Command.Send("*idn?").rfind("QX7MRL QUIB ", 0), 0u);

    Measure("sweep s11 s21");
    ASSERT_EQ(Command.Send("writes2p sweep.s2p"), "Error Code:  0");
    const std::vector<std::string> written = Lines(ReadFileBytes(Home.Folder + "sweep.s2p"));
    ASSERT_EQ(written.size(), 13u);
    EXPECT_EQ(written[2].rfind("10.0000000  ", 0), 0u) << written[2];
    EXPECT_EQ(written[12].rfind("60.0000000  ", 0), 0u) << written[12];
}

// A file written by a command with a relative name is the file the file server hands out.
TEST_F(RemoteControl, FileWrittenUnderARelativeNameCanBeDownloaded) {
    Home.WriteEmulatorIni({{"DUT", TwoPort}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
    StartAndConnect();
    ASSERT_EQ(Command.Send("range 10000000 60000000"), "Error Code:  0");
    ASSERT_EQ(Command.Send("frame 21 lin"), "Error Code:  0");
    Measure("sweep s11 s21");
    ASSERT_EQ(Command.Send("writes2p measured.s2p"), "Error Code:  0");
    ASSERT_EQ(Command.Send("savecal bench.cal before the test"), "Error Code:  0");
    TClient files;
    ASSERT_TRUE(files.Connect(Port + 2));
    for (const char* name : {"measured.s2p", "bench.cal"}) {
        const std::string file = ReadFileBytes(Home.Folder + name);
        ASSERT_FALSE(file.empty()) << name;
        files.Write(std::string("download ") + name);
        const std::string header = "file " + std::to_string(file.size());
        std::string received;
        QDeadlineTimer limit(30000);
        while (received.size() < 128 + file.size() && !limit.hasExpired())
            if (files.Socket.waitForReadyRead(200)) received += files.Socket.readAll().toStdString();
        ASSERT_EQ(received.size(), 128 + file.size()) << name;
        EXPECT_EQ(received.substr(0, header.size()), header) << name;
        EXPECT_EQ(received.substr(128), file) << name;
    }
    EXPECT_EQ(Command.Send("readsnp measured.s2p 2 0"), "Error Code:  0");
    EXPECT_EQ(Command.Send("loadcal bench.cal"), "Error Code:  0");
}

// The generator's modulation set by a client runs as when the user clicks it: the mode is the
// program's setting and outlives the program in its instrument settings.
TEST_F(RemoteControl, ModulationChosenByAClientIsTheGeneratorsMode) {
    Home.WriteEmulatorIni({{"Speed", "fast"}});
    StartAndConnect();
    ASSERT_EQ(Command.Send("sg on"), "Error Code:  0");
    ASSERT_EQ(Command.Send("sg_mod fm"), "Error Code:  0");
    Command.Write("exitquib\n");  // the program may end before its answer leaves
    ASSERT_TRUE(Quib->Process.waitForFinished(30000));
    const std::string settings = ReadFileBytes(Home.Folder + "QUIB.ini");
    EXPECT_NE(settings.find("\r\nModMode=2\r\n"), std::string::npos) << settings;
}

// Without a display nobody can answer a box: the program logs it and goes on with its default
// answer (here the start-up's calibration file is damaged).
TEST_F(RemoteControl, HeadlessProgramLogsABoxAndGoesOn) {
    Home.WriteEmulatorIni({{"Speed", "fast"}});
    WriteFileBytes(Home.Folder + "QUIB.cal", Noise(500));
    StartAndConnect(true);
    EXPECT_EQ(Command.Send("*idn?").rfind("QX7MRL QUIB ", 0), 0u);
    Command.Write("exitquib\n");
    ASSERT_TRUE(Quib->Process.waitForFinished(30000));
    EXPECT_EQ(Quib->Process.exitStatus(), QProcess::NormalExit);
    const std::string errors = Quib->Process.readAllStandardError().toStdString();
    EXPECT_NE(errors.find("Error reading Cal file!"), std::string::npos) << errors;
    EXPECT_NE(errors.find("no display, taking the default answer"), std::string::npos) << errors;
}

}  // namespace

// Another local program drives quib through the window-message interface: it starts quib with
// "-remote -callback", learns quib's socket from the start-up notice and sends numbered commands,
// each after the acknowledgement of the one before.
TEST(RemoteWindowMessages, ClientSweepsWritesAFileAndClosesTheProgram) {
    TProgramHome home;
    ASSERT_TRUE(home.Prepared);
    home.WriteEmulatorIni({{"DUT", TwoPort}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
    const std::string runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString() + "/";
    QLocalServer callback;
    ASSERT_TRUE(callback.listen(QString::fromStdString(runtime + "quib-e2e-callback")));
    TRemoteQuib quib(home.Folder, {"-remote", "-callback", "quib-e2e-callback", "32769"});
    ASSERT_TRUE(quib.Process.waitForStarted(10000));
    ASSERT_TRUE(callback.waitForNewConnection(30000));
    QLocalSocket* acks = callback.nextPendingConnection();
    std::string received;
    auto next = [&]() -> std::vector<uint32_t> {
        QDeadlineTimer limit(60000);
        for (;;) {
            const size_t end = received.find('\n');
            if (end != std::string::npos) {
                std::istringstream line(received.substr(0, end));
                received.erase(0, end + 1);
                uint32_t msg = 0, w = 0, l = 0;
                line >> msg >> w >> l;
                return {msg, w, l};
            }
            if (limit.hasExpired() || (!acks->waitForReadyRead(200) && acks->state() != QLocalSocket::ConnectedState))
                return {};
            received += acks->readAll().toStdString();
        }
    };
    const std::vector<uint32_t> notice = next();
    ASSERT_EQ(notice.size(), 3u);
    EXPECT_EQ(notice[0], 32769u);
    EXPECT_EQ(notice[1], 0x402u);
    QLocalSocket commands;
    commands.connectToServer(QString::fromStdString(runtime + "quib-rc-" + std::to_string(notice[2])));
    ASSERT_TRUE(commands.waitForConnected(5000));
    auto command = [&](uint32_t code, uint32_t parameter) {
        const std::string text = std::to_string(0x402) + " " + std::to_string(code) + " " + std::to_string(parameter) + "\n";
        commands.write(text.data(), qint64(text.size()));
        commands.waitForBytesWritten(5000);
        const std::vector<uint32_t> ack = next();
        return ack.size() == 3 && ack[0] == 32769u ? ack[1] : 0u;
    };
    EXPECT_EQ(command(8, 10000000), 0x10000u);  // start 10 MHz
    EXPECT_EQ(command(9, 60000000), 0x10000u);  // stop 60 MHz
    EXPECT_EQ(command(10, 21), 0x10000u);       // 21 points
    EXPECT_EQ(command(1, 3), 0x10000u);         // S21 and S11, acknowledged at the sweep's end
    const std::string file = home.Folder + "wm.s2p";
    EXPECT_EQ(command(7, 0), 0x10000u);
    for (char ch : file) ASSERT_EQ(command(7, uint8_t(ch)), 0x10000u);
    EXPECT_EQ(command(4, 0), 0x10000u);
    const std::vector<std::string> lines = Lines(ReadFileBytes(file));
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[2].rfind("10.0000000  ", 0), 0u) << lines[2];
    EXPECT_EQ(command(6, 300), 0x20000u);  // no character
    EXPECT_EQ(command(0, 0), 0x10000u);    // the closing notice, and the program ends
    EXPECT_TRUE(quib.Process.waitForFinished(30000));
}
