// platform/PulseConnection.h
#pragma once
#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

#include <cstdint>

namespace quib {

// One synchronous connection to the sound server: a private main loop that the owning thread
// drives itself, so callers block on a result without a second thread. Every wait has a
// deadline, so a server that accepts the connection and then hangs cannot hang the caller.
// The server is the one libpulse finds on its own ($PULSE_SERVER, then the user's session);
// it is never spawned.
class TPulseConnection {
public:
    TPulseConnection();
    ~TPulseConnection();
    TPulseConnection(const TPulseConnection&) = delete;
    TPulseConnection& operator=(const TPulseConnection&) = delete;

    // Connects; False when no server answers within the time-out.
    bool Connect(int timeoutMs = DefaultTimeoutMs);
    bool Ready() const;

    // One pass of the main loop: waits for an event until the CLOCK_MONOTONIC deadline
    // (nanoseconds; -1 waits without limit, until an event or Wakeup). False when the loop
    // failed.
    bool Iterate(int64_t deadlineNs);
    // Waits until the operation is done (then releases it); False on a time-out or a lost
    // connection. A null operation (the request could not be sent) is False.
    bool Wait(pa_operation* operation, int timeoutMs = DefaultTimeoutMs);
    // Any thread: makes a waiting Iterate return.
    void Wakeup();

    pa_context* Context() const { return ContextPtr; }
    pa_mainloop_api* Api() const;

    static constexpr int DefaultTimeoutMs = 3000;

private:
    pa_mainloop* Loop = nullptr;
    pa_context* ContextPtr = nullptr;
};

}  // namespace quib
