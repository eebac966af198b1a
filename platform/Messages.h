// platform/Messages.h
#pragma once
#include <QEvent>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace quib {

// Posted window messages between threads and windows. A window that takes messages owns a
// TMessageWindow, which gives it a handle; any thread posts to that handle. Messages keep their
// classic numbers (WM_USER + n) and arrive in the order they were posted, on the window's
// thread, one by one through the window's handler.
//
// A heap block (a captured buffer, a text) travels inside the message as an owned block: it is
// freed when the message is done with, whatever happens: handled, ignored, posted to a window
// that no longer exists, or still queued when the window or the program ends. A receiver that
// wants to keep it moves it out of the message.

using HWND = uint32_t;  // 0 is no window

constexpr uint32_t WM_USER = 1024;

// Base of the blocks that travel with a message.
struct TMessageBlock {
    virtual ~TMessageBlock() = default;
};

// A block holding one value, for example std::vector<uint8_t> for a buffer.
template <class T>
struct TMessageData : TMessageBlock {
    explicit TMessageData(T value) : Value(std::move(value)) {}
    T Value;
};

template <class T>
std::unique_ptr<TMessageBlock> MakeMessageBlock(T value) {
    return std::make_unique<TMessageData<T>>(std::move(value));
}

struct TMessage {
    uint32_t Msg = 0;
    intptr_t WParam = 0;
    intptr_t LParam = 0;
    std::unique_ptr<TMessageBlock> Block;

    // The block's value when it holds a T, else nullptr.
    template <class T>
    T* BlockValue() const {
        auto* data = dynamic_cast<TMessageData<T>*>(Block.get());
        return data ? &data->Value : nullptr;
    }
};

// Posts a message to a window from any thread. False when no window has that handle (any
// more); the block is freed then.
bool PostMessage(HWND window, uint32_t msg, intptr_t wParam, intptr_t lParam,
                 std::unique_ptr<TMessageBlock> block = nullptr);

// The message side of a window: created on the window's thread as its child,
// new TMessageWindow(this, handler), its handler runs for each message. Destroying it (with its
// window) withdraws the handle at once, so later posts are refused and queued messages are
// freed unhandled.
class TMessageWindow : public QObject {
    Q_OBJECT
public:
    using THandler = std::function<void(TMessage& message)>;

    explicit TMessageWindow(QObject* window, THandler handler = {});
    ~TMessageWindow() override;

    HWND Handle() const { return WindowHandle; }
    void SetHandler(THandler handler) { Handler = std::move(handler); }

    // The event type that carries messages.
    static QEvent::Type EventType();

protected:
    void customEvent(QEvent* event) override;

private:
    HWND WindowHandle;
    THandler Handler;
};

// The handle of a window: that of its TMessageWindow, created (without handler) when it has
// none yet. GUI thread only.
HWND GetWindowHandle(QObject* window);

}  // namespace quib
