// app/FormMainPrint.cpp
// The print command: the diagrams are rendered offscreen at the print size by the same drawing
// code as the window's, so the window itself is never resized or rearranged for the pictures.
#include "app/FormMain.h"

#include "core/Rounding.h"
#include "display/gui/UPrint.h"
#include "display/print/PrintPage.h"
#include "platform/AnsiText.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"

#include <QLabel>

#include <algorithm>

namespace quib {

void TFormMain::Print1Click() {
    TMainLayoutInput in = LayoutInput();
    in.ClientWidth = PrintPictureWidth;
    in.ClientHeight = PrintPictureHeight;
    const TMainLayout layout = LayoutMainWindow(in);
    const TDiagramBoxes boxes{layout.PaintBox1, layout.PaintBox2};
    // The drawing clips to the window's size; the pictures may be larger than the window.
    const int32_t pixelMax = Core.PixelMax;
    Core.PixelMax = std::max(pixelMax, PixelMaxForWindow(PrintPictureWidth, PrintPictureHeight));
    TPrintPictures pictures = CaptureDiagrams(boxes, DiagramData, &Placement, Layers.get());
    Core.PixelMax = pixelMax;

    std::array<std::string, 7> caption;
    for (size_t t = 0; t <= 6; ++t)
        if (CaptionLabels[t] && CaptionLabels[t]->isVisible()) caption[t] = QStringToAnsi(CaptionLabels[t]->text());
    {
        TFPrint form(std::move(pictures), caption, Display.Annotations[0].Caption, this);
        form.exec();
    }
    // The marker symbols were placed for the pictures: the window places them again.
    Display.RedrawRequested = true;
}

}  // namespace quib
