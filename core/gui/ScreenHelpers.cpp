// core/gui/ScreenHelpers.cpp
#include "core/gui/ScreenHelpers.h"

#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "core/Rounding.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace quib {

int32_t GetScreenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 96;
    return SafeRound(screen->logicalDotsPerInchX());
}

void ApplyScreenDpi() {
    Core.ScreenDpi = GetScreenDpi();
    SetFontScale(Core.MarkerDPI > 0 ? Core.MarkerDPI : Core.ScreenDpi);
}

void SetFontScale(int32_t dpi) {
    if (dpi <= 0) dpi = GetScreenDpi();
    const int32_t size = (dpi / 120) * 2 + 8;
    TDisplayState& d = Display;
    d.MarkerSymbolWidth = size;
    d.MarkerSymbolW = size;
    d.MarkerFontSize = size <= 12 ? size : std::max(12, size / 2);
    d.MarkerPenWidth = std::min(dpi / 600 + 1, 3);
    d.MarkerTextTop = -1;
}

QPoint KeepOnScreenPosition(const TWindowFrame& window, const QRect& desktop) {
    int left = window.Left, top = window.Top;
    if (top + window.Height - window.ClientHeight <= desktop.top() + 1) top = 0;
    if (top >= desktop.top() + desktop.height() - 1) top = 0;
    if (left + window.Width <= desktop.left() + 1) left = 0;
    if (left >= desktop.left() + desktop.width() - 1) left = 0;
    return {left, top};
}

void KeepOnScreen(QWidget* control) {
    if (!control) return;
    QWidget* window = control->window();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !screen) return;
    const QRect frame = window->frameGeometry();
    const TWindowFrame w{frame.left(), frame.top(), frame.width(), frame.height(), window->geometry().height()};
    const QPoint pos = KeepOnScreenPosition(w, screen->virtualGeometry());
    if (pos != frame.topLeft()) window->move(pos);
}

}  // namespace quib
