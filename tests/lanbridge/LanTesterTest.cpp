// lantester: its script, its client against the real lanserver with the emulated instrument,
// and its window.
#include "LanServerProcess.h"
#include "lanbridge/tester/Form1.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quib;
using namespace quib::bridgetest;
using namespace std::string_literals;

namespace {

QStringList ReceivedLines(const QStringList& log) { return log.filter(QRegularExpression("^Received: ")); }

QStringList MemoLines(const QPlainTextEdit* memo) { return memo->toPlainText().split('\n', Qt::SkipEmptyParts); }

// The log of a client that runs the default script against a lanserver.
QStringList RunDefaultScript(int analyzers) {
    TLanServerProcess server(analyzers);
    EXPECT_TRUE(server.Start());
    TTestClient client;
    QStringList log;
    QObject::connect(&client, &TTestClient::LogText, [&log](const QString& line) { log << line; });
    EXPECT_TRUE(client.Connect("127.0.0.1", quint16(server.Port)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.State() == QAbstractSocket::ConnectedState; }, 10000));
    client.Send(QString::fromLatin1(DefaultScript.c_str()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReceivedLines(log).size() >= 7; }, 10000)) << log.join('|').toStdString();
    // "7 quit" ends the server, which the client notices.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.contains("Connection interrupted"); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.Process.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(server.Process.exitCode(), 0);
    return log;
}

}  // namespace

TEST(ScriptToMessages, EachLineBecomesOneRequest) {
    struct Case { std::string script, messages; } cases[] = {
        {"1 hellolinux\r2 init", "1 hellolinux\0002 init\0"s},
        {"a\r\nb", "a\0\0b\0"s},           // a CR LF pair leaves an empty message
        {"a\tb\x1f", "a\0b\0\0"s},         // every character below 32
        {"", "\0"s},
        {"\xE4 x", "\xE4 x\0"s},           // bytes above 127 stay
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptToMessages(c.script), c.messages) << c.script;
}

TEST(TestClient, DefaultScriptWithoutAnInstrument) {
    QStringList log = RunDefaultScript(0);
    EXPECT_EQ(ReceivedLines(log), (QStringList{"Received: 1 imhere", "Received: 2 0 0 0 0 ",
                                               "Received: 3 error, device not open",
                                               "Received: 4 error, device not open",
                                               "Received: 5 error, device not open", "Received: 6 0",
                                               "Received: 7 quit"}));
    EXPECT_EQ(log.first(), "Establishing connection ...");
    EXPECT_EQ(log[1], "Connected to server with address 127.0.0.1 established");
}

TEST(TestClient, DefaultScriptWithTheInstrument) {
    QStringList log = RunDefaultScript(1);
    EXPECT_EQ(ReceivedLines(log),
              (QStringList{"Received: 1 imhere", "Received: 2 1 1 2 2 ", "Received: 3",
                           "Received: 4 20 113 117 105 98 45 117 115 98 46 101 120 97 109 112 108 101 46 110 101 "
                           "116",
                           "Received: 5 13 81 88 55 77 82 76 45 81 85 73 66 32 51", "Received: 6 0",
                           "Received: 7 quit"}));
}

TEST(TestClient, LogsEveryAnswerOfAnArrivalEvenAnEmptyOne) {
    // A stand-in server that sends answers in awkward pieces.
    QTcpServer fake;
    ASSERT_TRUE(fake.listen(QHostAddress::LocalHost, 0));
    TTestClient client;
    QStringList log;
    QObject::connect(&client, &TTestClient::LogText, [&log](const QString& line) { log << line; });
    client.Connect("127.0.0.1", fake.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.hasPendingConnections(); }, 10000));
    QTcpSocket* peer = fake.nextPendingConnection();
    peer->write("1 a\0\0002 b\0003 c"s.c_str(), 12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReceivedLines(log).size() == 3; }, 10000));
    peer->write("\0"s.c_str(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReceivedLines(log).size() == 4; }, 10000));
    EXPECT_EQ(ReceivedLines(log), (QStringList{"Received: 1 a", "Received: ", "Received: 2 b", "Received: 3 c"}));

    EXPECT_FALSE(client.Connect("127.0.0.1", fake.serverPort()));  // already connected: refused
    client.Disconnect();
    EXPECT_EQ(client.State(), QAbstractSocket::UnconnectedState);
}

TEST(TestClient, ReportsARefusedConnection) {
    int port = FreePort();  // nobody listens there
    TTestClient client;
    QStringList log;
    QObject::connect(&client, &TTestClient::LogText, [&log](const QString& line) { log << line; });
    client.Connect("127.0.0.1", quint16(port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() >= 2; }, 10000));
    EXPECT_EQ(log[1], "Error: Connection refused");
    client.Send("1 hellolinux");  // not connected: nothing happens
}

TEST(Form1, PressingSendShowsTheAnswers) {
    TLanServerProcess server(1);
    ASSERT_TRUE(server.Start());
    TForm1 form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "USB LAN Test-Client");
    EXPECT_EQ(form.LabeledEdit2->text(), "127.0.0.1");
    EXPECT_EQ(form.LabeledEdit1->EditLabel->text(), "Port");
    EXPECT_EQ(form.Edit1->toPlainText(),
              "1 hellolinux\n2 init\n3 open\n4 getstrsmp 1 256\n5 getstrsmp 2 256\n6 close\n7 quit");

    form.LabeledEdit1->setText(QString::number(server.Port));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return MemoLines(form.Memo1).size() >= 2; }, 10000));
    EXPECT_EQ(MemoLines(form.Memo1),
              (QStringList{"Establishing connection ...", "Connected to server with address 127.0.0.1 established"}));

    // Only the first three requests, and a line break of two characters between them.
    form.Edit1->setPlainText("1 hellolinux\r\n2 init\n3 open");
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return MemoLines(form.Memo1).size() >= 5; }, 10000));
    EXPECT_EQ(MemoLines(form.Memo1).mid(2),
              (QStringList{"Received: 1 imhere", "Received: 2 1 1 2 2 ", "Received: 3"}));

    QTest::mouseClick(form.Button2, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return MemoLines(form.Memo1).last() == "Connection interrupted"; }, 10000));
}

TEST(Form1, RefusesAPortThatIsNoNumber) {
    TForm1 form;
    form.LabeledEdit1->setText("56x");
    form.Button1Click();
    EXPECT_EQ(MemoLines(form.Memo1), QStringList{"Error: \"56x\" is not a valid port number"});
    EXPECT_EQ(form.Client.State(), QAbstractSocket::UnconnectedState);
}

TEST(Form1, EnterInTheScriptStartsANewLine) {
    TForm1 form;
    form.show();
    form.Edit1->setPlainText("1 init");
    form.Edit1->moveCursor(QTextCursor::End);
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    QTest::keyClicks(form.Edit1, "2 open");
    QTest::keyClick(form.Edit1, Qt::Key_Enter);  // the keypad's
    QTest::keyClicks(form.Edit1, "3 close");
    EXPECT_EQ(form.Edit1->toPlainText(), "1 init\n2 open\n3 close");
    QByteArray script = form.Edit1->toPlainText().toLatin1();
    EXPECT_EQ(ScriptToMessages(script.toStdString()), "1 init\0002 open\0003 close\0"s);
}

TEST(Form1, NeverSoSmallThatAControlDisappears) {
    TForm1 form;
    form.show();
    for (QSize asked : {QSize(0, 0), QSize(100, 100), QSize(500, 200), QSize(200, 500)}) {
        form.resize(asked);
        const QRect inside = form.rect();
        for (QWidget* control : std::initializer_list<QWidget*>{
                 form.Button1, form.Button2, form.Button3, form.LabeledEdit1, form.LabeledEdit1->EditLabel,
                 form.LabeledEdit2, form.LabeledEdit2->EditLabel, form.Memo1, form.Edit1}) {
            EXPECT_TRUE(inside.contains(control->geometry())) << asked.width() << "x" << asked.height();
        }
        EXPECT_GE(form.Edit1->height(), TForm1::MinScriptHeight);
    }
}

TEST(Form1, ResizingStretchesScriptAndLog) {
    TForm1 form;
    form.show();
    form.resize(800, 600);
    EXPECT_EQ(form.Edit1->height(), 600 - form.Edit1->y() - 12);
    EXPECT_EQ(form.Memo1->width(), 800 - 2 * form.Memo1->x());
}

TEST(Form1, KeepsTheServerAddressBetweenRuns) {
    QTemporaryDir folder;
    QString file = folder.filePath("lantester.ini");
    {
        TForm1 form(file);
        EXPECT_EQ(form.LabeledEdit2->text(), "127.0.0.1");
        form.LabeledEdit2->setText("192.168.7.20");
    }
    TForm1 again(file);
    EXPECT_EQ(again.LabeledEdit2->text(), "192.168.7.20");
}
