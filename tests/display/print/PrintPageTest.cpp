// tests/display/print/PrintPageTest.cpp
#include "display/print/PrintPage.h"

#include "core/gui/Bitmaps.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/diagrams/DisplayFlags.h"
#include "display/diagrams/EngineDiagramData.h"
#include "display/print/PictureFiles.h"
#include "display/timedomain/TimeDomain.h"
#include "measure/DataSpaces.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QDateTime>
#include <QFile>
#include <QImageReader>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quib {
namespace {

const QColor Blue = QColorOf(clBlue);

int CountColor(const QImage& image, const QRect& area, QColor color) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y).rgb() == color.rgb() && image.pixelColor(x, y).alpha() == 255) ++n;
    return n;
}

int CountNonWhite(const QImage& image, const QRect& area) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) ++n;
    return n;
}

// Pixels whose colour leans towards Tint: text is antialiased, so few pixels hit the colour
// itself.
int CountTinted(const QImage& image, const QRect& area, QColor tint) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int lean = tint == QColor(Qt::blue) || tint.blue() > tint.green() ? c.blue() - std::max(c.red(), c.green())
                                                                                      : c.green() - std::max(c.red(), c.blue());
            if (lean > 40) ++n;
        }
    return n;
}

// Trace 1 shows S21 = 0.5 in dB over a red grid on a black background, the user's colours.
class PrintPage : public ::testing::Test {
protected:
    void SetUp() override {
        const int32_t n = 201;
        Sweep.SweepType = 1;
        Sweep.NumPoints = n;
        Sweep.FStart = 1e6;
        Sweep.FStop = 201e6;
        Sweep.Frequencies.resize(n);
        for (int32_t i = 0; i < n; ++i) Sweep.Frequencies[size_t(i)] = 1e6 + 1e6 * i;
        Sweep.DataSpaces.assign(size_t(DataSpaceCount) * n, TComplex{0.5, 0});
        SizeDisplayArrays();
        Display.DispPoints = n;
        Display.DispFStart = Sweep.FStart;
        Display.DispFStop = Sweep.FStop;
        for (int32_t k = 1; k <= 6; ++k) Traces.TraceEnabled[size_t(k)] = k == 1;
        Traces.DisplayType[1] = 0;
        Traces.TraceType[1] = 0;
        Traces.TraceColor[1] = clBlue;
        Traces.YRefLevel[1] = 0;
        Traces.YPerDiv[1] = 10;
        Traces.YRefPos[1] = 5;
        Display.GridColor = clRed;
        Display.DiagramBackColor = clBlack;
        DeriveShownFlags();
        Boxes.Rect = QRect(60, 20, 900, 680);
        Boxes.Chart = ChartBoxFor(Boxes.Rect);
        Input.BaseFont.setPointSize(8);
        Input.XYDiagramShown = true;
    }
    TEngineDiagramData Data;
    TDiagramBoxes Boxes;
    TPrintPageInput Input;
};

TEST_F(PrintPage, PicturesOnWhiteWithBlackGridsAndStateKept) {
    const TPrintPictures pictures = CaptureDiagrams(Boxes, Data, nullptr, nullptr);
    ASSERT_FALSE(pictures.XYPicture.isNull());
    EXPECT_TRUE(pictures.SmithPicture.isNull());
    EXPECT_TRUE(pictures.PolarPicture.isNull());
    EXPECT_EQ(pictures.XYPicture.size(), QSize(1024, 768));
    // -6 dB lies 0.6 divisions below the reference at 5 divisions: the trace is a blue line there.
    const int y = Boxes.Rect.top() + int(Boxes.Rect.height() * (10 - 4.4) / 10);
    EXPECT_GT(CountColor(pictures.XYPicture, QRect(Boxes.Rect.left(), y - 3, Boxes.Rect.width(), 7), Blue), 500);
    EXPECT_EQ(CountColor(pictures.XYPicture, pictures.XYPicture.rect(), QColorOf(clRed)), 0);
    EXPECT_GT(CountColor(pictures.XYPicture, Boxes.Rect, Qt::black), 1000);   // the grid
    EXPECT_EQ(pictures.XYPicture.pixelColor(Boxes.Rect.left() + 3, Boxes.Rect.top() + 3).alpha(), 0);  // white shows through
    EXPECT_EQ(Display.GridColor, clRed);
    EXPECT_EQ(Display.DiagramBackColor, clBlack);
    EXPECT_TRUE(Display.RectShown);
}

TEST_F(PrintPage, PortraitPageLayoutAndTexts) {
    Traces.Print.Orientation = 0;
    Traces.Print.Title = "Filter 7";
    Input.DateTime = PrintDateTimeText(QDateTime(QDate(2026, 5, 4), QTime(13, 14, 15)), true, true);
    EXPECT_NE(Input.DateTime.find("    "), std::string::npos);
    Input.Caption[0] = "Marker 1\r\nMarker 2";
    Input.Caption[1] = "-6.02 dB\r\n-6.02 dB";
    const QImage page = ComposePrintPage(CaptureDiagrams(Boxes, Data, nullptr, nullptr), Input);
    int titleHeight = 0, commentHeight = 0;
    const int header = PrintHeaderHeight(titleHeight, commentHeight);
    ASSERT_EQ(page.width(), 1024);
    ASSERT_EQ(page.height(), 8 + header + 1536);
    // One diagram only: it sits in the middle of the page's two picture places.
    const QRect rect = Boxes.Rect.translated(0, header + 394);
    const int y = rect.top() + int(rect.height() * 5.6 / 10);
    EXPECT_GT(CountColor(page, QRect(rect.left(), y - 3, rect.width(), 7), Blue), 500);
    EXPECT_EQ(CountNonWhite(page, QRect(0, header + 120, 1024, 270)), 0);
    EXPECT_GT(CountNonWhite(page, QRect(43, 10, 200, titleHeight)), 20);                        // title
    EXPECT_GT(CountNonWhite(page, QRect(43, page.height() - 22, 300, 20)), 20);                  // date and time
    EXPECT_GT(CountNonWhite(page, QRect(1024 - 43 - 200, page.height() - 22, 200, 20)), 20);     // footer
    EXPECT_EQ(CountNonWhite(page, QRect(1024 - 43 - 200, page.height() - 55, 200, 20)), 0);      // no vf
    // The caption's trace column is in the trace's colour, right of the marker column at
    // 8/1000 and 24/1000 of the free room.
    const int captionTop = int(0.024 * (page.height() - header)) + header;
    EXPECT_GT(CountTinted(page, QRect(43, captionTop, 400, 40), Blue), 10);
}

TEST_F(PrintPage, LandscapeStacksAndVelocityFactorOfATimeDomainTrace) {
    Traces.Print.Orientation = 1;
    Traces.TraceEnabled[2] = true;
    Traces.TraceType[2] = TimeDomainBlock(2);
    Traces.TraceColor[2] = clGreen;
    Core.ShorteningFactor = 0.66;
    const QImage page = ComposePrintPage({}, Input);  // no diagram was shown
    int titleHeight = 0, commentHeight = 0;
    const int header = PrintHeaderHeight(titleHeight, commentHeight);
    EXPECT_EQ(page.height(), 8 + header + 768);
    EXPECT_GT(CountTinted(page, QRect(1024 - 43 - 200, page.height() - 55, 200, 25), QColorOf(clGreen)), 10);
    EXPECT_GT(CountNonWhite(page, QRect(1024 - 43 - 200, page.height() - 22, 200, 20)), 20);  // footer still there
}

TEST_F(PrintPage, WrittenToPdfAndPictureFiles) {
    const QImage page = ComposePrintPage(CaptureDiagrams(Boxes, Data, nullptr, nullptr), Input);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(PrintBitmap(page, "QUIB print", &printer));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_GT(file.size(), 10000);

    struct Case { const char* name; int filter; TPictureKind kind; const char* format; } cases[] = {
        {"a.png", 1, TPictureKind::Png, "png"},   {"b.PNG", 1, TPictureKind::Png, "png"},
        {"c.bmp", 3, TPictureKind::Bitmap, "bmp"}, {"d.jpg", 3, TPictureKind::Jpeg, "jpeg"},
        {"e.pic", 1, TPictureKind::Jpeg, "jpeg"}, {"f", 2, TPictureKind::Bitmap, "bmp"}, {"g.x", 3, TPictureKind::Png, "png"},
    };
    for (const auto& c : cases) {
        const std::string name = dir.filePath(QString::fromLatin1(c.name)).toStdString();
        EXPECT_EQ(PictureKindForFile(name, c.filter), c.kind) << c.name;
        ASSERT_TRUE(SavePicture(page, name, PictureKindForFile(name, c.filter))) << c.name;
        QImageReader reader(QString::fromStdString(name));
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.name;
        EXPECT_EQ(reader.size(), page.size()) << c.name;
    }
    EXPECT_FALSE(SavePicture(page, dir.filePath(QStringLiteral("missing/x.png")).toStdString(), TPictureKind::Png));
}

TEST(PreviewLayout, PaperFittedByHeightOrWidth) {
    // A4 at 600 dpi: 4960 x 7016, printable from (100, 100), 4760 x 6816.
    const TPreviewLayout tall = PreviewLayout(800, 600, 4960, 7016, 100, 100, 4760, 6816);
    EXPECT_EQ(tall.Shape1, QRect(202, 25, 396, 560));   // height limits: 560 pixels for 7016
    EXPECT_EQ(tall.Image, QRect(210, 33, 380, 544));
    const TPreviewLayout wide = PreviewLayout(400, 600, 7016, 4960, 0, 0, 7016, 4960);
    EXPECT_EQ(wide.Shape1, QRect(20, 177, 360, 255));  // width limits
    EXPECT_EQ(wide.Image, QRect(20, 177, 360, 255));
    EXPECT_TRUE(PreviewLayout(30, 30, 4960, 7016, 0, 0, 1, 1).Shape1.isEmpty());
}

}  // namespace
}  // namespace quib
