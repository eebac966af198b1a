// lanbridge/server/BridgeWire.h
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace quib {

// The bridge's wire format, shared by lanserver and lantester: a TCP byte stream of text
// messages, each ending in one NUL byte. Texts are single-byte strings.

// Collects the bytes of one connection and hands out its complete messages in order.
class TMessageBuffer {
public:
    enum class TEmptyMessages { Skip, Deliver };
    // A message that grows beyond maxPending bytes without its NUL is discarded up to that NUL,
    // so a peer cannot make the buffer grow without end.
    static constexpr size_t DefaultMaxPending = 1 << 20;

    explicit TMessageBuffer(TEmptyMessages empty, size_t maxPending = DefaultMaxPending);

    void Append(std::string_view data);
    // The next complete message (without its NUL); false when none is complete.
    bool Next(std::string& message);

    size_t Pending() const { return Buffer.size() - ReadPos; }  // bytes of incomplete messages
    int Discarded() const { return DiscardedMessages; }         // overlong messages so far

private:
    TEmptyMessages Empty;
    size_t MaxPending;
    std::string Buffer;
    size_t ReadPos = 0;
    bool Discarding = false;  // inside an overlong message, waiting for its NUL
    int DiscardedMessages = 0;
};

// A message on the wire: the text and its terminating NUL.
std::string Frame(std::string_view message);

}  // namespace quib
