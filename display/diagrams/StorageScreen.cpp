// display/diagrams/StorageScreen.cpp
#include "display/diagrams/StorageScreen.h"

#include "core/FileUtils.h"
#include "core/gui/Bitmaps.h"
#include "display/diagrams/ChartTraces.h"
#include "display/diagrams/RectTraces.h"
#include "measure/CaptureTiming.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <QFile>
#include <QImageReader>

#include <array>

namespace quib {

namespace {

constexpr QRgb White = 0xFFFFFFFF;

QImage WhiteImage(QSize size) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(White);
    return image;
}

QString QtName(const std::string& fileName) {
    return QFile::decodeName(QByteArray::fromStdString(fileName));
}

// The picture of a BMP file as the storage pictures keep it, or a null image.
QImage ReadBitmap(const std::string& fileName) {
    QImageReader reader(QtName(fileName), "BMP");
    const QSize size = reader.size();
    // A header that promises more than a screen is no storage picture.
    if (!size.isValid() || size.width() > MaxStorageSide || size.height() > MaxStorageSide) return {};
    QImage image = reader.read();
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

// The picture with its white pixels made transparent.
QImage WithoutWhite(const QImage& picture) {
    QImage overlay = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < overlay.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(overlay.scanLine(y));
        for (int x = 0; x < overlay.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF) line[x] = 0;
    }
    return overlay;
}

void PaintOver(QPainter& painter, const QImage& picture, TStorageScreen::TOverlay& overlay,
               const QRect& box) {
    if (picture.isNull() || box.isEmpty()) return;
    if (overlay.Image.isNull() || overlay.Key != picture.cacheKey()) {
        overlay.Image = WithoutWhite(picture);
        overlay.Key = picture.cacheKey();
    }
    painter.drawImage(box, overlay.Image);
}

// Replaces the six trace colours for as long as it lives.
class TFadedTraceColors {
public:
    TFadedTraceColors() : Saved(Traces.TraceColor) {
        for (size_t n = 1; n < Traces.TraceColor.size(); ++n)
            Traces.TraceColor[n] = BlendColors(Saved[n], Display.DiagramBackColor, Display.ZoomShading);
    }
    ~TFadedTraceColors() { Traces.TraceColor = Saved; }
    TFadedTraceColors(const TFadedTraceColors&) = delete;
    TFadedTraceColors& operator=(const TFadedTraceColors&) = delete;

private:
    std::array<TColor, 7> Saved;
};

}  // namespace

void ClearStorageImages(TStorageScreen& screen) {
    for (QImage* image : {&screen.Store, &screen.SStore}) {
        if (image->isNull())
            *image = WhiteImage(QSize(1, 1));
        else
            image->fill(White);
    }
}

void SizeStorageImages(TStorageScreen& screen, QSize rectSize, QSize chartSize) {
    if (Display.StorageScreenActive && screen.Store.size() == rectSize) return;
    screen.Store = WhiteImage(rectSize);
    screen.SStore = WhiteImage(chartSize);
}

void StoreScreenTraces(TStorageScreen& screen, TDiagramData& data, const TPlotOptions& options) {
    const TFadedTraceColors faded;
    if (Display.RectShown && !screen.Store.isNull()) {
        QPainter painter(&screen.Store);
        PlotXYTraces(painter, screen.Store.rect(), data, nullptr, options);
    }
    if ((Display.SmithShown || Display.PolarShown) && !screen.SStore.isNull()) {
        QPainter painter(&screen.SStore);
        PlotPolarTraces(painter, screen.SStore.rect(), data, nullptr, options);
    }
}

void PaintStorageScreen(QPainter& painter, const TStorageScreen& screen, const TDiagramBoxes& boxes) {
    if (!Display.StorageScreenActive) return;
    if (Display.RectShown) PaintOver(painter, screen.Store, screen.StoreOverlay, boxes.Rect);
    if (Display.SmithShown || Display.PolarShown)
        PaintOver(painter, screen.SStore, screen.SStoreOverlay, boxes.Chart);
}

bool SaveStorageScreen(const TStorageScreen& screen, const std::string& folder, std::string* error) {
    for (const auto& [picture, name] :
         {std::pair{&screen.Store, StoreFileName}, std::pair{&screen.SStore, SStoreFileName}}) {
        std::string why;
        if (!SaveImageFile(picture->isNull() ? WhiteImage(QSize(1, 1)) : *picture, folder + name, "BMP",
                           &why)) {
            if (error) *error = std::string(name) + ": " + why;
            return false;
        }
    }
    return true;
}

bool StorageFileSize(const std::string& folder, int32_t& width, int32_t& height) {
    int32_t w = 0, h = 0;
    if (!GetBitmapFileSize(folder + StoreFileName, w, h)) return false;
    // A bitmap stored bottom-up has a positive height, top-down a negative one; the check comes
    // before the sign is dropped, since -INT32_MIN does not exist.
    if (h < -MaxStorageSide) return false;
    if (h < 0) h = -h;
    if (w < 1 || h < 1 || w > MaxStorageSide || h > MaxStorageSide) return false;
    width = w;
    height = h;
    return true;
}

bool LoadStorageScreen(TStorageScreen& screen, const std::string& folder) {
    const QImage store = ReadBitmap(folder + StoreFileName);
    if (store.isNull()) return false;
    screen.Store = store;
    const QImage stored = ReadBitmap(folder + SStoreFileName);
    if (!stored.isNull() && !screen.SStore.isNull()) {
        QPainter painter(&screen.SStore);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), stored, screen.SStore.rect().intersected(stored.rect()));
    }
    return true;
}

void DeleteStorageFiles(const std::string& folder) {
    DeleteFileForced(folder + StoreFileName);
    DeleteFileForced(folder + SStoreFileName);
}

}  // namespace quib
