// display/diagrams/U_SVG.h
#pragma once
#include "drawlet/drawlet.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>

#include <cstdint>
#include <string>

namespace quib {

// The background picture of the diagrams: a drawing plug-in (drawlet.so, or any library with
// its exports) bound at run time, and the picture layer it paints. quib reads no SVG itself.

// The plug-in's exports. SetTransparent is optional: drawlet has none, another plug-in may
// want the transparency setting before each paint.
using TDrawletSetTransparent = void (*)(unsigned char transparent);
struct TGraphicsPluginInterface {
    TDrawletGInit GInit = nullptr;
    TDrawletGClose GClose = nullptr;
    TDrawletLoadGraph LoadGraph = nullptr;
    TDrawletUnloadGraph UnloadGraph = nullptr;
    TDrawletGraphLoaded GraphLoaded = nullptr;
    TDrawletDoPaint DoPaint = nullptr;
    TDrawletSetOpacity SetOpacity = nullptr;
    TDrawletSetRotation SetRotation = nullptr;
    TDrawletSetTransparent SetTransparent = nullptr;
};

// Binds the plug-in at the absolute path FileName: 0 bound (FilterText is the plug-in's
// open-dialog filter), -1 the library is not there or does not load (a bare name is never
// searched for), -2 one of the eight required exports is missing (the library is released),
// LibraryRefused a file another user could have written (core/LibraryFiles.h). A plug-in bound
// before is released first.
int32_t LoadSVGDLL(const std::string& fileName, std::string& filterText);
// Releases the plug-in (after its GClose); nothing when none is bound.
void UnloadSVGDLL();
// A plug-in is bound; its exports may be called.
bool SVGLoaded();
const TGraphicsPluginInterface& SVGPlugin();
// The filter text of the bound plug-in (empty before one was bound).
const std::string& SVGFilterText();

// The plug-in is bound and holds a drawing.
bool BackgroundGraphLoaded();
// Loads drawing FileName into the bound plug-in; the plug-in's result (DrawletOk and its
// failure codes), DrawletFileNotOpened without a plug-in.
int32_t LoadBackgroundGraph(const std::string& fileName);
// The opacity ("svg_opacity=" / 20) and the rotation ("svg_angle=" in radians) of the
// settings, passed to the bound plug-in.
void ApplyPictureOpacity();
void ApplyPictureRotation();
// The plug-in paints its drawing stretched into Rect of Image (ARGB32 premultiplied).
void PaintGraph(QImage& image, const QRectF& rect);

// The start-up: when "svg_autoload=" is set and both the plug-in and the drawing are named,
// the plug-in is bound from the plug-in folders (FindPlugin) and the drawing loaded. True when
// a drawing is loaded afterwards; failures leave the program without a picture.
bool AutoloadBackgroundPicture();

// What the placement of the picture refers to: the window's client area (status bar included;
// the picture's image ends above the status bar), the diagram the placement mode names (the
// Smith chart's square for mode 2, else the rectangular diagram), both diagrams for the crop,
// and the continuous button's height (the fixed bottom corners keep two button heights free).
struct TPictureFrame {
    int ClientWidth = 0;
    int ClientHeight = 0;
    int StatusBarHeight = 0;
    QRect RectBox;
    QRect ChartBox;
    int ContButtonHeight = 0;
};
// The diagram placement modes 1 and 2 refer to: the Smith chart's square for "svg_box=" 2, else
// the rectangular diagram.
enum class TPictureBox { PaintBox1, PaintBox2 };
TPictureBox BackgroundPictureBox(int32_t box);

// The rectangle the drawing is stretched into, by "svg_box=" 1..6 with zoom, x-zoom and
// offsets. False for a placement mode outside 1..6 (nothing is painted then).
bool BackgroundPictureRect(const TPictureFrame& frame, QRectF& rect);

// The picture layer of the main window (its "ImageCust"): an image of the client area, painted
// again only when the layout or a picture setting changes, and laid into the diagrams'
// background behind or in front of the grids.
class TBackgroundPictureLayer {
public:
    // Shown while a drawing is loaded; hidden by "Unload File" and at start until one is.
    bool Visible = false;
    // Paints the drawing anew for Frame; nothing while no drawing is loaded.
    void Layout(const TPictureFrame& frame);
    // Lays the image over the painter's client area (origin at the client's top-left corner).
    void Paint(QPainter& painter) const;
    // The diagrams' background colour changed: the plug-in paints once into a single pixel and
    // gets its rotation again (a plug-in that caches its picture per background drops it).
    void BackColorChanged();
    bool HasImage() const { return !Image.isNull(); }
    const QImage& Picture() const { return Image; }
    // Counts every new image, so that a cache of the background sees a change.
    uint32_t Generation() const { return Generations; }

private:
    QImage Image;
    uint32_t Generations = 0;
};

}  // namespace quib
