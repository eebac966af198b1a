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
