// display/print/PrintPage.h
#pragma once
#include "display/diagrams/DiagramRender.h"
#include "state/FontSetting.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <array>
#include <string>

class QDateTime;

namespace quib {

// The size the diagrams are rendered at for a print page, whatever the main window's size.
inline constexpr int PrintPictureWidth = 1024;
inline constexpr int PrintPictureHeight = 768;
// The margin of the page's texts.
inline constexpr int PrintMargin = 43;

// Pictures of the diagrams kinds that were shown, null where a kind was not: each on a white
// background with black grids, white pixels transparent so that pictures drawn over each other
// show through.
struct TPrintPictures {
    QImage XYPicture;
    QImage SmithPicture;
    QImage PolarPicture;
};

// Renders each shown kind of diagram alone into its picture with the drawing engine, Boxes being
// the diagrams' places in a 1024 x 768 client area. The display and marker state is as before
// afterwards, whatever happens in between.
TPrintPictures CaptureDiagrams(const TDiagramBoxes& boxes, TDiagramData& data, TDiagramMarkerHooks* markers,
                                      TDiagramLayers* layers);

// What the page shows besides the pictures. The settings (title, comment, alignment, size,
// transparency, orientation) are read from Traces.Print.
struct TPrintPageInput {
    QFont BaseFont;                           // the window's font: footer, date, caption face
    bool XYDiagramShown = false;                     // the diagram flags as they are now
    bool SmithDiagramShown = false;
    bool PolarDiagramShown = false;
    std::string DateTime;                     // PrintDateTimeText
    std::array<std::string, 7> Caption;       // the marker caption's columns (Windows-1252)
};

// The composed page: 1024 pixels wide, 768 (landscape) or 1536 (portrait) pixels of pictures
// under the header, title and comment at the top, the marker caption, the date and time and
// the footer at the bottom, and the velocity factor when a trace shows its time-domain view.
QImage ComposePrintPage(const TPrintPictures& pictures, const TPrintPageInput& input);

// The header height: the heights of "H" in the title and the comment font.
int PrintHeaderHeight(int& titleHeight, int& commentHeight);

// The time, four blanks and the date, as far as they are asked for.
std::string PrintDateTimeText(const QDateTime& now, bool showDate, bool showTime);

// Where the preview shows the paper (Shape) and the printable area (Image) in a W x H area,
// from the printer's paper size PW x PH, the printable area's offsets OX, OY and its size
// HR x VR (device pixels): the paper scaled to fit with 40 pixels of room.
struct TPreviewLayout {
    QRect Shape1;
    QRect Image;
};
TPreviewLayout PreviewLayout(int w, int h, double pw, double ph, double ox, double oy, double hr, double vr);


}  // namespace quib
