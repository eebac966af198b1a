// The lanserver program as a user runs it, with the emulated instrument, over loopback.
#include "LanServerProcess.h"

#include <gtest/gtest.h>

using namespace quib::bridgetest;
using namespace std::string_literals;
using TAnswers = std::vector<std::string>;

TEST(LanServerProgram, LendsTheInstrumentToAClient) {
    TLanServerProcess server;
    // A server needs no display: with no way to open a window, it must still run.
    server.Environment.remove("DISPLAY");
    server.Environment.remove("WAYLAND_DISPLAY");
    server.Environment.insert("QT_QPA_PLATFORM", "xcb");
    ASSERT_TRUE(server.Start()) << server.Process.readAllStandardError().toStdString();
    QTcpSocket client;
    ASSERT_TRUE(server.Connect(client));

    EXPECT_EQ(Exchange(client, "1 hellolinux\0"s, 1), TAnswers{"1 imhere"});
    EXPECT_EQ(Exchange(client, "2 init\0"s, 1), TAnswers{"2 1 1 2 2 "});
    EXPECT_EQ(Exchange(client, "3 open\0"s, 1), TAnswers{"3"});
    EXPECT_EQ(Exchange(client, "4 getstrsmp 2 256\0"s, 1),
              TAnswers{"4 13 81 88 55 77 82 76 45 81 85 73 66 32 51"});  // "QX7MRL-QUIB 3"
    // From the device (firmware version), to the device (the stored clock) and back.
    EXPECT_EQ(Exchange(client, "5 ctrlmsg 192 255 0 0 5000 2 0 0\0"s, 1), TAnswers{"5 2 22 5"});
    EXPECT_EQ(Exchange(client, "6 ctrlmsg 64 69 0 0 5000 8 0 0 0 192 41 140 103 65\0"s, 1),
              TAnswers{"6 8 0 0 0 192 41 140 103 65"});
    EXPECT_EQ(Exchange(client, "7 ctrlmsg 192 70 0 0 5000 8 0 0 0 0 0 0 0 0\0"s, 1),
              TAnswers{"7 8 0 0 0 192 41 140 103 65"});
    // Several requests in one segment, an empty message and a broken request among them.
    EXPECT_EQ(Exchange(client, "8 ctrlmsg 192 240 1 2 5000 4 0 0 0 0\0\0\0009 ctrlmsg 192 zz\0"s + "10 close\0"s, 2),
              (TAnswers{"8 4 1 0 2 0", "10 0"}));
    EXPECT_EQ(Exchange(client, "11 quit\0"s, 1), TAnswers{"11 quit"});

    // It ends half a second after "quit".
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Process.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(server.Process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.Process.exitCode(), 0) << server.Process.readAllStandardError().toStdString();
}

TEST(LanServerProgram, KeepsOneReceiveBufferPerConnection) {
    TLanServerProcess server;
    ASSERT_TRUE(server.Start());
    QTcpSocket a, b;
    ASSERT_TRUE(server.Connect(a));
    ASSERT_TRUE(server.Connect(b));
    EXPECT_EQ(Exchange(a, "a1 hello"s, 0), TAnswers{});
    EXPECT_EQ(Exchange(b, "b1 hellolinux\0b2 hel"s, 1), TAnswers{"b1 imhere"});
    EXPECT_EQ(Exchange(a, "linux\0"s, 1), TAnswers{"a1 imhere"});
    EXPECT_EQ(Exchange(b, "lolinux\0"s, 1), TAnswers{"b2 imhere"});
    // The device record is the program's: what one client opens, the other may use.
    EXPECT_EQ(Exchange(a, "a2 init\0a3 open\0"s, 2), (TAnswers{"a2 1 1 2 2 ", "a3"}));
    EXPECT_EQ(Exchange(b, "b3 ctrlmsg 192 255 0 0 5000 2 0 0\0"s, 1), TAnswers{"b3 2 22 5"});
}

TEST(LanServerProgram, DebugModeKeepsServingAfterQuit) {
    TLanServerProcess server;
    server.Environment.insert("QT_QPA_PLATFORM", "offscreen");
    ASSERT_TRUE(server.Start({"-d"}));
    QTcpSocket client;
    ASSERT_TRUE(server.Connect(client));
    EXPECT_EQ(Exchange(client, "QUIT\0"s, 1), TAnswers{"QUIT"});
    QTest::qWait(1000);
    EXPECT_EQ(server.Process.state(), QProcess::Running);
    EXPECT_EQ(Exchange(client, "2 hellolinux\0"s, 1), TAnswers{"2 imhere"});
}

TEST(LanServerProgram, PrintsItsHelpWhenAskedOrNotUnderstood) {
    const QString port = QString::number(FreePort());
    struct Case {
        QStringList args;
        int exitCode;
        std::string error;  // the start of standard error; the help goes there after it
    } cases[] = {
        {{"-h"}, 0, ""},
        {{"--help"}, 2, "lanserver: unknown argument \"--help\"\n"},
        {{"-p", port, "-D"}, 2, "lanserver: unknown argument \"-D\"\n"},  // a typo of -d
        {{"-d", "-p", port}, 2, "lanserver: unknown argument \"-p\"\n"},
    };
    for (const auto& c : cases) {
        QProcess process;
        process.start(QUIB_LANSERVER_PROGRAM, c.args);
        // A server that started after all would never end by itself.
        ASSERT_TRUE(process.waitForFinished(10000)) << c.args.join(' ').toStdString();
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
        std::string out = process.readAllStandardOutput().toStdString();
        std::string err = process.readAllStandardError().toStdString();
        std::string help = c.error.empty() ? out : err;
        EXPECT_EQ(c.error.empty() ? err : out, "") << c.args.join(' ').toStdString();
        ASSERT_TRUE(help.starts_with(c.error)) << help;
        help.erase(0, c.error.size());
        EXPECT_TRUE(help.starts_with("QX7MRL LibUSB to serial translator for QUIB.\nUsage: lanserver ")) << help;
        for (const char* option : {"\n  -h ", "\n  -d ", "\n  -p <port> ", "\n  -p <port> -d "})
            EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

TEST(LanServerProgram, SaysSoWhenItsPortIsTaken) {
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::AnyIPv4, 0));
    QProcess process;
    process.start(QUIB_LANSERVER_PROGRAM, {"-p", QString::number(occupant.serverPort())});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(process.readAllStandardError().toStdString(),
              "Could not start server on port " + std::to_string(occupant.serverPort()) + "\n");
}
