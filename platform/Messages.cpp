// platform/Messages.cpp
#include "platform/Messages.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <mutex>
#include <unordered_map>

namespace quib {

namespace {

class TMessageEvent : public QEvent {
public:
    explicit TMessageEvent(TMessage message)
        : QEvent(TMessageWindow::EventType()), Message(std::move(message)) {}
    TMessage Message;
};

// The handles alive. Posting looks up and queues under the lock, and a window withdraws its
// handle under the same lock, so no thread ever queues to a window that is being destroyed.
std::mutex RegistryLock;
std::unordered_map<HWND, TMessageWindow*> Registry;
HWND NextHandle = 0x10000;  // never 0, never reused

}  // namespace

QEvent::Type TMessageWindow::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

TMessageWindow::TMessageWindow(QObject* window, THandler handler) : QObject(window), Handler(std::move(handler)) {
    std::lock_guard guard(RegistryLock);
    WindowHandle = NextHandle++;
    Registry[WindowHandle] = this;
}

TMessageWindow::~TMessageWindow() {
    {
        std::lock_guard guard(RegistryLock);
        Registry.erase(WindowHandle);
    }
    // Messages still queued are freed here rather than by the base class, while this object is
    // whole.
    QCoreApplication::removePostedEvents(this, EventType());
}

void TMessageWindow::customEvent(QEvent* event) {
    if (event->type() != EventType()) return;
    auto* message = static_cast<TMessageEvent*>(event);
    if (!Handler) return;
    try {
        Handler(message->Message);
    } catch (const std::exception& e) {
        // An exception must not unwind through Qt's event dispatch.
        std::fprintf(stderr, "quib: message %u not handled: %s\n", static_cast<unsigned>(message->Message.Msg),
                     e.what());
    }
}

bool PostMessage(HWND window, uint32_t msg, intptr_t wParam, intptr_t lParam, std::unique_ptr<TMessageBlock> block) {
    TMessage message;
    message.Msg = msg;
    message.WParam = wParam;
    message.LParam = lParam;
    message.Block = std::move(block);
    auto event = std::make_unique<TMessageEvent>(std::move(message));
    std::lock_guard guard(RegistryLock);
    const auto it = Registry.find(window);
    if (it == Registry.end()) return false;  // the event and its block are freed on return
    QCoreApplication::postEvent(it->second, event.release());
    return true;
}

HWND GetWindowHandle(QObject* window) {
    if (!window) return 0;
    if (auto* messages = window->findChild<TMessageWindow*>(QString(), Qt::FindDirectChildrenOnly))
        return messages->Handle();
    return (new TMessageWindow(window))->Handle();
}

}  // namespace quib

#include "moc_Messages.cpp"
