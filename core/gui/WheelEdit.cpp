// core/gui/WheelEdit.cpp
#include "core/gui/WheelEdit.h"

#include <QWheelEvent>

namespace quib {

namespace {
constexpr int WheelNotch = 120;  // angle delta of one notch (1/8 degree units)
}

void TWheelEdit::wheelEvent(QWheelEvent* event) {
    if (!OnMouseWheelDown && !OnMouseWheelUp) {
        QLineEdit::wheelEvent(event);
        return;
    }
    WheelAccumulator += event->angleDelta().y();
    bool handled = false;
    while (WheelAccumulator >= WheelNotch || WheelAccumulator <= -WheelNotch) {
        const bool up = WheelAccumulator > 0;
        WheelAccumulator += up ? -WheelNotch : WheelNotch;
        const TMouseWheelUpDownEvent& handler = up ? OnMouseWheelUp : OnMouseWheelDown;
        bool stepHandled = false;
        if (handler) handler(this, event->modifiers(), event->globalPosition().toPoint(), stepHandled);
        handled |= stepHandled;
    }
    if (handled)
        event->accept();
    else
        event->ignore();  // left to the window around the edit
}

}  // namespace quib

#include "moc_WheelEdit.cpp"
