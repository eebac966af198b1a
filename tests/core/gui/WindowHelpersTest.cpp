// tests/core/gui/WindowHelpersTest.cpp
#include "core/gui/WindowHelpers.h"

#include "tests/support/TestDialogs.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace quib {
namespace {

TEST(WindowHelpers, HighlightMarksAndUnmarks) {
    QLineEdit edit;
    QPlainTextEdit memo;
    const QColor normal = edit.palette().color(QPalette::Base);
    SetEditHighlight(&edit, true);
    SetMemoHighlight(&memo, true);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(244, 217, 66));
    EXPECT_EQ(memo.palette().color(QPalette::Base), QColor(244, 217, 66));
    SetEditHighlight(&edit, false);
    SetMemoHighlight(&memo, false);
    EXPECT_EQ(edit.palette().color(QPalette::Base), normal);
    EXPECT_EQ(memo.palette().color(QPalette::Base), QApplication::palette(&memo).color(QPalette::Base));
    SetEditHighlight(nullptr, true);  // no control: nothing happens
}

TEST(WindowHelpers, CopyLabelFont) {
    QLabel source, dest;
    QFont font(QStringLiteral("DejaVu Sans"), 13);
    font.setBold(true);
    font.setItalic(true);
    source.setFont(font);
    CopyLabelFont(&dest, &source);
    EXPECT_EQ(dest.font().pointSize(), 13);
    EXPECT_TRUE(dest.font().bold());
    EXPECT_TRUE(dest.font().italic());
    EXPECT_EQ(dest.font().family(), source.font().family());
}

TEST(WindowHelpers, MouseClientPosition) {
    QWidget form;
    form.setGeometry(100, 50, 300, 200);
    form.show();
    QCursor::setPos(form.mapToGlobal(QPoint(30, 20)));
    QPoint p;
    GetMouseClientPos(&form, p);
    EXPECT_EQ(p, QPoint(30, 20));
}

TEST(WindowHelpers, BrowseForFolder) {
    TTestDialogs dialogs;
    dialogs.AnswerFolder("/data/logging").AnswerFolder("");
    std::string path = "old";
    BrowseForFolder("Select a folder for data logging!", "/data", false, path);
    EXPECT_EQ(path, "/data/logging");
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Caption, "Select a folder for data logging!");
    EXPECT_EQ(dialogs.Shown()[0].InitialDir, "/data");
    EXPECT_FALSE(dialogs.Shown()[0].AllowNewFolder);

    BrowseForFolder("Select folder!", "", true, path);  // cancelled
    EXPECT_EQ(path, "");
}

}  // namespace
}  // namespace quib
