#include "LanServerProcess.h"
#include "lanbridge/server/FormDebug.h"

#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace quib;
using namespace std::string_literals;

TEST(HexDump, TwoDigitsAndABlankPerByte) {
    EXPECT_EQ(HexDump("Ok"), "4F 6B ");
    EXPECT_EQ(HexDump("\x00\xff\n"s), "00 FF 0A ");
    EXPECT_EQ(HexDump(""), "");
}

TEST(FormDebug, ListensWhenShownAndKeepsTheLastHundredLines) {
    int port = bridgetest::FreePort();
    TFormDebug form(port, true);
    form.show();
    EXPECT_EQ(form.windowTitle(), "QX7MRL USB LAN Server - Debug Mode");
    ASSERT_TRUE(form.Server.Listening());
    ASSERT_EQ(form.LB->count(), 1);
    EXPECT_EQ(form.LB->item(0)->text(), "TCP Server listening to port " + QString::number(port));

    for (int i = 0; i < 150; ++i) form.Log("line " + QString::number(i));
    EXPECT_EQ(form.LB->count(), TFormDebug::MaxLogLines);
    EXPECT_EQ(form.LB->item(0)->text(), "line 50");
    EXPECT_EQ(form.LB->currentRow(), TFormDebug::MaxLogLines - 1);
    EXPECT_EQ(form.LH->text(), "6C 69 6E 65 20 31 34 39 ");  // "line 149"

    form.MenuItem1->trigger();  // "Clear"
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
