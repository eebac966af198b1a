// platform/WindowPlacement.cpp
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace quib {

namespace {

// Room a title bar takes besides its caption: the window's icon, up to three buttons and the
// padding around them, as the common desktops draw them.
constexpr int TitleBarDecoration = 160;
// The frame a window manager puts around a window that has not been shown yet (its real frame is
// known only afterwards): a title bar and thin borders.
const QMargins UsualFrame(4, 30, 4, 4);

QPointer<QWidget> MainWindow;

bool HasTitleBar(const QWidget* window) {
    return window->windowType() != Qt::SplashScreen && !(window->windowFlags() & Qt::FramelessWindowHint);
}

bool IsPlaceable(const QWidget* widget) {
    if (!widget->isWindow() || widget->testAttribute(Qt::WA_DontShowOnScreen)) return false;
    switch (widget->windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Drawer:
        case Qt::Tool:
        case Qt::SplashScreen: break;
        default: return false;  // menus, tool tips, the desktop, windows of other programs
    }
    return !(widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

QMargins FrameMargins(const QWidget* window) {
    const QRect frame = window->frameGeometry(), client = window->geometry();
    if (frame != client)
        return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                frame.bottom() - client.bottom()};
    return HasTitleBar(window) ? UsualFrame : QMargins();
}

const QScreen* ScreenOf(const QWidget* window, const QWidget* anchor) {
    if (window->testAttribute(Qt::WA_Moved))
        if (const QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center())) return screen;
    if (anchor)
        if (const QScreen* screen = QGuiApplication::screenAt(anchor->frameGeometry().center())) return screen;
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// The window a window without a place of its own opens over: the one it belongs to, else the
// main window, when shown.
const QWidget* AnchorOf(const QWidget* window) {
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (parent && parent->isVisible()) return parent;
    if (MainWindow && MainWindow != window && MainWindow->isVisible()) return MainWindow;
    return nullptr;
}

int Fit(int wanted, int low, int high) { return std::max(low, std::min(wanted, high)); }

// The size a window's content takes; Natural adds the margins its controls keep from the top
// and left edges at the bottom and right too, as a window sized to its content has them.
QSize ContentSize(const QWidget* window, bool natural) {
    QSize need(0, 0);
    const auto* main = qobject_cast<const QMainWindow*>(window);
    const QWidget* central = main ? main->centralWidget() : nullptr;
    if (central && !central->layout() && !central->sizeHint().isValid()) {
        // Controls placed by hand in the central area, with the menu and status bars around it.
        const QRect controls = central->childrenRect();
        const QRect area = central->geometry();
        const QPoint margin = natural ? controls.topLeft() : QPoint();
        if (!controls.isNull())
            need = QSize(area.left() + controls.right() + 1 + margin.x() + (window->width() - area.right() - 1),
                         area.top() + controls.bottom() + 1 + margin.y() + (window->height() - area.bottom() - 1));
    } else if (window->layout()) {
        need = natural ? window->sizeHint() : window->minimumSizeHint();
    } else {
        const QRect controls = window->childrenRect();
        const QPoint margin = natural ? controls.topLeft() : QPoint();
        if (!controls.isNull()) need = QSize(controls.right() + 1 + margin.x(), controls.bottom() + 1 + margin.y());
    }
    return need.expandedTo(window->minimumSize());
}

class TWindowPlacementFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* object, QEvent* event) override {
        // Show comes before the window is put on the screen; ShowToParent after the window's own
        // show handler, which may have sized it again.
        if (event->type() != QEvent::Show && event->type() != QEvent::ShowToParent) return false;
        if (!object->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(object);
        if (IsPlaceable(widget)) PlaceWindowOnScreen(widget);
        return false;
    }
};

TWindowPlacementFilter* Filter = nullptr;

}  // namespace

bool WindowBoundsStored(const TWindowBounds& b) {
    if (b.Width <= 0 || b.Height <= 0) return false;
    return !((b.Left == 0 && b.Top == 0) || (b.Left == -1 && b.Top == -1));
}

QSize WindowContentMinimum(const QWidget* window) { return ContentSize(window, false); }

int WindowTitleWidth(const QWidget* window) {
    if (!HasTitleBar(window) || window->windowTitle().isEmpty()) return 0;
    // Title bars usually set their caption in a bold face of the desktop's font.
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + TitleBarDecoration;
}

void PlaceWindowOnScreen(QWidget* window) {
    if (!window || !IsPlaceable(window)) return;
    const QWidget* anchor = window->testAttribute(Qt::WA_Moved) ? nullptr : AnchorOf(window);
    const QScreen* screen = ScreenOf(window, anchor);
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = FrameMargins(window);
    const QSize room(std::max(1, available.width() - frame.left() - frame.right()),
                     std::max(1, available.height() - frame.top() - frame.bottom()));

    // Large enough for the content and the title, small enough for the screen. A window nobody
    // sized has the size of its content (Qt's guess for one made by hand in a main window's
    // central area takes no account of it).
    const bool natural = !window->testAttribute(Qt::WA_Resized);
    QSize need = window->size().expandedTo(ContentSize(window, natural));
    need.setWidth(std::max(need.width(), WindowTitleWidth(window)));
    need = need.boundedTo(room);
    // A minimum the screen cannot hold gives way; a fixed size too small for the content grows.
    window->setMinimumSize(window->minimumSize().boundedTo(room));
    window->setMaximumSize(window->maximumSize().expandedTo(need));
    if (need != window->size()) window->resize(need);

    const QSize outer(need.width() + frame.left() + frame.right(), need.height() + frame.top() + frame.bottom());
    QPoint at = window->frameGeometry().topLeft();
    // Centred as it is shown, and again after its own show handler, which may have sized it anew.
    const char* const centring = "quibCentredOver";
    const QVariant centredOver = window->property(centring);
    if (!window->testAttribute(Qt::WA_Moved) || centredOver.isValid()) {
        const QRect over = centredOver.isValid() ? centredOver.toRect() : anchor ? anchor->frameGeometry() : available;
        at = over.center() - QPoint(outer.width() / 2, outer.height() / 2);
        window->setProperty(centring, window->testAttribute(Qt::WA_Moved) ? QVariant() : QVariant(over));
    }
    at.setX(Fit(at.x(), available.left(), available.left() + available.width() - outer.width()));
    at.setY(Fit(at.y(), available.top(), available.top() + available.height() - outer.height()));
    if (at != window->frameGeometry().topLeft() || !window->testAttribute(Qt::WA_Moved)) window->move(at);
}

void InstallWindowPlacement(QWidget* mainWindow) {
    MainWindow = mainWindow;
    if (Filter || !qApp) return;
    Filter = new TWindowPlacementFilter(qApp);
    qApp->installEventFilter(Filter);
}

}  // namespace quib
