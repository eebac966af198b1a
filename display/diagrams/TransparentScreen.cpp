// display/diagrams/TransparentScreen.cpp
#include "display/diagrams/TransparentScreen.h"

#include "state/DisplayState.h"

namespace quib {

void SetTransparentScreen(bool on) {
    Display.TransScr = on;
    Display.DiagramBackColor = on ? TransparentKeyColor : Display.BackColor;
}

TColor MainWindowColor() { return Display.ExtendBackColor ? Display.DiagramBackColor : clBtnFace; }

void KeyOutTransparentColor(QImage& image) {
    if (!Display.TransScr || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // TColor is 0x00BBGGRR; the key has equal parts, so its QRgb is the same number.
    const QRgb key = qRgb(1, 1, 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] == key) row[x] = 0;
    }
}

}  // namespace quib
