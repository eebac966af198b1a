// tests/display/gui/UPrintTest.cpp
#include "display/gui/UPrint.h"

#include "core/FileUtils.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/TraceState.h"
#include "tests/support/TestDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quib {
namespace {

// A rectangular diagram picture: transparent but for a blue square at 100..199.
TPrintPictures BlueSquare() {
    TPrintPictures p;
    p.XYPicture = QImage(1024, 768, QImage::Format_ARGB32);
    p.XYPicture.fill(Qt::transparent);
    for (int y = 100; y < 200; ++y)
        for (int x = 100; x < 200; ++x) p.XYPicture.setPixelColor(x, y, Qt::blue);
    return p;
}

class PrintWindow : public ::testing::Test {
protected:
    void Open(const std::string& annotation = {}) {
        Display.RectShown = true;
        Display.SmithShown = Display.PolarShown = false;
        Form = std::make_unique<TFPrint>(BlueSquare(), std::array<std::string, 7>{"Marker 1"}, annotation);
        Form->show();
        QApplication::processEvents();
    }
    std::unique_ptr<TFPrint> Form;
};

TEST_F(PrintWindow, PageFollowsTheSettings) {
    Traces.Print.Orientation = 0;
    Open();
    ASSERT_EQ(Form->PageBitmap.width(), 1024);
    const int portrait = Form->PageBitmap.height();
    // One diagram in portrait: the middle of the page's picture room.
    EXPECT_EQ(Form->PageBitmap.pixelColor(150, Form->HeaderHeight + 394 + 150), QColor(Qt::blue));
    EXPECT_FALSE(Form->PreviewImage().isNull());
    EXPECT_LT(Form->PreviewImage().width(), 1024);

    Form->COrient->setCurrentIndex(1);
    Form->COrientChange();
    EXPECT_EQ(Traces.Print.Orientation, 1);
    EXPECT_EQ(Form->PageBitmap.height(), portrait - 768);
    EXPECT_EQ(Form->PageBitmap.pixelColor(150, Form->HeaderHeight + 10 + 150), QColor(Qt::blue));

    Form->ET->setText(QStringLiteral("Filter"));
    Form->ETChange();
    EXPECT_EQ(Traces.Print.Title, "Filter");
    Form->ECopies->setText(QStringLiteral("3"));
    Form->ECopiesChange();
    Form->ECopies->setText(QStringLiteral("x"));
    Form->ECopiesChange();
    EXPECT_EQ(Traces.Print.Copies, 3);
}

TEST_F(PrintWindow, TitleAndCommentFontsFromTheirMenus) {
    Traces.Print.Title = "Filter";
    Traces.Print.Comment = "";
    Open();
    const int plainHeader = Form->HeaderHeight;
    const QRect titleArea(43, 0, 600, Form->HeaderHeight + 60);
    const auto redPixels = [&] {
        int n = 0;
        for (int y = titleArea.top(); y <= titleArea.bottom(); ++y)
            for (int x = titleArea.left(); x <= titleArea.right(); ++x)
                if (Form->PageBitmap.pixelColor(x, y) == QColor(Qt::red)) ++n;
        return n;
    };
    EXPECT_EQ(redPixels(), 0);

    // A large red bold title: the prompt starts with the title's font, the page takes the choice.
    {
        TTestDialogs dialogs;
        dialogs.AnswerFont("DejaVu Sans", 30, 1, 0x0000FF);
        Form->font1->trigger();
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].FontSize, 8);
    }
    const TFontSetting& title = Traces.Print.PrintTitleFont;
    EXPECT_EQ(title.Name, "DejaVu Sans");
    EXPECT_EQ(title.Size, 30);
    EXPECT_EQ(title.Style, 1);
    EXPECT_GT(Form->HeaderHeight, plainHeader + 20);
    EXPECT_GT(redPixels(), 200) << "the title is drawn in the chosen font and colour";

    // A cancelled comment prompt changes nothing; the defaults are black MS Sans Serif 8, the
    // title's bold.
    {
        TTestDialogs dialogs;
        dialogs.CancelFont();
        Form->MenuItem1->trigger();
    }
    EXPECT_EQ(Traces.Print.PrintCommentFont.Size, 8);
    Form->defaultfont1->trigger();
    Form->MenuItem2->trigger();
    EXPECT_EQ(title.Name, "MS Sans Serif");
    EXPECT_EQ(title.Size, 8);
    EXPECT_EQ(title.Style, 1);
    EXPECT_EQ(title.Color, clBlack);
    EXPECT_EQ(Traces.Print.PrintCommentFont.Style, 0);
    EXPECT_EQ(Traces.Print.PrintCommentFont.Charset, 0);
    EXPECT_LT(Form->HeaderHeight, plainHeader + 10);
    EXPECT_EQ(redPixels(), 0);
}

TEST_F(PrintWindow, TitleFromTheShownDiagramTitle) {
    Display.Annotations[0].Shown = true;
    Open("Band 20 m");
    EXPECT_EQ(Form->ET->text(), QStringLiteral("Band 20 m"));
    EXPECT_EQ(Traces.Print.Title, "Band 20 m");
}

TEST_F(PrintWindow, SavedAsPictureWithOverwriteQuestion) {
    Open();
    QTemporaryDir dir;
    const std::string name = dir.filePath(QStringLiteral("page.PNG")).toStdString();
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(name);
        Form->BSaveClick();
    }
    QImageReader reader(QString::fromStdString(name));
    EXPECT_EQ(reader.format(), QByteArray("png"));
    EXPECT_EQ(reader.size(), Form->PageBitmap.size());
    EXPECT_EQ(Files.BMPDir, MakeFileMask(name));
    {
        // Cancel in the overwrite question writes nothing.
        QFile::remove(QString::fromStdString(name));
        QFile(QString::fromStdString(name)).open(QIODevice::WriteOnly);
        TTestDialogs dialogs;
        dialogs.AnswerSave(name).AnswerMessage("exists.", mrCancel, "Warning");
        Form->BSaveClick();
    }
    EXPECT_EQ(QFileInfo(QString::fromStdString(name)).size(), 0);
}

TEST_F(PrintWindow, ClosingKeepsTheBoundsAndDropsThePictures) {
    Open();
    Form->resize(700, 660);
    QApplication::processEvents();
    Form->BAbort->click();
    EXPECT_TRUE(Form->PrintPreviewClosed);
    EXPECT_EQ(Files.WindowBounds[wtFPR].Width, 700);
    EXPECT_TRUE(Form->PageBitmap.isNull());
    // A resize after closing composes nothing.
    Form->resize(800, 660);
    QApplication::processEvents();
    EXPECT_TRUE(Form->PageBitmap.isNull());
}

}  // namespace
}  // namespace quib
