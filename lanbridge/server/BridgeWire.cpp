// lanbridge/server/BridgeWire.cpp
#include "lanbridge/server/BridgeWire.h"


namespace quib {

TMessageBuffer::TMessageBuffer(TEmptyMessages empty, size_t maxPending) : Empty(empty), MaxPending(maxPending) {}

void TMessageBuffer::Append(std::string_view data) {
    Buffer.erase(0, ReadPos);
    ReadPos = 0;
    if (Discarding) {
        size_t end = data.find('\0');
        if (end == std::string_view::npos) return;
        data.remove_prefix(end + 1);
        Discarding = false;
    }
    Buffer.append(data);
}

bool TMessageBuffer::Next(std::string& message) {
    for (;;) {
        size_t end = Buffer.find('\0', ReadPos);
        if (end == std::string::npos) {
            if (Pending() > MaxPending) {
                Buffer.clear();
                ReadPos = 0;
                Discarding = true;
                ++DiscardedMessages;
            }
            return false;
        }
        message.assign(Buffer, ReadPos, end - ReadPos);
        ReadPos = end + 1;
        if (message.empty() && Empty == TEmptyMessages::Skip) continue;
        return true;
    }
}

std::string Frame(std::string_view message) {
    std::string framed(message);
    framed.push_back('\0');
    return framed;
}

}  // namespace quib
