// display/print/PrintPage.cpp
#include "display/print/PrintPage.h"

#include "core/NumberFormat.h"
#include "core/gui/FontSettings.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/timedomain/TimeDomain.h"
#include "platform/AnsiText.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace quib {

namespace {

bool IsChartFormat(int32_t format) { return format == 1 || (format >= 23 && format <= 26); }

// The display state and the marker symbols as they were; put back on every way out.
class TRenderStateGuard {
public:
    TRenderStateGuard() : SavedDisplay(Display), SavedSymbols(Traces.MarkerSymbols) {}
    ~TRenderStateGuard() {
        Display = SavedDisplay;
        Traces.MarkerSymbols = SavedSymbols;
    }
    const std::array<std::array<TMarkerSymbol, 13>, 7>& Symbols() const { return SavedSymbols; }

private:
    TDisplayState SavedDisplay;
    std::array<std::array<TMarkerSymbol, 13>, 7> SavedSymbols;
};

// Every white pixel becomes transparent.
QImage WhiteTransparent(const QImage& image) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == 0xFFFFFFu) line[x] = 0;
    }
    return out;
}

QImage RenderPicture(const TDiagramBoxes& boxes, TDiagramData& data, TDiagramMarkerHooks* markers, TDiagramLayers* layers) {
    QImage image(PrintPictureWidth, PrintPictureHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        RenderDiagrams(painter, boxes, data, markers, layers);
    }
    return WhiteTransparent(image);
}

// The symbols of the chart traces (Chart true) or of the others keep their visibility; the rest
// are hidden.
void KeepSymbolsOf(bool chart, const std::array<std::array<TMarkerSymbol, 13>, 7>& saved) {
    for (size_t t = 1; t <= 6; ++t) {
        const bool keep = IsChartFormat(Traces.DisplayType[t]) == chart;
        for (size_t m = 1; m <= 12; ++m) Traces.MarkerSymbols[t][m].Visible = keep && saved[t][m].Visible;
    }
}

// Text drawn with its top-left corner at X, Y.
void DrawTextAt(QPainter& painter, int x, int y, const QString& text) {
    painter.drawText(QRect(x, y, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text);
}

QSize MeasureWrapped(const QFontMetrics& metrics, const QString& text, int box) {
    return metrics.boundingRect(QRect(0, 0, box, box), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text).size();
}

int RoundHalfEven(double x) { return int(std::nearbyint(x)); }

void DrawMarkerCaption(QPainter& painter, const TPrintPageInput& input, int pageHeight, int headerHeight) {
    const TPrintSettings& s = Traces.Print;
    QFont font = input.BaseFont;
    font.setPointSize(std::clamp(s.MarkerSize, 2, 30));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    std::array<QString, 7> texts;
    for (size_t t = 0; t <= 6; ++t) texts[t] = AnsiToQString(input.Caption[t]);
    auto columnShown = [&](size_t t) { return t == 0 || (Traces.TraceEnabled[t] && !texts[t].isEmpty()); };
    const QSize first = MeasureWrapped(metrics, texts[0], 1000);
    int width = first.width();
    for (size_t t = 1; t <= 6; ++t)
        if (columnShown(t)) width += MeasureWrapped(metrics, texts[t], 1000).width();
    const int height = first.height();
    int left = RoundHalfEven(s.HAlign / 1000.0 * (PrintPictureWidth - width - PrintMargin) + PrintMargin);
    const int top = RoundHalfEven(s.VAlign / 1000.0 * (pageHeight - height - headerHeight) + headerHeight);
    for (size_t t = 0; t <= 6; ++t) {
        if (!columnShown(t)) continue;
        painter.setPen(t == 0 ? QColor(Qt::black) : QColorOf(Traces.TraceColor[t]));
        const QSize size = MeasureWrapped(metrics, texts[t], 10000);
        const QRect rect(left, top, size.width(), size.height());
        if (s.Transparent != 1) painter.fillRect(rect, Qt::white);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, texts[t]);
        left += size.width();
    }
}

}  // namespace

TPrintPictures CaptureDiagrams(const TDiagramBoxes& boxes, TDiagramData& data, TDiagramMarkerHooks* markers,
                                      TDiagramLayers* layers) {
    TRenderStateGuard guard;
    const TDisplayState shown = Display;
    Display.GridColor = clBlack;
    Display.SmithGridColor = clBlack;
    Display.PolarGridColor = clBlack;
    Display.DiagramBackColor = clWhite;
    TPrintPictures pictures;
    if (shown.RectShown) {
        Display.SmithShown = Display.SmithRenShown = Display.PolarShown = false;
        KeepSymbolsOf(false, guard.Symbols());
        pictures.XYPicture = RenderPicture(boxes, data, markers, layers);
    }
    if (shown.SmithShown) {
        Display.SmithShown = true;
        Display.SmithRenShown = shown.SmithRenShown;
        Display.PolarShown = Display.RectShown = false;
        KeepSymbolsOf(true, guard.Symbols());
        pictures.SmithPicture = RenderPicture(boxes, data, markers, layers);
    }
    if (shown.PolarShown) {
        Display.PolarShown = true;
        Display.SmithShown = Display.SmithRenShown = Display.RectShown = false;
        KeepSymbolsOf(true, guard.Symbols());
        pictures.PolarPicture = RenderPicture(boxes, data, markers, layers);
    }
    return pictures;
}

int PrintHeaderHeight(int& titleHeight, int& commentHeight) {
    const QFont base;
    titleHeight = QFontMetrics(QFontOfSetting(Traces.Print.PrintTitleFont, base)).height();
    commentHeight = QFontMetrics(QFontOfSetting(Traces.Print.PrintCommentFont, base)).height();
    return titleHeight + commentHeight;
}

QImage ComposePrintPage(const TPrintPictures& pictures, const TPrintPageInput& input) {
    const TPrintSettings& s = Traces.Print;
    const QFont titleFont = QFontOfSetting(s.PrintTitleFont, input.BaseFont);
    const QFont commentFont = QFontOfSetting(s.PrintCommentFont, input.BaseFont);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int headerHeight = titleHeight + QFontMetrics(commentFont).height();
    const bool landscape = s.Orientation != 0;
    const int pageHeight = std::max(input.BaseFont.pointSize(), 0) + headerHeight + (landscape ? 768 : 1536);
    QImage page(PrintPictureWidth, pageHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);

    auto draw = [&](const QImage& picture, int top) {
        if (!picture.isNull()) painter.drawImage(QPoint(0, top), picture);
    };
    if (landscape) {
        for (const QImage* p : {&pictures.XYPicture, &pictures.SmithPicture, &pictures.PolarPicture}) draw(*p, headerHeight + 10);
    } else if (input.XYDiagramShown && (input.SmithDiagramShown || input.PolarDiagramShown)) {
        draw(pictures.XYPicture, headerHeight + 10);
        if (input.SmithDiagramShown) draw(pictures.SmithPicture, headerHeight + 778);
        if (input.PolarDiagramShown) draw(pictures.PolarPicture, headerHeight + 778);
    } else {
        draw(pictures.XYPicture, headerHeight + 394);
        if (input.SmithDiagramShown) draw(pictures.SmithPicture, headerHeight + 394);
        if (input.PolarDiagramShown) draw(pictures.PolarPicture, headerHeight + 394);
    }

    painter.setFont(titleFont);
    painter.setPen(QColorOf(s.PrintTitleFont.Color));
    DrawTextAt(painter, PrintMargin, 10, AnsiToQString(s.Title));
    painter.setFont(commentFont);
    painter.setPen(QColorOf(s.PrintCommentFont.Color));
    DrawTextAt(painter, PrintMargin, titleHeight + 10, AnsiToQString(s.Comment));

    painter.setFont(input.BaseFont);
    painter.setPen(Qt::black);
    const QString footer = QStringLiteral("QX7MRL QUIB Software");
    const QFontMetrics base(input.BaseFont);
    DrawTextAt(painter, PrintPictureWidth - base.horizontalAdvance(footer) - PrintMargin, pageHeight - 22, footer);
    DrawTextAt(painter, PrintMargin, pageHeight - 22, AnsiToQString(input.DateTime));

    DrawMarkerCaption(painter, input, pageHeight, headerHeight);

    for (int32_t n = 1; n <= 6; ++n) {
        if (!Traces.TraceEnabled[size_t(n)] || Traces.TraceType[size_t(n)] != TimeDomainBlock(n)) continue;
        QFont font = input.BaseFont;
        font.setPointSize(std::clamp(s.MarkerSize, 2, 30));
        font.setBold(false);
        font.setItalic(false);
        painter.setFont(font);
        painter.setPen(QColorOf(Traces.TraceColor[size_t(n)]));
        const QString text = AnsiToQString("vf = " + FloatToStr(Core.ShorteningFactor));
        DrawTextAt(painter, PrintPictureWidth - QFontMetrics(font).horizontalAdvance(text) - PrintMargin, pageHeight - 55, text);
        break;
    }
    return page;
}

std::string PrintDateTimeText(const QDateTime& now, bool showDate, bool showTime) {
    const QLocale locale = QLocale::system();
    QString text;
    if (showTime) text = locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral("    ");
    if (showDate) text += locale.toString(now.date(), QLocale::ShortFormat);
    return QStringToAnsi(text);
}

TPreviewLayout PreviewLayout(int w, int h, double pw, double ph, double ox, double oy, double hr, double vr) {
    TPreviewLayout out;
    if (pw <= 0 || ph <= 0 || w <= 40 || h <= 45) return out;
    double s = 0;
    int sw = 0, sh = 0, left = 0, top = 0;
    if ((w - 40.0) / (h - 45.0) >= pw / ph) {
        sh = h - 40;
        s = sh / ph;
        sw = RoundHalfEven(pw * s);
        left = (w - sw) / 2;
        top = 25;
    } else {
        sw = w - 40;
        s = sw / pw;
        sh = RoundHalfEven(ph * s);
        left = 20;
        top = (h - sh) / 2 + 5;
    }
    out.Shape1 = QRect(left, top, sw, sh);
    out.Image = QRect(left + RoundHalfEven(ox * s), top + RoundHalfEven(oy * s), RoundHalfEven(hr * s), RoundHalfEven(vr * s));
    return out;
}

}  // namespace quib
