// tests/display/diagrams/DiagramTestSupport.h
#pragma once
#include "display/diagrams/DiagramCanvas.h"
#include "measure/CaptureTiming.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRect>

#include <cstdio>
#include <string>

namespace quib::test {

// Rendered pictures are kept for a person to look at; the folder is named in the test log.
inline std::string SaveForViewing(const QImage& image, const std::string& name) {
#ifdef QUIB_TEST_IMAGE_DIR
    const QString dir = QStringLiteral(QUIB_TEST_IMAGE_DIR);
#else
    const QString dir = QDir::tempPath() + "/quib-test-images";
#endif
    QDir().mkpath(dir);
    const QString path = dir + "/" + QString::fromStdString(name) + ".png";
    image.save(path);
    std::printf("[ image    ] %s\n", path.toLocal8Bit().constData());
    return path.toStdString();
}

inline QImage BlankImage(int width, int height, QColor back = Qt::white) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(back);
    return image;
}

inline QColor Pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// Whether a pixel of Color lies within Radius pixels (square) of (X, Y).
inline bool ColorNear(const QImage& image, int x, int y, QColor color, int radius = 1) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int px = x + dx, py = y + dy;
            if (image.rect().contains(px, py) && image.pixelColor(px, py) == color) return true;
        }
    return false;
}

inline int CountColor(const QImage& image, const QRect& area, QColor color) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y) == color) ++n;
    return n;
}

inline int CountOtherThan(const QImage& image, const QRect& area, QColor color) {
    const QRect r = area.intersected(image.rect());
    return r.width() * r.height() - CountColor(image, r, color);
}

// A linear sweep of N points from F0 to F1, unzoomed, with data spaces for every block.
inline void LinearSweep(int32_t n, double f0, double f1) {
    Sweep.SweepType = 1;
    Sweep.NumPoints = n;
    Sweep.FStart = f0;
    Sweep.FStop = f1;
    Sweep.Frequencies.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) Sweep.Frequencies[size_t(i)] = f0 + (f1 - f0) * i / std::max(n - 1, 1);
    Sweep.DataSpaces.assign(size_t(99) * size_t(n), TComplex{});
    Display.DispPoints = n;
    Display.ZoomStartIndex = 0;
    Display.DispFStart = f0;
    Display.DispFStop = f1;
}

// Only trace N shown, in format Format from source Source, in Color.
inline void OnlyTrace(int32_t n, int32_t format, int32_t source, TColor color) {
    for (int32_t k = 1; k <= 6; ++k) Traces.TraceEnabled[size_t(k)] = k == n;
    Traces.DisplayType[size_t(n)] = format;
    Traces.TraceType[size_t(n)] = source;
    Traces.TraceColor[size_t(n)] = color;
}

}  // namespace quib::test
