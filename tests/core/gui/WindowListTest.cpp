// tests/core/gui/WindowListTest.cpp
#include "core/gui/WindowList.h"

#include <QApplication>
#include <QCloseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace quib {
namespace {

// A window that counts the close requests it gets.
class TCountingWindow : public QWidget {
public:
    explicit TCountingWindow(const QString& title, bool visible = true) {
        setWindowTitle(title);
        if (visible) show();
    }
    int Closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++Closes;
        QWidget::closeEvent(event);
    }
};

const QString DataClientTitle = QStringLiteral("QX7MRL  -  Vector Network Analyzer Software - QUIB Data Client Mode");

std::vector<std::string> Texts(const TWindowList& list) {
    std::vector<std::string> texts;
    for (const auto& entry : list.Entries()) texts.push_back(entry.Text);
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST(WindowList, ListsThisProgramsWindows) {
    TCountingWindow main(QStringLiteral("QUIB 5 \u00B5s"));  // the micro sign comes back as Windows-1252
    TCountingWindow tool(QStringLiteral("Tool"));
    TCountingWindow hidden(QStringLiteral("Hidden"), false);

    TWindowList list;
    list.Refresh();
    EXPECT_TRUE(list.UseTitles());
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"QUIB 5 \xB5s", "Tool"}));

    list.IncludeInvisible = true;
    list.AppendClassName = true;
    list.Refresh();
    const std::vector<std::string> texts = Texts(list);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Hidden:QWidget"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Tool:QWidget"), texts.end());

    list.IncludeInvisible = false;
    list.AppendClassName = false;
    list.Refresh(false);  // by handle: six hex digits, one per window
    ASSERT_EQ(list.Count(), 2);
    for (const auto& entry : list.Entries()) {
        EXPECT_EQ(entry.Text.size(), 6u) << entry.Text;
        EXPECT_EQ(entry.Text.find_first_not_of("0123456789ABCDEF"), std::string::npos) << entry.Text;
    }
    EXPECT_NE(list.Entries()[0].Text, list.Entries()[1].Text);
}

TEST(WindowList, CloseByTitleClosesOnlyMatchingVisibleWindows) {
    TCountingWindow client(DataClientTitle);
    TCountingWindow clientTwo(DataClientTitle + " 2");
    TCountingWindow other(QStringLiteral("QX7MRL  -  Vector Network Analyzer Software"));
    TCountingWindow hidden(DataClientTitle, false);
    auto* deleting = new TCountingWindow(DataClientTitle);
    deleting->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> deletingGuard(deleting);

    CloseWindowsByTitle(DataClientTitle.toStdString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(client.Closes, 1);
    EXPECT_FALSE(client.isVisible());
    EXPECT_EQ(clientTwo.Closes, 1);
    EXPECT_EQ(other.Closes, 0);
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(hidden.Closes, 0);
    EXPECT_TRUE(deletingGuard.isNull());  // a window that deletes itself on close is gone

    CloseWindowsByTitle("no window has this title");
    EXPECT_TRUE(other.isVisible());
}

TEST(WindowList, BringWindowToFrontRestoresAMinimisedWindow) {
    TCountingWindow first(QStringLiteral("First copy"));
    first.showMinimized();
    ASSERT_TRUE(first.isMinimized());
    BringWindowToFront(&first);
    EXPECT_FALSE(first.isMinimized());
    EXPECT_TRUE(first.isVisible());

    TCountingWindow hiddenWindow(QStringLiteral("Hidden"), false);
    BringWindowToFront(&hiddenWindow);
    EXPECT_TRUE(hiddenWindow.isVisible());
    BringWindowToFront(nullptr);  // nothing to do
}

}  // namespace
}  // namespace quib
