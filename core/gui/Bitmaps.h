// core/gui/Bitmaps.h
#pragma once
#include "state/CoreState.h"

#include <QRect>

#include <cstdint>
#include <functional>
#include <string>

class QImage;
class QPainter;
class QPrinter;

namespace quib {

// Pictures of the windows (diagrams, print previews) are QImages.

// The rectangle of a picture fitted into a target with its aspect ratio kept: when the picture
// is relatively wider than the target (ratios width/height in single precision), it gets the
// target's width and is centred vertically, else the target's height, centred horizontally.
// Empty for an empty picture or target.
QRect FitBitmapRect(int bitmapWidth, int bitmapHeight, int targetWidth, int targetHeight);

struct TPrintDialog;

// The program's printer, as the printer set-up left it.
QPrinter& Printer();
// Shows the print prompt for the program's printer and, when the user chose to print, sets the
// printer up as chosen (a printer, or a PDF file), ready for PrintBitmap. False when cancelled.
bool ChoosePrinter(const std::string& title);

// Prints the picture on one page titled Title, fitted to the page. False when the printer
// could not be started (no printer, a file that cannot be written).
bool PrintBitmap(const QImage& bitmap, const std::string& title, QPrinter* printer = nullptr);
// One page with the picture stretched into Rect (page coordinates).
bool PrintBitmapAt(QPrinter& printer, const QImage& bitmap, const QRect& rect, const std::string& title);

// Draws the picture into Target fitted and centred; the rest of Target stays as it was.
void StretchBitmapInto(const QImage& bitmap, QImage& target);
// Draws the picture stretched into the canvas rectangle left, top, width, height.
void DrawBitmapStretched(QPainter& canvas, const QImage& bitmap, int left, int top, int width, int height);

// Writes the picture as a PNG file. The file appears only when complete; False when it could
// not be written.
bool SaveBitmapAsPNG(const QImage& bitmap, const std::string& fileName);
// Writes the picture in Format ("BMP", "PNG", "JPG" ...) through a temporary file, so that the
// file appears only when complete. False, with Error saying why, when it could not be written.
bool SaveImageFile(const QImage& image, const std::string& fileName, const char* format, std::string* error = nullptr);

// Width and height from the headers of a BMP file (the 14-byte file header, then the width and
// the height fields of the information header; no signature check). False, with nothing
// changed, for a file too short to hold them.
bool GetBitmapFileSize(const std::string& fileName, int32_t& width, int32_t& height);

// Fills a band's frequency range over the whole height of the diagram's background: pixel
// columns from frequencyToPixel (the diagram's frequency axis) of the band's start and stop, in
// the display settings' HiColorS for a flagged band and HiColor for the others. A band that
// reaches the image's left edge or beyond its right edge is not drawn at all; a band of zero
// width is drawn one pixel wide.
void DrawBand(QImage& image, const TFreqBand& band, const std::function<int(double)>& frequencyToPixel);

}  // namespace quib
