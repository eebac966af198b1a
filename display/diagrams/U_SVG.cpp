// display/diagrams/U_SVG.cpp
#include "display/diagrams/U_SVG.h"

#include "core/DebugLog.h"
#include "core/LibraryFiles.h"
#include "core/ProgramFolder.h"
#include "display/diagrams/DiagramCanvas.h"
#include "state/DisplayState.h"

#include <QFile>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quib {

namespace {

void* SVGHandle = nullptr;
bool Loaded = false;
TGraphicsPluginInterface Plugin;
std::string FilterText;

template <class T>
T Export(void* handle, const char* name) {
    return reinterpret_cast<T>(dlsym(handle, name));
}

}  // namespace

int32_t LoadSVGDLL(const std::string& fileName, std::string& filterText) {
    UnloadSVGDLL();
    if (fileName.empty() || fileName[0] != '/') return -1;
    // The library stays mapped after its release: a drawing engine may leave threads or exit
    // handlers behind that must not lose their code.
    bool refused = false;
    void* handle = OpenLibraryFile(fileName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE, refused);
    if (refused) return LibraryRefused;
    if (!handle) return -1;
    TGraphicsPluginInterface p;
    p.GInit = Export<TDrawletGInit>(handle, "GInit");
    p.GClose = Export<TDrawletGClose>(handle, "GClose");
    p.LoadGraph = Export<TDrawletLoadGraph>(handle, "LoadGraph");
    p.UnloadGraph = Export<TDrawletUnloadGraph>(handle, "UnloadGraph");
    p.GraphLoaded = Export<TDrawletGraphLoaded>(handle, "GraphLoaded");
    p.DoPaint = Export<TDrawletDoPaint>(handle, "DoPaint");
    p.SetOpacity = Export<TDrawletSetOpacity>(handle, "SetOpacity");
    p.SetRotation = Export<TDrawletSetRotation>(handle, "SetRotation");
    p.SetTransparent = Export<TDrawletSetTransparent>(handle, "SetTransparent");
    if (!p.GInit || !p.GClose || !p.LoadGraph || !p.UnloadGraph || !p.GraphLoaded || !p.DoPaint || !p.SetOpacity ||
        !p.SetRotation) {
        dlclose(handle);
        return -2;
    }
    SVGHandle = handle;
    Plugin = p;
    const char* filter = Plugin.GInit();
    filterText = filter ? filter : "";
    FilterText = filterText;
    Loaded = true;
    return 0;
}

void UnloadSVGDLL() {
    Loaded = false;
    if (!SVGHandle) return;
    if (Plugin.GClose) Plugin.GClose();
    dlclose(SVGHandle);
    SVGHandle = nullptr;
    Plugin = {};
}

bool SVGLoaded() { return Loaded; }
const TGraphicsPluginInterface& SVGPlugin() { return Plugin; }
const std::string& SVGFilterText() { return FilterText; }

bool BackgroundGraphLoaded() { return Loaded && Plugin.GraphLoaded() != 0; }

int32_t LoadBackgroundGraph(const std::string& fileName) {
    if (!Loaded) return DrawletFileNotOpened;
    return Plugin.LoadGraph(QFile::encodeName(QString::fromStdString(fileName)).constData());
}

void ApplyPictureOpacity() {
    if (Loaded) Plugin.SetOpacity(float(std::clamp(Display.BackgroundPicture.Opacity, 0, 20)) / 20.0f);
}

void ApplyPictureRotation() {
    if (Loaded) Plugin.SetRotation(float(Display.BackgroundPicture.Angle / 180 * std::numbers::pi));
}

void PaintGraph(QImage& image, const QRectF& rect) {
    if (!Loaded || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    TDrawletCanvas canvas{image.bits(), image.width(), image.height(), int(image.bytesPerLine())};
    Plugin.DoPaint(&canvas, float(rect.x()), float(rect.y()), float(rect.width()), float(rect.height()));
}

bool AutoloadBackgroundPicture() {
    const TBackgroundPicture& b = Display.BackgroundPicture;
    if (!b.Autoload || b.FileName.empty() || b.DrawletName.empty()) return false;
    const std::string library = FindPlugin(b.DrawletName);
    std::string filter;
    if (library.empty() || LoadSVGDLL(library, filter) != 0) {
        WriteDebugLog("background picture: plug-in " + b.DrawletName + " not loaded");
        return false;
    }
    const int32_t result = LoadBackgroundGraph(b.FileName);
    if (result != DrawletOk) WriteDebugLog("background picture: " + b.FileName + " not loaded");
    ApplyPictureOpacity();
    ApplyPictureRotation();
    return BackgroundGraphLoaded();
}

TPictureBox BackgroundPictureBox(int32_t box) { return box == 2 ? TPictureBox::PaintBox2 : TPictureBox::PaintBox1; }

bool BackgroundPictureRect(const TPictureFrame& frame, QRectF& rect) {
    const TBackgroundPicture& b = Display.BackgroundPicture;
    double x = 0, y = 0, w = 0, h = 0;
    switch (b.Box) {
    case 1:
    case 2: {
        const QRect& p = BackgroundPictureBox(b.Box) == TPictureBox::PaintBox2 ? frame.ChartBox : frame.RectBox;
        const int cx = p.left() + p.width() / 2, cy = p.top() + p.height() / 2;
        if (b.Box == 1) {
            h = p.height() * b.Zoom;
            w = p.width() * b.Zoom * b.XZoom;
        } else {
            h = std::min(p.width(), p.height()) * b.Zoom;
            w = h * b.XZoom;
        }
        x = cx - w / 2 + b.X * w;
        y = cy - h / 2 + b.Y * h;
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6:
        w = 100 * b.Zoom * b.XZoom;
        h = 100 * b.Zoom;
        x = b.Box == 4 || b.Box == 6 ? frame.ClientWidth - w + 1000 * b.X : 1000 * b.X;
        y = b.Box == 5 || b.Box == 6 ? frame.ClientHeight - h + 1000 * b.Y - 2 * frame.ContButtonHeight : 1000 * b.Y;
        break;
    default:
        return false;
    }
    rect = QRectF(x, y, w, h);
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h);
}

void TBackgroundPictureLayer::Layout(const TPictureFrame& frame) {
    if (!BackgroundGraphLoaded()) return;
    const TBackgroundPicture& b = Display.BackgroundPicture;
    if (Plugin.SetTransparent) Plugin.SetTransparent(b.Transparent ? 1 : 0);
    ++Generations;
    const int width = std::max(frame.ClientWidth, 0);
    const int height = std::max(frame.ClientHeight - frame.StatusBarHeight, 0);
    Image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (Image.isNull()) return;
    // A transparent picture lets whatever lies below it show where it paints nothing; an opaque
    // one covers the layers below with the diagrams' background.
    const bool clear = b.Transparent || IsNoColor(Display.DiagramBackColor);
    const QColor fill = clear ? QColor(Qt::transparent) : QColorOf(Display.DiagramBackColor);
    Image.fill(fill);
    QRectF rect;
    if (BackgroundPictureRect(frame, rect)) PaintGraph(Image, rect);
    if (b.Crop == 1 || b.Crop == 2) {
        const QRect f = b.Crop == 1 ? frame.RectBox : frame.ChartBox;
        QPainter painter(&Image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, 0, width, f.top()), fill);
        painter.fillRect(QRect(0, f.top() + f.height(), width, height), fill);
        painter.fillRect(QRect(0, 0, f.left(), height), fill);
        painter.fillRect(QRect(f.left() + f.width(), 0, width, height), fill);
    }
}

void TBackgroundPictureLayer::BackColorChanged() {
    if (!Loaded) return;
    if (!Image.isNull()) PaintGraph(Image, QRectF(0, 0, 1, 1));
    ApplyPictureRotation();
}

void TBackgroundPictureLayer::Paint(QPainter& painter) const {
    if (Visible && !Image.isNull() && BackgroundGraphLoaded()) painter.drawImage(QPoint(0, 0), Image);
}

}  // namespace quib
