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

TEST(LanServerProgram, PrintsItsHelpLine) {
    QProcess process;
    process.start(QUIB_LANSERVER_PROGRAM, {"-h"});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), "QX7MRL LibUSB to serial translator for QUIB.\n");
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
