// tests/core/gui/BitmapsTest.cpp
#include "core/gui/Bitmaps.h"

#include "state/DisplayState.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quib {
namespace {

QImage Filled(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

TEST(Bitmaps, FitKeepsTheAspectRatio) {
    struct Case {
        int bw, bh, tw, th;
        QRect expected;
    } cases[] = {
        {400, 100, 4000, 6000, QRect(0, 2500, 4000, 1000)},  // wide picture on a tall page
        {100, 400, 6000, 4000, QRect(2500, 0, 1000, 4000)},  // tall picture on a wide page
        {300, 200, 600, 400, QRect(0, 0, 600, 400)},         // same ratio: full width
        {3, 1, 100, 100, QRect(0, 33, 100, 33)},             // 100 / 3 rounds to 33
        {0, 100, 100, 100, QRect()},
        {100, 100, 100, 0, QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitBitmapRect(c.bw, c.bh, c.tw, c.th), c.expected) << c.bw << "x" << c.bh;
}

TEST(Bitmaps, StretchIntoCentresThePicture) {
    QImage target = Filled(200, 200, Qt::white);
    StretchBitmapInto(Filled(400, 100, Qt::red), target);
    EXPECT_EQ(target.pixelColor(100, 74), QColor(Qt::white));  // above the band of 50 rows
    EXPECT_EQ(target.pixelColor(100, 75), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(0, 100), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(199, 124), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(100, 125), QColor(Qt::white));
}

TEST(Bitmaps, SavePNGAndReadItBack) {
    QTemporaryDir dir;
    QImage picture = Filled(30, 20, Qt::blue);
    picture.setPixelColor(3, 4, Qt::yellow);
    const std::string name = dir.filePath("diagram.png").toStdString();
    ASSERT_TRUE(SaveBitmapAsPNG(picture, name));
    QImage back(QString::fromStdString(name), "PNG");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), picture.size());
    EXPECT_EQ(back.pixelColor(3, 4), QColor(Qt::yellow));
    EXPECT_EQ(back.pixelColor(0, 0), QColor(Qt::blue));

    const std::string nowhere = dir.filePath("missing folder/diagram.png").toStdString();
    EXPECT_FALSE(SaveBitmapAsPNG(picture, nowhere));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(nowhere)));
    EXPECT_FALSE(SaveBitmapAsPNG(QImage(), dir.filePath("empty.png").toStdString()));
}

TEST(Bitmaps, BitmapFileSizeFromTheHeaders) {
    QTemporaryDir dir;
    const std::string bmp = dir.filePath("back.bmp").toStdString();
    ASSERT_TRUE(Filled(123, 45, Qt::green).save(QString::fromStdString(bmp), "BMP"));
    int32_t width = 0, height = 0;
    ASSERT_TRUE(GetBitmapFileSize(bmp, width, height));
    EXPECT_EQ(width, 123);
    EXPECT_EQ(height, 45);

    const std::string shortFile = dir.filePath("short.bmp").toStdString();
    QFile f(QString::fromStdString(shortFile));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BM too short");
    f.close();
    width = height = 7;
    EXPECT_FALSE(GetBitmapFileSize(shortFile, width, height));
    EXPECT_FALSE(GetBitmapFileSize(dir.filePath("none.bmp").toStdString(), width, height));
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 7);
}

TEST(Bitmaps, DrawBandOnTheFrequencyAxis) {
    Display.Reset();
    Display.HiColor = 0x0000FF;   // red (stored colours are 0x00BBGGRR)
    Display.HiColorS = 0xFF0000;  // blue
    const auto toPixel = [](double hz) { return int(hz / 1e6); };  // 1 MHz per pixel
    struct Case {
        TFreqBand band;
        int probeX;
        QColor expected;
    } cases[] = {
        {{144e6, 146e6, false}, 145, Qt::red},
        {{144e6, 146e6, true}, 144, Qt::blue},
        {{146e6, 144e6, false}, 145, Qt::red},  // stop before start
        {{10e6, 10e6, false}, 10, Qt::red},     // zero width: one pixel
        {{-5e6, 20e6, false}, 15, Qt::white},   // partly left of the diagram: not drawn at all
        {{0, 20e6, false}, 15, Qt::white},      // starting on the left edge: not drawn
        {{190e6, 200e6, false}, 195, Qt::white},  // up to the right edge: not drawn
    };
    for (const Case& c : cases) {
        QImage image = Filled(200, 30, Qt::white);
        DrawBand(image, c.band, toPixel);
        EXPECT_EQ(image.pixelColor(c.probeX, 0), c.expected) << c.band.StartHz << " " << c.band.StopHz;
        EXPECT_EQ(image.pixelColor(c.probeX, 29), c.expected);
    }
    QImage image = Filled(200, 30, Qt::white);
    DrawBand(image, {10e6, 10e6, false}, toPixel);
    EXPECT_EQ(image.pixelColor(11, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(9, 5), QColor(Qt::white));
    Display.Reset();
}

TEST(Bitmaps, PrintToAPdfPage) {
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("page.pdf"));
    EXPECT_TRUE(PrintBitmap(Filled(400, 100, Qt::red), "QUIB diagram", &printer));
    QFile pdf(dir.filePath("page.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_EQ(printer.docName(), QStringLiteral("QUIB diagram"));

    QPrinter nowhere(QPrinter::HighResolution);
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    nowhere.setOutputFileName(dir.filePath("missing folder/page.pdf"));
    EXPECT_FALSE(PrintBitmap(Filled(10, 10, Qt::red), "x", &nowhere));
}

}  // namespace
}  // namespace quib
