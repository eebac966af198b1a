// The exported C functions of the plug-in and the library-wide state behind them. Every export
// catches everything: no exception may cross into a host that may not even be written in C++.
#include "drawlet/drawlet.h"
#include "drawlet/SvgDocument.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <string>

namespace quib {
namespace {

static_assert(int(TLoadResult::Ok) == DrawletOk && int(TLoadResult::FileNotOpened) == DrawletFileNotOpened &&
              int(TLoadResult::NotSvg) == DrawletNotSvg);

constexpr char OpenDialogFilter[] = "scalable vector graphic files (*.svg)|*.svg";

// Plain pointers on purpose: nothing here may be torn down by the C++ run time at process exit,
// after Qt has gone; GClose frees it all.
struct TDrawletState {
    TSvgDocument* Document = nullptr;
    bool Loaded = false;                          // true only after a successful LoadGraph
    QGuiApplication* OwnedApplication = nullptr;  // made for a host without one
};
TDrawletState State;

// Arguments of the application object the library makes for a host without one; Qt keeps
// references to them for the object's life and takes the options out of the array, so they are
// set afresh before each construction. The library only ever paints into memory, so it runs on
// the offscreen platform whatever the host's environment names: it must never need a display.
int ArgumentCount = 0;
char ProgramName[] = "drawlet";
char PlatformOption[] = "-platform";
char PlatformName[] = "offscreen";
char* Arguments[4] = {};

// Qt lays out text only when a GUI application object exists. A Qt GUI host has one; a plain
// host gets one owned by the library. A Qt host with a non-GUI application object cannot get
// one, so the library cannot draw there.
bool EngineReady() {
    if (State.OwnedApplication) return true;
    if (QCoreApplication* host = QCoreApplication::instance())
        return qobject_cast<QGuiApplication*>(host) != nullptr;
    // Constructing the application object switches the C locale to the user's; the host keeps
    // whatever locale it had.
    const char* current = std::setlocale(LC_ALL, nullptr);
    const std::string hostLocale = current ? current : "C";
    ArgumentCount = 3;
    Arguments[0] = ProgramName;
    Arguments[1] = PlatformOption;
    Arguments[2] = PlatformName;
    Arguments[3] = nullptr;
    State.OwnedApplication = new QGuiApplication(ArgumentCount, Arguments);
    std::setlocale(LC_ALL, hostLocale.c_str());
    return true;
}

void StopEngine() {
    delete State.OwnedApplication;
    State.OwnedApplication = nullptr;
}

void ReplaceDocument(TSvgDocument* document) {
    delete State.Document;
    State.Document = document;
}

// A canvas the library may write to: every pixel of every row inside the buffer, rows and
// pixels 32-bit aligned.
bool CanvasUsable(const TDrawletCanvas& canvas) {
    return canvas.Bits && canvas.Width > 0 && canvas.Height > 0 &&
           static_cast<int64_t>(canvas.BytesPerLine) >= 4 * static_cast<int64_t>(canvas.Width) &&
           canvas.BytesPerLine % 4 == 0 && reinterpret_cast<uintptr_t>(canvas.Bits) % 4 == 0;
}

}  // namespace
}  // namespace quib

using namespace quib;

extern "C" {

const char* GInit(void) {
    try {
        EngineReady();
        if (!State.Document) State.Document = new TSvgDocument;
        State.Loaded = false;
    } catch (...) {
        State.Loaded = false;
    }
    return OpenDialogFilter;
}

void GClose(void) {
    State.Loaded = false;
    try {
        ReplaceDocument(nullptr);
        StopEngine();
    } catch (...) {
    }
}

int LoadGraph(const char* FileName) {
    if (!FileName) return DrawletFileNotOpened;
    try {
        if (!EngineReady()) return DrawletNoGraphics;
        if (!State.Document) State.Document = new TSvgDocument;
        const TLoadResult result = State.Document->Load(QFile::decodeName(FileName));
        if (result != TLoadResult::Ok) return static_cast<int>(result);
        State.Loaded = true;
        return DrawletOk;
    } catch (...) {
        return DrawletNotSvg;
    }
}

void UnloadGraph(void) {
    State.Loaded = false;
    try {
        ReplaceDocument(nullptr);
        State.Document = new TSvgDocument;
    } catch (...) {
    }
}

unsigned char GraphLoaded(void) {
    return State.Loaded ? 1 : 0;
}

void DoPaint(TDrawletCanvas* Canvas, float X, float Y, float Width, float Height) {
    if (!State.Loaded || !State.Document || !Canvas || !CanvasUsable(*Canvas)) return;
    if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Width) || !std::isfinite(Height) ||
        Width <= 0 || Height <= 0)
        return;
    try {
        // Wraps the host's pixels without copying: the painter writes straight into them.
        QImage image(Canvas->Bits, Canvas->Width, Canvas->Height, Canvas->BytesPerLine,
                     QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return;
        QPainter painter(&image);
        State.Document->Paint(painter, QRectF(X, Y, Width, Height));
    } catch (...) {
    }
}

void SetOpacity(float Opacity) {
    if (State.Loaded && State.Document) State.Document->SetOpacity(Opacity);
}

void SetRotation(float Angle) {
    if (State.Loaded && State.Document) State.Document->SetRotation(Angle);
}

}  // extern "C"
