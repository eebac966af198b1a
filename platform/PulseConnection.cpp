// platform/PulseConnection.cpp
#include "platform/PulseConnection.h"

#include "platform/AudioCapture.h"

namespace quib {

TPulseConnection::TPulseConnection() {
    Loop = pa_mainloop_new();
    if (Loop) ContextPtr = pa_context_new(pa_mainloop_get_api(Loop), "quib");
}

TPulseConnection::~TPulseConnection() {
    if (ContextPtr) {
        pa_context_disconnect(ContextPtr);
        pa_context_unref(ContextPtr);
    }
    if (Loop) pa_mainloop_free(Loop);
}

pa_mainloop_api* TPulseConnection::Api() const { return Loop ? pa_mainloop_get_api(Loop) : nullptr; }

bool TPulseConnection::Ready() const { return ContextPtr && pa_context_get_state(ContextPtr) == PA_CONTEXT_READY; }

bool TPulseConnection::Connect(int timeoutMs) {
    if (!ContextPtr) return false;
    if (pa_context_connect(ContextPtr, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    const int64_t deadline = MonotonicNanoseconds() + int64_t(timeoutMs) * 1000000;
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(ContextPtr);
        if (state == PA_CONTEXT_READY) return true;
        if (!PA_CONTEXT_IS_GOOD(state)) return false;
        if (MonotonicNanoseconds() >= deadline || !Iterate(deadline)) return false;
    }
}

bool TPulseConnection::Iterate(int64_t deadlineNs) {
    int timeoutUs = -1;
    if (deadlineNs >= 0) {
        const int64_t left = (deadlineNs - MonotonicNanoseconds()) / 1000;
        timeoutUs = left <= 0 ? 0 : left > 1000000000 ? 1000000000 : static_cast<int>(left);
    }
    if (pa_mainloop_prepare(Loop, timeoutUs) < 0) return false;
    if (pa_mainloop_poll(Loop) < 0) return false;
    return pa_mainloop_dispatch(Loop) >= 0;
}

bool TPulseConnection::Wait(pa_operation* operation, int timeoutMs) {
    if (!operation) return false;
    const int64_t deadline = MonotonicNanoseconds() + int64_t(timeoutMs) * 1000000;
    bool done = false;
    for (;;) {
        if (pa_operation_get_state(operation) != PA_OPERATION_RUNNING) {
            done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
            break;
        }
        if (!Ready() || MonotonicNanoseconds() >= deadline || !Iterate(deadline)) break;
    }
    if (!done) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return done;
}

void TPulseConnection::Wakeup() {
    if (Loop) pa_mainloop_wakeup(Loop);
}

}  // namespace quib
