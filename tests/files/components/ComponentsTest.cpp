// The GPIB tool's two components: the serial-port chooser over a given port list, and the
// console list box with its colours, its log file and its standard-output mirror.
#include "files/components/ConsoleListBox.h"
#include "files/components/UComPortComboBox.h"

#include "tests/support/TestFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quib;

namespace {

class PortChooser : public ::testing::Test {
protected:
    void SetUp() override {
        SetComPortSource([this] { return Ports; });
    }
    void TearDown() override { SetComPortSource({}); }
    TCOMS Ports{{"COM10", 0, "Communications Port", ""},
                {"COM3", 0, "USB Serial Port", ""},
                {"COM2", 0, "Standard Serial over Bluetooth link", ""}};
};

TEST_F(PortChooser, ListsSortedWithKindsAndTakesTheChoice) {
    TComPortComboBox box;
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(0).toStdString(), "COM2    Bluetooth  Standard Serial over Bluetooth link  ");
    EXPECT_EQ(box.itemText(1).toStdString(), "COM3    USB        USB Serial Port  ");
    EXPECT_EQ(box.Port(), "COM2");  // nothing chosen: the first
    QSignalSpy changed(&box, &TComPortComboBox::Changed);
    box.setCurrentIndex(2);
    box.PortSelected();
    EXPECT_EQ(box.Port(), "COM10");
    EXPECT_EQ(box.toolTip(), "Communications Port");
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PortChooser, PortNamedInSmallLettersTakesTheListedSpelling) {
    TComPortComboBox box;
    box.SetPort("com3");
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.Port(), "COM3");
}

TEST_F(PortChooser, MenuFiltersKindsAndColumns) {
    TComPortComboBox box;
    box.MenuItems[27]->trigger();  // no kind
    EXPECT_EQ(box.count(), 0);
    EXPECT_TRUE(box.toolTip().isEmpty());
    EXPECT_EQ(box.Port(), "COM2");  // kept
    EXPECT_EQ(box.FilterType(), 0);
    box.MenuItems[21]->trigger();  // USB only
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.Port(), "COM3");
    box.MenuItems[16]->trigger();  // no column ...
    box.MenuItems[10]->trigger();  // ... but the name
    EXPECT_EQ(box.FilterShow(), 1);
    EXPECT_EQ(box.itemText(0).toStdString(), "COM3    ");
    box.SetFilterType(255);
    EXPECT_TRUE(box.MenuItems[23]->isChecked());
    EXPECT_EQ(box.count(), 3);
    Ports.push_back({"COM1", 0, "x", ""});
    box.MenuItems[3]->trigger();  // refresh
    EXPECT_EQ(box.count(), 4);
}

TEST_F(PortChooser, AnUnlistedDeviceStaysChoosable) {
    QTemporaryDir dir;
    const std::string device = dir.path().toStdString() + "/ttyFAKE";
    test::WriteFileBytes(device, "");
    TComPortComboBox box;
    box.SetPort(device);
    EXPECT_EQ(box.Port(), device);
    EXPECT_EQ(box.count(), 4);
    box.SetPort(dir.path().toStdString() + "/gone");  // no such device: the first listed
    EXPECT_EQ(box.Port(), "COM2");
}

constexpr TColor Red = 0x0000FF, Blue = 0xFF0000;

TEST(ConsoleListBox, PiecesJoinTheLastLineInTheLastColour) {
    TConsoleListBox box;
    box.WriteText("ab", Red);
    box.WriteText("cd", Blue);
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.LineText(0), "abcd");
    EXPECT_EQ(box.LineColor(0), Blue);
    box.WriteTextLine("", Red);
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.LineText(1), "");
    EXPECT_EQ(box.LineColor(1), box.FontColor);
    EXPECT_EQ(box.LineColor(0), Red);
    // A line added as the plain list adds one has no colour of its own.
    box.addItem(QStringLiteral("plain"));
    EXPECT_EQ(box.LineColor(2), box.FontColor);
    box.AddLine("next", Red);
    EXPECT_EQ(box.LineColor(3), Red);
    EXPECT_EQ(box.LineColor(2), box.FontColor);
}

TEST(ConsoleListBox, LogFileMirrorsAndClearDeletesIt) {
    QTemporaryDir dir;
    TConsoleListBox box;
    box.LogFileName = dir.path().toStdString() + "/console.log";
    box.WriteText("A", Red);
    box.WriteTextLine("B", Red);
    box.AddItem("C");
    EXPECT_EQ(test::ReadFileBytes(box.LogFileName), "AB\r\nC\r\n");
    box.Clear();
    EXPECT_EQ(box.count(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(box.LogFileName)));
    box.WriteText("again", Red);
    EXPECT_EQ(test::ReadFileBytes(box.LogFileName), "again");
    // A log that cannot be written leaves the console working.
    box.LogFileName = dir.path().toStdString() + "/missing/console.log";
    box.WriteTextLine("x", Red);
    EXPECT_EQ(box.LineText(0), "againx");
}

TEST(ConsoleListBox, StandardOutputGetsThePrompt) {
    TConsoleListBox box;
    box.Print = true;
    testing::internal::CaptureStdout();
    box.WriteText("one", Red);
    box.WriteTextLine(" two", Red);
    box.WriteText("three", Red);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "LB:>> one two\r\nLB:>> three");
}

// Each line is drawn in its own colour on the list's background.
TEST(ConsoleListBox, LinesAreDrawnInTheirColours) {
    TConsoleListBox box;
    box.resize(300, 120);
    box.AddLine("RRRRRRRRRRRRRRRR", Red);
    box.AddLine("BBBBBBBBBBBBBBBB", Blue);
    box.show();
    QCoreApplication::processEvents();
    const QImage image = box.viewport()->grab().toImage();
    const auto count = [&](int row, QColor wanted) {
        const QRect r = box.visualItemRect(box.item(row));
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += QColor(image.pixel(x, y)) == wanted;
        return n;
    };
    EXPECT_GT(count(0, QColor(255, 0, 0)), 10);
    EXPECT_EQ(count(0, QColor(0, 0, 255)), 0);
    EXPECT_GT(count(1, QColor(0, 0, 255)), 10);
    EXPECT_GT(count(1, QColor(0, 0, 0)), 10);  // the black background
}

TEST(ConsoleListBox, ViewFollowsTheLastLine) {
    TConsoleListBox box;
    box.resize(200, 60);
    box.show();
    for (int i = 0; i < 40; ++i) box.WriteTextLine("line " + std::to_string(i), Red);
    EXPECT_GT(box.TopIndex(), 30);
}

}  // namespace
