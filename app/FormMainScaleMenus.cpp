// app/FormMainScaleMenus.cpp
// The trace items of the "Get Scales from" menus and of the zoom menu are drawn by the main
// window: each in its trace's colour with the trace's source and format, so that the user sees
// which scale he takes. The commands themselves are the trace commands' (FormMainTraceCommands)
// and the zoom's (FormMainZoom).
#include "app/FormMain.h"

#include "display/diagrams/DiagramCanvas.h"
#include "display/traces/TraceScale.h"
#include "platform/AnsiText.h"
#include "state/Colors.h"
#include "state/TraceState.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <array>

namespace quib {

namespace {

// Which items the main window draws, and the trace of each.
constexpr const char* DrawKindProperty = "quibMenuDrawKind";
constexpr const char* TraceProperty = "quibMenuTrace";
enum TDrawKind { dkNone, dkGetScales, dkZoomTrace, dkAllVisible };

// Text is set 20 pixels in and 2 down, items are 20 wider and 4 higher than their text.
constexpr int TextIndent = 20;
constexpr int TextTop = 2;

TDrawKind DrawKindOf(const QAction* item) {
    return item ? TDrawKind(item->property(DrawKindProperty).toInt()) : dkNone;
}

int32_t TraceOf(const QAction* item) { return std::clamp(item->property(TraceProperty).toInt(), 1, 6); }

void Mark(QAction* item, TDrawKind kind, int32_t trace) {
    if (!item) return;
    item->setProperty(DrawKindProperty, int(kind));
    item->setProperty(TraceProperty, trace);
}

// The style of the drawn menus: their marked items go to the main window, the rest to the
// application's style.
class TTraceMenuStyle : public QProxyStyle {
public:
    explicit TTraceMenuStyle(const TFormMain* form) : Form(form) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem) {
            const auto* menu = qobject_cast<const QMenu*>(widget);
            const QAction* item = menu ? menu->actionAt(option->rect.center()) : nullptr;
            const bool selected = option->state & State_Selected;
            switch (DrawKindOf(item)) {
            case dkGetScales: return Form->race13DrawItem(item, *painter, option->rect, selected);
            case dkZoomTrace: return Form->race64DrawItem(item, *painter, option->rect, selected);
            case dkAllVisible: return Form->allvisibletraces1DrawItem(item, *painter, option->rect, selected);
            case dkNone: break;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const auto* menuItem = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const auto* menu = qobject_cast<const QMenu*>(widget);
        if (type == CT_MenuItem && menuItem && menu)
            // The option carries the item's text only; the texts of the drawn items are unique.
            for (const QAction* item : menu->actions()) {
                if (item->text() != menuItem->text) continue;
                switch (DrawKindOf(item)) {
                case dkGetScales: return Form->race13MeasureItem(item);
                case dkZoomTrace: return Form->race64MeasureItem(item);
                case dkAllVisible: return Form->allvisibletraces1MeasureItem(item);
                case dkNone: break;
                }
            }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

private:
    const TFormMain* Form;
};

// The menu's own colours: the desktop's highlight for the selected item, else the stored colour.
QColor MenuColor(TColor color) {
    return color == clHighlight ? QApplication::palette().color(QPalette::Highlight) : QColorOf(color);
}

QSize MeasureMenuText(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(text) + TextIndent, metrics.height() + 4};
}

void DrawMenuText(QPainter& canvas, const QRect& rect, const QFont& font, const QString& text, const QColor& color,
                  bool selected) {
    canvas.save();
    canvas.fillRect(rect, MenuColor(selected ? clHighlight : clBtnFace));
    canvas.setPen(selected ? QColor(Qt::white) : color);
    canvas.setFont(font);
    canvas.drawText(rect.adjusted(TextIndent, TextTop, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    canvas.restore();
}

// The "Get Scales from" items carry ">" before a shown trace and two blanks before a hidden one
// in their text already; they are measured as if every trace were shown.
QString MeasuredGetScalesText(const QAction* item) {
    const QString text = AnsiToQString(StripAmpersands(QStringToAnsi(item->text())));
    return text.startsWith(QLatin1Char('>')) ? text : QLatin1Char('>') + text.trimmed();
}

// The items' names, by menu and trace: "Get Scales from" of the division, reference and format
// labels, and the zoom menu's trace items.
constexpr std::array<std::array<const char*, 6>, 4> ItemNames{{
    {"race11", "race21", "race31", "race41", "race51", "race61"},
    {"race12", "race22", "race32", "race42", "race52", "race62"},
    {"race13", "race23", "race33", "race43", "race53", "race63"},
    {"race14", "race24", "race34", "race44", "race54", "race64"},
}};

}  // namespace

void TFormMain::CreateScaleMenuDrawing() {
    GetScales1 = GetScalesY[1] ? qobject_cast<QMenu*>(GetScalesY[1]->parent()) : nullptr;
    GetScalesfrom1 = GetScalesRef[1] ? qobject_cast<QMenu*>(GetScalesRef[1]->parent()) : nullptr;
    Get1 = GetScalesFormat[1] ? qobject_cast<QMenu*>(GetScalesFormat[1]->parent()) : nullptr;
    TraceMenuStyle = new TTraceMenuStyle(this);
    TraceMenuStyle->setParent(this);
    for (int32_t k = 1; k <= 6; ++k) {
        for (QAction* item : {GetScalesY[size_t(k)], GetScalesRef[size_t(k)], GetScalesFormat[size_t(k)]})
            Mark(item, dkGetScales, k);
        Mark(ZoomTraceItems[size_t(k)], dkZoomTrace, k);
        const std::array<QAction*, 4> items{GetScalesY[size_t(k)], GetScalesRef[size_t(k)], GetScalesFormat[size_t(k)],
                                            ZoomTraceItems[size_t(k)]};
        for (size_t m = 0; m < items.size(); ++m)
            if (items[m]) items[m]->setObjectName(QString::fromLatin1(ItemNames[m][size_t(k - 1)]));
    }
    Mark(allvisibletraces1, dkAllVisible, 1);
    for (QMenu* menu : {GetScales1, GetScalesfrom1, Get1, PopupZoom})
        if (menu) menu->setStyle(TraceMenuStyle);
    if (GetScales1) GetScales1->menuAction()->setObjectName(QStringLiteral("GetScales1"));
    if (GetScalesfrom1) GetScalesfrom1->menuAction()->setObjectName(QStringLiteral("GetScalesfrom1"));
    if (Get1) Get1->menuAction()->setObjectName(QStringLiteral("Get1"));
}

QSize TFormMain::race13MeasureItem(const QAction* item) const { return MeasureMenuText(font(), MeasuredGetScalesText(item)); }

void TFormMain::race13DrawItem(const QAction* item, QPainter& canvas, const QRect& rect, bool selected) const {
    const QString text = AnsiToQString(StripAmpersands(QStringToAnsi(item->text())));
    DrawMenuText(canvas, rect, font(), text, QColorOf(Traces.TraceColor[size_t(TraceOf(item))]), selected);
}

namespace {

// A zoom item: "Trace k" with the trace's source and format as its labels show them.
QString ZoomItemText(const QAction* item, const std::array<QLabel*, 7>& sources, const std::array<QLabel*, 7>& formats) {
    const size_t k = size_t(TraceOf(item));
    const std::string source = sources[k] ? QStringToAnsi(sources[k]->text()) : std::string();
    const std::string format = formats[k] ? QStringToAnsi(formats[k]->text()) : std::string();
    return AnsiToQString(TraceMenuItemText(QStringToAnsi(item->text()), source, format));
}

}  // namespace

QSize TFormMain::race64MeasureItem(const QAction* item) const {
    return MeasureMenuText(font(), ZoomItemText(item, TraceSourceLabels, TraceFormatLabels));
}

void TFormMain::race64DrawItem(const QAction* item, QPainter& canvas, const QRect& rect, bool selected) const {
    DrawMenuText(canvas, rect, font(), ZoomItemText(item, TraceSourceLabels, TraceFormatLabels),
                 QColorOf(Traces.TraceColor[size_t(TraceOf(item))]), selected);
}

QSize TFormMain::allvisibletraces1MeasureItem(const QAction* item) const {
    return MeasureMenuText(font(), AnsiToQString(StripAmpersands(QStringToAnsi(item->text()))));
}

void TFormMain::allvisibletraces1DrawItem(const QAction* item, QPainter& canvas, const QRect& rect, bool selected) const {
    DrawMenuText(canvas, rect, font(), AnsiToQString(StripAmpersands(QStringToAnsi(item->text()))), Qt::black, selected);
}

}  // namespace quib
