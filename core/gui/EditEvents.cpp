// core/gui/EditEvents.cpp
#include "core/gui/EditEvents.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

#include <utility>

namespace quib {

namespace {

// The object name by which a window's hooks are found again.
const QString HookName = QStringLiteral("quib event hook");

class TEventHook : public QObject {
public:
    TEventHook(QWidget* control, std::function<bool(QEvent*)> handler)
        : QObject(control), Handler(std::move(handler)) {
        setObjectName(HookName);
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return Handler(event) || QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QEvent*)> Handler;
};

// The character a key event types, NUL for keys that type none.
char KeyChar(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return '\r';
        case Qt::Key_Backspace:
            return '\b';
        case Qt::Key_Escape:
            return '\x1B';
        default:
            break;
    }
    const QString text = e->text();
    if (text.size() != 1 || text[0].unicode() < 32 || text[0].unicode() > 255) return 0;
    return static_cast<char>(text[0].unicode());
}

}  // namespace

void SetOnKeyPress(QWidget* control, std::function<void(char& key)> handler) {
    new TEventHook(control, [handler = std::move(handler)](QEvent* event) {
        if (event->type() != QEvent::KeyPress) return false;
        char key = KeyChar(static_cast<QKeyEvent*>(event));
        if (key == 0) return false;
        handler(key);
        return key == 0;
    });
}

void SetOnExit(QWidget* control, std::function<void()> handler) {
    // A control loses its focus also while it or its window is being destroyed; by then the
    // window the handler belongs to is no longer what it was (its type has fallen back to a base
    // class), and its handler must not run.
    const QMetaObject* controlType = control->metaObject();
    QWidget* window = control->window();
    const QMetaObject* windowType = window->metaObject();
    // True when object's type is a base class of the type it had when the hook was made.
    const auto fallenBack = [](const QObject* object, const QMetaObject* type) {
        const QMetaObject* now = object->metaObject();
        return now != type && type->inherits(now);
    };
    new TEventHook(control, [=, handler = std::move(handler)](QEvent* event) {
        if (event->type() != QEvent::FocusOut || fallenBack(control, controlType)) return false;
        if (window != control && control->window() == window && fallenBack(window, windowType)) return false;
        handler();
        return false;
    });
}

void SetOnClick(QWidget* control, std::function<void()> handler) {
    new TEventHook(control, [handler = std::move(handler)](QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            handler();
        return false;
    });
}

void RemoveEventHandlers(QWidget* window) {
    for (QObject* hook : window->findChildren<QObject*>(HookName)) delete hook;
}

}  // namespace quib
