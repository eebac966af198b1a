#include "LanServerProcess.h"
#include "lanbridge/server/FormDebug.h"

#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quib;
using namespace std::string_literals;

TEST(HexDump, TwoDigitsAndABlankPerByte) {
    EXPECT_EQ(HexDump("Ok"), "4F 6B ");
    EXPECT_EQ(HexDump("\x00\xff\n"s), "00 FF 0A ");
    EXPECT_EQ(HexDump(""), "");
}

TEST(CapLogLine, KeepsTheStartAndTheLength) {
    const std::string limit(MaxLogLineChars, 'x');
    struct Case { std::string line, logged; } cases[] = {
        {"", ""},
        {"Answer: 1 imhere", "Answer: 1 imhere"},
        {limit, limit},
        {limit + "y", limit + " ... (201 bytes)"},
        {limit + std::string(999'800, 'y'), limit + " ... (1000000 bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(CapLogLine(c.line), c.logged) << c.line.size();
}

namespace {

// A debug window with a client connected to its server.
struct TDebugSession {
    TFormDebug Form{bridgetest::FreePort(), true};
    QTcpSocket Client;
    std::string Received;

    bool Connect() {
        Form.show();
        Client.connectToHost("127.0.0.1", quint16(Form.Server.Port()));
        return Client.waitForConnected(5000);
    }
    // Reads until count answers have come; true when they did.
    bool WaitForAnswers(size_t count) {
        return QTest::qWaitFor(
            [&] {
                Received += Client.readAll().toStdString();
                return size_t(std::count(Received.begin(), Received.end(), '\0')) >= count;
            },
            30000);
    }
    QStringList Lines() const {
        QStringList lines;
        for (int i = 0; i < Form.LB->count(); ++i) lines << Form.LB->item(i)->text();
        return lines;
    }
};

}  // namespace

TEST(FormDebug, LogsTheStartOfAHugeRequestButAnswersAllOfIt) {
    TDebugSession session;
    ASSERT_TRUE(session.Connect());
    const std::string id(1'000'000, 'a');
    const std::string request = "\"" + id + "\" hellolinux";
    session.Client.write(request.c_str(), qint64(request.size() + 1));
    ASSERT_TRUE(session.WaitForAnswers(1));
    EXPECT_EQ(session.Received, id + " imhere" + '\0');

    const QString received = "Received: \"" + QString(MaxLogLineChars - 11, 'a') + " ... (1000023 bytes)";
    const QString answer = "Answer: " + QString(MaxLogLineChars - 8, 'a') + " ... (1000015 bytes)";
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.Lines().endsWith(answer); }, 10000));
    EXPECT_EQ(session.Lines().mid(session.Lines().size() - 2), (QStringList{received, answer}));
    QByteArray bytes = answer.toLatin1();
    EXPECT_EQ(session.Form.LH->toolTip().toStdString(), HexDump(bytes.toStdString()));
}

TEST(FormDebug, ShowsABurstOfRequestsInFewUpdates) {
    TDebugSession session;
    ASSERT_TRUE(session.Connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.Form.LB->count() >= 2; }, 10000));  // listening, connected
    int updates = 0;
    QObject::connect(session.Form.LB->model(), &QAbstractItemModel::rowsInserted, [&updates] { ++updates; });

    const int count = 20000;
    std::string burst;
    for (int i = 0; i < count; ++i) burst += std::to_string(i) + " hellolinux" + '\0';
    session.Client.write(burst.data(), qint64(burst.size()));
    ASSERT_TRUE(session.WaitForAnswers(count));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.Lines().endsWith("Answer: 19999 imhere"); }, 10000));

    // Two log lines per request; one update each would be 40,000.
    EXPECT_GE(updates, 1);
    EXPECT_LE(updates, count / 50);
    QStringList expected;
    for (int i = count - 50; i < count; ++i)
        expected << "Received: " + QString::number(i) + " hellolinux" << "Answer: " + QString::number(i) + " imhere";
    EXPECT_EQ(session.Lines(), expected);
    EXPECT_EQ(session.Form.LB->currentRow(), TFormDebug::MaxLogLines - 1);
}

TEST(FormDebug, HexLineIsElidedWithAllOfItInTheTooltip) {
    TFormDebug form(bridgetest::FreePort(), true);
    form.show();
    form.resize(400, 300);
    const QString line = "Received: 1 ctrlmsg 64 69 0 0 5000 8 0 0 0 192 41 140 103 65";
    const QString hex = QString::fromStdString(HexDump(line.toStdString()));
    form.Log(line);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.LH->toolTip().isEmpty(); }, 10000));
    EXPECT_EQ(form.LH->toolTip(), hex);
    QString shown = form.LH->text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(hex.startsWith(shown.chopped(1)));
    EXPECT_LE(form.LH->fontMetrics().horizontalAdvance(shown), form.LH->width());

    // A window wide enough shows all of it.
    form.resize(4000, 300);
    EXPECT_EQ(form.LH->text(), hex);
    EXPECT_EQ(form.LH->toolTip(), hex);
}

TEST(FormDebug, ListensWhenShownAndKeepsTheLastHundredLines) {
    int port = bridgetest::FreePort();
    TFormDebug form(port, true);
    form.show();
    EXPECT_EQ(form.windowTitle(), "QX7MRL USB LAN Server - Debug Mode");
    ASSERT_TRUE(form.Server.Listening());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.LB->count() == 1; }, 10000));
    EXPECT_EQ(form.LB->item(0)->text(), "TCP Server listening to port " + QString::number(port));

    for (int i = 0; i < 150; ++i) form.Log("line " + QString::number(i));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.LB->count() == TFormDebug::MaxLogLines; }, 10000));
    EXPECT_EQ(form.LB->item(0)->text(), "line 50");
    EXPECT_EQ(form.LB->currentRow(), TFormDebug::MaxLogLines - 1);
    EXPECT_EQ(form.LH->text(), "6C 69 6E 65 20 31 34 39 ");  // "line 149"

    form.Log("not shown yet");
    form.MenuItem1->trigger();  // "Clear", also of what was about to be shown
    EXPECT_EQ(form.LB->count(), 0);
    QTest::qWait(2 * TFormDebug::LogRefreshMs);
    EXPECT_EQ(form.LB->count(), 0);

    // A client's request shows in the log.
    QTcpSocket client;
    client.connectToHost("127.0.0.1", quint16(port));
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write("1 hellolinux\0", 13);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.LB->count() >= 3; }, 10000));
    EXPECT_EQ(form.LB->item(0)->text(), "Connected to client with address 127.0.0.1");
    EXPECT_EQ(form.LB->item(1)->text(), "Received: 1 hellolinux");
    EXPECT_EQ(form.LB->item(2)->text(), "Answer: 1 imhere");

    form.MenuItem2->trigger();  // "Close"
    EXPECT_FALSE(form.isVisible());
}

TEST(FormDebug, LogsNothingOutsideDebugMode) {
    TFormDebug form(bridgetest::FreePort(), false);
    form.show();  // hides itself again, but starts the server
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.Server.Listening());
    form.Log("ignored");
    QTest::qWait(2 * TFormDebug::LogRefreshMs);
    EXPECT_EQ(form.LB->count(), 0);
}

TEST(FormDebug, LayoutPutsTheHexLineUnderTheLog) {
    TFormDebug form(bridgetest::FreePort(), true);
    form.show();
    form.resize(500, 300);
    EXPECT_EQ(form.LB->width(), 500);
    EXPECT_EQ(form.LB->height(), 300 - form.LH->height() - 5);
    EXPECT_EQ(form.LH->y(), form.LB->height() + 2);
}
