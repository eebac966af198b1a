#include "calibration/gui/FCalImag.h"
#include "calibration/gui/FmCom.h"
#include "calibration/gui/FormCalStd.h"

#include "core/ProgramFolder.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "tests/support/TestDialogs.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace quib;

namespace {

TEST(CalStdPrompt, OpensWithItsOKButtonUnderTheMouseAndStaysOnTheDesktop) {
    const QRect desktop(0, 0, 1920, 1080);
    const QRect ok(200, 8, 80, 24);  // in the panel
    const int panelTop = 180, frame = 30;
    struct Case {
        QPoint mouse;
        QPoint expected;
    } cases[] = {
        {{900, 500}, {900 - 200 - 40, 500 - 180 - 8 - 12 - 30}},
        // Near the top left corner the window would begin off the desktop: that axis goes to 0.
        {{100, 100}, {0, 0}},
        // Near the bottom right corner it still begins on the desktop: it stays.
        {{1919, 1079}, {1919 - 240, 1079 - 230}},
        {{2200, 1400}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalStdPromptPosition(c.mouse, ok, panelTop, frame, desktop), c.expected) << c.mouse.x();
}

TEST(CalStdPrompt, PictureOfTheStandardWhenTheKitHasOne) {
    TFormCalStd window;
    window.resize(400, 250);
    const std::string picture = ProgramFolder() + "CalKit_Short.jpg";
    std::filesystem::remove(picture);
    window.PreparePrompt("Connect SHORT to NWA output!", "Calibration", 1);
    EXPECT_FALSE(window.HasPicture());
    // Without picture the text stands in the middle of the picture's place.
    EXPECT_GT(window.L->y(), 2 * 2);
    EXPECT_EQ(window.windowTitle(), "Calibration");

    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(picture), "JPG"));
    window.PreparePrompt("Connect SHORT to NWA output!", "Calibration", 1);
    EXPECT_TRUE(window.HasPicture());
    EXPECT_EQ(window.L->y(), 2);
    EXPECT_EQ(window.L->text(), "Connect SHORT to NWA output!");
    // The picture fills the space between the text and the buttons in its proportions.
    EXPECT_EQ(window.I->y(), 2 * 2 + window.L->height());
    EXPECT_EQ(window.I->geometry().bottom() + 1, window.P->y());
    EXPECT_NEAR(window.I->pixmap().width(), 2 * window.I->pixmap().height(), 2);
    // The buttons: Abort at the right edge, OK left of it, as far apart as from the panel's top.
    EXPECT_EQ(window.BAbort->geometry().right() + 1 + window.BAbort->y(), window.P->width());
    EXPECT_EQ(window.BOK->geometry().right() + 1 + window.BAbort->y(), window.BAbort->x());

    // A picture code without a file: none.
    window.PreparePrompt("Disconnect all NWA ports!", "Calibration", 4);
    EXPECT_FALSE(window.HasPicture());
    std::filesystem::remove(picture);
}

TEST(CalStdPrompt, AnswersOKOrAbort) {
    TFormCalStd window;
    for (int answer : {mrOk, mrAbort}) {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Connect LOAD to NWA output!", answer, "Calibration");
        EXPECT_EQ(window.Prompt("Connect LOAD to NWA output!", "Calibration", 2), answer == mrOk ? 1 : 2);
    }
    // The buttons of the window itself.
    window.BOKClick();
    EXPECT_EQ(window.result(), 1);
    window.BAbortClick();
    EXPECT_EQ(window.result(), 2);
}

TEST(CommentWindow, StoredLineBreaksAreEditedAsLines) {
    TFmCom window;
    Calibration.CommentText = "first!!second";
    window.FormShow();
    EXPECT_EQ(window.Edit1->toPlainText(), "first\nsecond");
    window.Edit1->setPlainText("first\nsecond\nthird");
    window.setGeometry(10, 20, 400, 200);
    window.BOKClick();
    EXPECT_EQ(Calibration.CommentText, "first!!second!!third");
    EXPECT_EQ(window.result(), 1);
    EXPECT_TRUE(quib::Display.RedrawRequested);
    // The window is where it was left when it opens the next time.
    EXPECT_EQ(Calibration.CommentBounds.Left, 10);
    EXPECT_EQ(Calibration.CommentBounds.Width, 400);
    TFmCom next;
    EXPECT_EQ(next.geometry(), QRect(10, 20, 400, 200));
}

TEST(CommentWindow, NoCommentAbortAndEsc) {
    struct Case {
        void (*act)(TFmCom&);
        int result;
        std::string comment;
    } cases[] = {
        {[](TFmCom& w) { w.BCancelClick(); }, 1, ""},
        {[](TFmCom& w) { QTest::keyClick(w.Edit1, Qt::Key_F11); }, 1, ""},
        {[](TFmCom& w) { QTest::keyClick(w.Edit1, Qt::Key_F12); }, 1, "kept"},
        {[](TFmCom& w) { w.BAbortClick(); }, 3, "kept"},
        {[](TFmCom& w) { QTest::keyClick(w.Edit1, Qt::Key_Escape); }, 2, "kept"},
    };
    for (const auto& c : cases) {
        TFmCom window;
        window.show();
        Calibration.CommentText = "kept";
        window.FormShow();
        c.act(window);
        EXPECT_EQ(window.result(), c.result) << c.comment;
        EXPECT_EQ(Calibration.CommentText, c.comment) << c.result;
    }
}

TEST(CommentWindow, EnterInsertsNoLine) {
    TFmCom window;
    window.show();
    Calibration.CommentText = "one";
    window.FormShow();
    QTest::keyClick(window.Edit1, Qt::Key_Return);
    QTest::keyClick(window.Edit1, Qt::Key_Enter);
    QTest::keyClicks(window.Edit1, "two");
    EXPECT_EQ(window.Edit1->toPlainText(), "onetwo");
    EXPECT_TRUE(window.isVisible()) << "Enter does not end the window either";
}

TEST(CommentWindow, ScriptedAnswers) {
    TFmCom window;
    struct Case {
        int answer;
        int result;
    } cases[] = {{mrOk, 1}, {mrCancel, 2}, {mrAbort, 3}};
    for (const auto& c : cases) {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("my comment", c.answer, "Enter Comment");
        Calibration.CommentText = "my comment";
        EXPECT_EQ(window.Execute(), c.result);
    }
}

TEST(PictureViewer, ShowsThePictureOrSaysItCannot) {
    const std::string file = ProgramFolder() + "kit picture.png";
    QImage image(30, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(QString::fromStdString(file)));
    TFCalImag window;
    window.PictureFile = file;
    window.Execute();
    EXPECT_EQ(window.windowTitle().toStdString(), file);
    EXPECT_TRUE(window.HasPicture());

    window.PictureFile = ProgramFolder() + "missing.jpg";
    TTestDialogs dialogs;
    dialogs.AnswerMessage("missing.jpg", mrOk);
    window.Execute();
    EXPECT_FALSE(window.HasPicture());
}

}  // namespace
