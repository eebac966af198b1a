// The storage screen's pictures: faded copies of finished sweeps laid over the traces, cleared,
// sized with the diagrams and kept in "s.bmp" / "ss.bmp".
#include "display/diagrams/StorageScreen.h"

#include "core/Rounding.h"
#include "display/diagrams/DiagramGeometry.h"
#include "display/diagrams/DiagramRender.h"
#include "display/diagrams/DisplayFlags.h"
#include "tests/display/diagrams/DiagramTestSupport.h"
#include "tests/display/diagrams/FakeDiagramData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdint>
#include <fstream>

namespace quib {
namespace {

using namespace test;

const QColor White(Qt::white);
const QColor Blue(Qt::blue);

const QRect Box(20, 10, 400, 300);

// The window's way of composing: the traces, then the storage pictures over them.
class TStorageLayer : public TDiagramLayers {
public:
    explicit TStorageLayer(const TStorageScreen& screen) : Screen(screen) {}
    void PaintOverTraces(QPainter& painter, const TDiagramBoxes& boxes) override {
        PaintStorageScreen(painter, Screen, boxes);
    }

private:
    const TStorageScreen& Screen;
};

class StorageScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Trace 1 in blue, 10 dB per division from 0 dB at the top of ten divisions.
        LinearSweep(201, 1e6, 2e6);
        OnlyTrace(1, 0, 0, clBlue);
        Traces.YPerDiv[1] = 10;
        Traces.YRefLevel[1] = 0;
        Traces.YRefPos[1] = 10;
        DeriveShownFlags();
        Display.StorageScreenActive = true;
        Data.Disp.assign(201, 0);
        SizeStorageImages(Screen, Box.size(), ChartBoxFor(Box).size());
    }
    void Flat(double db) { Data.TraceValues[1].assign(201, db); }
    QImage Compose() {
        QImage image = BlankImage(Box.right() + 21, Box.bottom() + 21);
        QPainter painter(&image);
        TStorageLayer layer(Screen);
        RenderDiagramForeground(painter, {Box, ChartBoxFor(Box)}, Data, nullptr, &layer);
        return image;
    }
    // The row of a level in the picture: -25 dB at a quarter, -55 dB at 0.55 of the height,
    // both away from the grid's lines.
    static int Row(double db) { return Box.top() + SafeRound(-db / 100 * Box.height()); }

    TFakeDiagramData Data;
    TStorageScreen Screen;
    const QColor Faded = QColorOf(BlendColors(clBlue, clWhite, Display.ZoomShading));
    const int X = Box.left() + 200;
};

TEST_F(StorageScreen, EarlierSweepStaysFadedAfterTheDataChanged) {
    Flat(-25);
    StoreScreenTraces(Screen, Data);
    EXPECT_EQ(Traces.TraceColor[1], clBlue) << "the trace keeps its own colour";

    Flat(-55);
    QImage image = Compose();
    SaveForViewing(image, "storage-screen-two-sweeps");
    EXPECT_TRUE(ColorNear(image, X, Row(-25), Faded)) << "the copy of the first sweep";
    EXPECT_FALSE(ColorNear(image, X, Row(-25), Blue, 3));
    EXPECT_TRUE(ColorNear(image, X, Row(-55), Blue)) << "the current trace";

    // The next sweep's copy lies over the trace it was taken of: the pictures are in front.
    StoreScreenTraces(Screen, Data);
    image = Compose();
    EXPECT_TRUE(ColorNear(image, X, Row(-55), Faded));
    EXPECT_TRUE(ColorNear(image, X, Row(-25), Faded));

    // Switched off, the pictures are not shown; cleared, they hold nothing.
    Display.StorageScreenActive = false;
    EXPECT_EQ(CountColor(Compose(), Box, Faded), 0);
    Display.StorageScreenActive = true;
    ClearStorageImages(Screen);
    image = Compose();
    EXPECT_EQ(CountColor(image, Box, Faded), 0);
    EXPECT_TRUE(ColorNear(image, X, Row(-55), Blue));
    EXPECT_EQ(Screen.Store.size(), Box.size()) << "clearing keeps the size";
}

TEST_F(StorageScreen, EachDiagramKeepsOnlyItsOwnTraces) {
    // A Smith trace across the chart's real axis: only the chart's picture gets it.
    OnlyTrace(1, 1, 0, clBlue);
    DeriveShownFlags();
    ASSERT_TRUE(Display.SmithShown);
    ASSERT_FALSE(Display.RectShown);
    for (int32_t i = 0; i < 201; ++i) Sweep.DataSpaces[size_t(i)] = {-0.8 + 1.6 * i / 200.0, 0};
    StoreScreenTraces(Screen, Data);
    EXPECT_EQ(CountOtherThan(Screen.Store, Screen.Store.rect(), White), 0);
    const int middle = Screen.SStore.height() / 2;
    EXPECT_GT(CountColor(Screen.SStore, QRect(0, middle - 1, Screen.SStore.width(), 3), Faded), 50);

    // The composed chart shows it at the chart's place.
    const QImage image = Compose();
    const QRect chart = ChartBoxFor(Box);
    EXPECT_TRUE(ColorNear(image, chart.center().x(), chart.top() + middle, Faded));
}

TEST_F(StorageScreen, LayoutKeepsAPictureOnlyWhileActiveAndOfTheDiagramsSize) {
    struct Case {
        const char* what;
        bool active;
        QSize rect;
        bool kept;
    } cases[] = {
        {"active, same size", true, Box.size(), true},
        {"active, other size", true, QSize(300, 200), false},
        {"off", false, Box.size(), false},
    };
    for (const Case& c : cases) {
        SizeStorageImages(Screen, Box.size(), QSize(300, 300));
        Screen.Store.setPixelColor(5, 5, Qt::red);
        Display.StorageScreenActive = c.active;
        SizeStorageImages(Screen, c.rect, QSize(200, 200));
        EXPECT_EQ(Screen.Store.size(), c.rect) << c.what;
        EXPECT_EQ(Screen.Store.pixelColor(5, 5) == QColor(Qt::red), c.kept) << c.what;
        EXPECT_EQ(Screen.SStore.size(), c.kept ? QSize(300, 300) : QSize(200, 200)) << c.what;
    }
}

class StorageFiles : public StorageScreen {
protected:
    std::string Folder() const { return Dir.path().toStdString() + "/"; }
    QTemporaryDir Dir;
};

TEST_F(StorageFiles, SaveAndLoadRoundTrip) {
    Flat(-25);
    StoreScreenTraces(Screen, Data);
    Screen.SStore.setPixelColor(3, 4, Qt::green);
    ASSERT_TRUE(SaveStorageScreen(Screen, Folder()));
    int32_t w = 0, h = 0;
    ASSERT_TRUE(StorageFileSize(Folder(), w, h));
    EXPECT_EQ(QSize(w, h), Box.size());

    // Loaded into pictures of other sizes: Store takes the file's, SStore keeps its own and
    // gets the part of the file that covers it.
    TStorageScreen loaded;
    loaded.Store = BlankImage(10, 10, Qt::red);
    loaded.SStore = BlankImage(100, 50, Qt::red);
    ASSERT_TRUE(LoadStorageScreen(loaded, Folder()));
    EXPECT_EQ(loaded.Store.size(), Box.size());
    EXPECT_EQ(loaded.Store.convertToFormat(QImage::Format_RGB32),
              Screen.Store.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(loaded.SStore.size(), QSize(100, 50));
    EXPECT_EQ(loaded.SStore.pixelColor(3, 4), QColor(Qt::green));
    EXPECT_EQ(loaded.SStore.pixelColor(50, 20), White);

    // Without ss.bmp, SStore keeps its picture.
    ASSERT_TRUE(QFile::remove(Dir.filePath(SStoreFileName)));
    loaded.SStore.fill(Qt::red);
    ASSERT_TRUE(LoadStorageScreen(loaded, Folder()));
    EXPECT_EQ(loaded.SStore.pixelColor(3, 4), QColor(Qt::red));

    // Without s.bmp nothing changes.
    DeleteStorageFiles(Folder());
    EXPECT_FALSE(QFile::exists(Dir.filePath(StoreFileName)));
    loaded.Store = BlankImage(10, 10, Qt::red);
    EXPECT_FALSE(StorageFileSize(Folder(), w, h));
    EXPECT_FALSE(LoadStorageScreen(loaded, Folder()));
    EXPECT_EQ(loaded.Store.size(), QSize(10, 10));
}

TEST_F(StorageFiles, BrokenFilesChangeNothing) {
    // Headers that claim a picture far larger than any screen (either sign of the height: a
    // top-down picture stores it negative, and the most negative one has no positive twin) or
    // no picture at all.
    struct Header {
        const char* what;
        int32_t width, height;
    };
    for (const Header& c : {Header{"width 100000", 100000, 10}, Header{"height -20000", 10, -20000},
                            Header{"height INT32_MIN", 10, INT32_MIN}, Header{"width 0", 0, 10}}) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream f(Folder() + StoreFileName, std::ios::binary);
            std::string header(54, '\0');
            header[0] = 'B', header[1] = 'M';
            for (int k = 0; k < 4; ++k) {
                header[18 + k] = char(uint32_t(c.width) >> (8 * k));
                header[22 + k] = char(uint32_t(c.height) >> (8 * k));
            }
            f << header;
        }
        int32_t w = 7, h = 7;
        EXPECT_FALSE(StorageFileSize(Folder(), w, h));
        EXPECT_EQ(w, 7);
        const QImage before = Screen.Store;
        EXPECT_FALSE(LoadStorageScreen(Screen, Folder()));
        EXPECT_EQ(Screen.Store, before);
    }

    // A folder that cannot be written: the failure names the file.
    std::string why;
    EXPECT_FALSE(SaveStorageScreen(Screen, Folder() + "missing/", &why));
    EXPECT_NE(why.find(StoreFileName), std::string::npos) << why;
}

}  // namespace
}  // namespace quib
