// core/gui/Bitmaps.cpp
#include "core/gui/Bitmaps.h"

#include "core/FileUtils.h"
#include "core/Rounding.h"
#include "state/DisplayState.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace quib {

namespace {

// A stored colour (0x00BBGGRR) as Qt's.
QColor ColorOf(uint32_t colorRef) {
    // Red sits in the lowest byte, so 0x0000FF gives pure red and 0xFF0000 pure blue; the top byte
    // is ignored.
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

// Needs four readable bytes at p. Each is widened to unsigned before its shift, so a high top byte
// cannot overflow a signed int; FF FF FF FF gives -1.
int32_t LittleEndian32(const unsigned char* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace

QRect FitBitmapRect(int bitmapWidth, int bitmapHeight, int targetWidth, int targetHeight) {
    // Keeps both heights out of the divisions below as zeros.
    if (bitmapWidth <= 0 || bitmapHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return {};
    const float ratio = float(bitmapWidth) / float(bitmapHeight);
    const float targetRatio = float(targetWidth) / float(targetHeight);
    // A 400 x 200 picture in a 300 x 300 target has ratio 2 against 1: it gets width 300, height
    // 150 and top (300 - 150) / 2 = 75.
    if (ratio >= targetRatio) {
        const int height = SafeRound(double(targetWidth) / double(ratio));
        return QRect(0, (targetHeight - height) / 2, targetWidth, height);
    }
    const int width = SafeRound(double(ratio) * double(targetHeight));
    return QRect((targetWidth - width) / 2, 0, width, targetHeight);
}

// Built on the first call, which must come after the Qt application object exists. Later calls
// return the same object, so choices made in one prompt are still there for the next.
QPrinter& Printer() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool ChoosePrinter(const std::string& title) {
    QPrinter& printer = Printer();
    TPrintDialog dialog;
    dialog.Title = title;
    // A non-empty OutputFileName stands for PDF output, both here on the way into the dialog and
    // below on the way out.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        dialog.OutputFileName = QFile::encodeName(printer.outputFileName()).toStdString();
    else
        dialog.PrinterName = QStringToAnsi(printer.printerName());
    dialog.Copies = printer.copyCount();
    dialog.Landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    // The printer has only been read so far, so cancelling leaves its set-up as it was.
    if (!dialog.Execute()) return false;
    if (!dialog.OutputFileName.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QFile::decodeName(QByteArray::fromStdString(dialog.OutputFileName)));
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(AnsiToQString(dialog.PrinterName));
    }
    printer.setCopyCount(dialog.Copies);
    printer.setPageOrientation(dialog.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return true;
}

bool PrintBitmapAt(QPrinter& printer, const QImage& bitmap, const QRect& rect, const std::string& title) {
    // The name has to be set before the painter begins, because that starts the print job.
    printer.setDocName(AnsiToQString(title));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    DrawBitmapStretched(painter, bitmap, rect.left(), rect.top(), rect.width(), rect.height());
    // Ending explicitly finishes the job and hands its result to the caller, which the painter's
    // destructor could not do.
    return painter.end();
}

bool PrintBitmap(const QImage& bitmap, const std::string& title, QPrinter* printer) {
    QPrinter& target = printer ? *printer : Printer();
    // Only the size of the printable area is used: the painter's origin is already at that area's
    // corner, so adding its offset would apply the margins twice.
    const QRect page = target.pageLayout().paintRectPixels(target.resolution());
    return PrintBitmapAt(target, bitmap, FitBitmapRect(bitmap.width(), bitmap.height(), page.width(), page.height()),
                         title);
}

void DrawBitmapStretched(QPainter& canvas, const QImage& bitmap, int left, int top, int width, int height) {
    if (bitmap.isNull() || width <= 0 || height <= 0) return;
    // Save and restore keep the smoothing hint from staying on in the caller's painter.
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.drawImage(QRect(left, top, width, height), bitmap);
    canvas.restore();
}

void StretchBitmapInto(const QImage& bitmap, QImage& target) {
    const QRect r = FitBitmapRect(bitmap.width(), bitmap.height(), target.width(), target.height());
    // Also returns for a null target, whose size is 0 x 0, before a painter is opened on it.
    if (r.isEmpty()) return;
    QPainter painter(&target);
    DrawBitmapStretched(painter, bitmap, r.left(), r.top(), r.width(), r.height());
}

bool SaveBitmapAsPNG(const QImage& bitmap, const std::string& fileName) {
    return !bitmap.isNull() && SaveImageFile(bitmap, fileName, "PNG");
}

// The picture is encoded completely in memory first, so a failed encoding never touches an
// existing file of that name.
bool SaveImageFile(const QImage& image, const std::string& fileName, const char* format, std::string* error) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) {
        if (error) *error = std::string("the picture cannot be encoded as ") + format;
        return false;
    }
    // The length is passed along because encoded pictures contain zero bytes.
    return WriteFileAtomically(fileName, std::string_view(bytes.constData(), size_t(bytes.size())), error);
}

bool GetBitmapFileSize(const std::string& fileName, int32_t& width, int32_t& height) {
    QFile file(QFile::decodeName(QByteArray::fromStdString(fileName)));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray headers = file.read(14 + 40);
    // The height field occupies bytes 22 to 25, so 26 bytes are enough even though up to 54 are
    // requested.
    if (headers.size() < 14 + 12) return false;  // up to the height field
    const auto* p = reinterpret_cast<const unsigned char*>(headers.constData());
    width = LittleEndian32(p + 18);
    // The sign is kept: a BMP stored top row first yields a negative height.
    height = LittleEndian32(p + 22);
    return true;
}

void DrawBand(QImage& image, const TFreqBand& band, const std::function<int(double)>& frequencyToPixel) {
    const int x1 = frequencyToPixel(band.StartHz);
    const int x2 = frequencyToPixel(band.StopHz);
    // The axis may run either way, so the columns are sorted first. Columns 100 and 140 fill 100
    // to 139; the right one is left out.
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    if (left <= 0 || right >= image.width()) return;
    QPainter painter(&image);
    painter.fillRect(QRect(left, 0, std::max(right - left, 1), image.height()),
                     ColorOf(band.Flag ? Display.HiColorS : Display.HiColor));
}

}  // namespace quib
