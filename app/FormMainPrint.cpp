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
#include "state/TraceState.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace quib {

namespace {

bool IsChartFormat(int32_t format) { return format == 1 || (format >= 23 && format <= 26); }

// The labels that belong to the pictures, painted over each one as the window shows them
// beside its diagrams: the traces' source and format names, the scale labels of the traces
// in the picture's kind of diagram, the annotations and the realtime expression's value, at
// their places for the print size. Everything else is the window's own layers.
class TPrintLabels : public TDiagramLayers {
public:
    TPrintLabels(TDiagramLayers* window, const TMainLayout& layout, QSize windowSize, const std::array<QLabel*, 7>& source,
                 const std::array<QLabel*, 7>& format, const std::array<QCheckBox*, 7>& checks,
                 const std::array<QLabel*, 7>& ref, const std::array<QLabel*, 7>& div,
                 const std::array<QLabel*, 7>& annotations, QLabel* parser, std::array<QLabel*, 6> axis)
        : Window(window), Layout(layout), WindowSize(windowSize), Source(source), Format(format), Checks(checks), Ref(ref),
          Div(div), Annotations(annotations), Parser(parser), Axis(axis) {}

    bool PictureBehindGrids() const override { return !Window || Window->PictureBehindGrids(); }
    void PaintBackgroundPicture(QPainter& painter, const TDiagramBoxes& boxes) override {
        if (Window) Window->PaintBackgroundPicture(painter, boxes);
    }
    void PaintMarkers(QPainter& painter, const TDiagramBoxes& boxes) override {
        if (Window) Window->PaintMarkers(painter, boxes);
    }
    void PaintLabels(QPainter& painter, const TDiagramBoxes& boxes) override {
        if (Window) Window->PaintLabels(painter, boxes);
        const bool xy = Display.RectShown;
        for (size_t n = 1; n <= 6; ++n) {
            if (Checks[n] && Checks[n]->isChecked()) {
                // The trace rows hang from the bottom of the client area.
                const QPoint down(0, PrintPictureHeight - WindowSize.height());
                Draw(painter, Source[n], Source[n]->pos() + down);
                Draw(painter, Format[n], Format[n]->pos() + down);
            }
            if (!Traces.TraceEnabled[n]) continue;
            const int32_t format = Traces.DisplayType[n];
            const bool inPicture = xy ? !IsChartFormat(format) : IsChartFormat(format);
            if (xy && inPicture) {
                Draw(painter, Div[n], QPoint(2, Layout.DivLabelTops[n]));
                Draw(painter, Ref[n], Layout.RefLabels[n]);
            } else if (Display.PolarShown && format >= 24 && format <= 26) {
                Draw(painter, Div[n], QPoint(2, Layout.DivLabelTops[n]));
            }
            if (inPicture && Display.Annotations[n].Shown) Draw(painter, Annotations[n], Scaled(Annotations[n]->pos()));
        }
        if (xy) PaintAxisLabels(painter);
        if (Annotations[7] && Annotations[7]->isVisible()) Draw(painter, Annotations[7], Scaled(Annotations[7]->pos()));
        if (Parser && Parser->isVisible()) Draw(painter, Parser, Scaled(Parser->pos()));
    }

private:
    // The axis labels under the rectangular diagram, placed as the window's layout places them:
    // start, centre and stop on the first row, time start, span and time stop on the second.
    void PaintAxisLabels(QPainter& painter) const {
        const QRect pb = Layout.PaintBox1;
        const int row1 = Layout.FrequencyLabelsTop;
        const auto [fl, fc, fr, fs, t0, t1] = Axis;
        const int row2 = row1 + (fl ? fl->sizeHint().height() : 0);
        auto shown = [](const QLabel* l) { return l && l->isVisible(); };
        auto width = [](const QLabel* l) { return l->sizeHint().width(); };
        if (shown(fl)) Draw(painter, fl, QPoint(pb.left(), row1));
        if (shown(fc)) Draw(painter, fc, QPoint(pb.left() + pb.width() / 2 - width(fc) / 2, row1));
        if (shown(fr)) Draw(painter, fr, QPoint(pb.left() + pb.width() - width(fr), row1));
        if (shown(fs)) Draw(painter, fs, QPoint(pb.left() + pb.width() / 2 - width(fs) / 2, row2));
        if (shown(t0)) Draw(painter, t0, QPoint(pb.left(), row2));
        if (shown(t1)) Draw(painter, t1, QPoint(pb.left() + pb.width() - width(t1), row2));
    }
    // A place in the window moved in proportion to the print size.
    QPoint Scaled(QPoint p) const {
        return {SafeRound(double(p.x()) * PrintPictureWidth / std::max(WindowSize.width(), 1)),
                SafeRound(double(p.y()) * PrintPictureHeight / std::max(WindowSize.height(), 1))};
    }
    static void Draw(QPainter& painter, const QLabel* label, QPoint at) {
        if (!label || label->text().isEmpty()) return;
        painter.save();
        painter.setFont(label->font());
        painter.setPen(label->palette().color(QPalette::WindowText));
        painter.drawText(QRect(at, label->sizeHint()), int(label->alignment()), label->text());
        painter.restore();
    }
    TDiagramLayers* Window;
    const TMainLayout& Layout;
    QSize WindowSize;
    const std::array<QLabel*, 7>& Source;
    const std::array<QLabel*, 7>& Format;
    const std::array<QCheckBox*, 7>& Checks;
    const std::array<QLabel*, 7>& Ref;
    const std::array<QLabel*, 7>& Div;
    const std::array<QLabel*, 7>& Annotations;
    QLabel* Parser;
    std::array<QLabel*, 6> Axis;
};

}  // namespace

void TFormMain::Print1Click() {
    TMainLayoutInput in = LayoutInput();
    in.ClientWidth = PrintPictureWidth;
    in.ClientHeight = PrintPictureHeight;
    const TMainLayout layout = LayoutMainWindow(in);
    const TDiagramBoxes boxes{layout.PaintBox1, layout.PaintBox2};
    // The drawing clips to the window's size; the pictures may be larger than the window.
    const int32_t pixelMax = Core.PixelMax;
    Core.PixelMax = std::max(pixelMax, PixelMaxForWindow(PrintPictureWidth, PrintPictureHeight));
    TPrintLabels labels(Layers.get(), layout, Client->size(), TraceSourceLabels, TraceFormatLabels, TraceCheckBoxes,
                        RefLabels, DivLabels, AnnotationLabels, LParser,
                        {Labelfl, Labelfc, Labelfr, Labelfs, LabelT0, LabelT1});
    TPrintPictures pictures = CaptureDiagrams(boxes, DiagramData, &Placement, &labels);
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
