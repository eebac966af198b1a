// platform/EmulatedParallelPort.h
#pragma once
#include "platform/ParallelPort.h"

#include <cstdint>
#include <memory>

namespace quib {

// The emulated instrument's parallel port. Library is the dlopen handle of a loaded library that
// exports the interface of platform/EmulatedParallelPortInterface.h: the USB binding passes the
// USB library it has just loaded. True when the library has the whole interface: from now on
// EnableDirectPortAccess attaches the emulated port when asked for its base address. False, with
// nothing registered, for a library without it. Unregister (it detaches the emulated port)
// before the library is unloaded.
bool RegisterEmulatedParallelPort(void* library);
void UnregisterEmulatedParallelPort();

// The emulated port at BaseAddress, or null when none is registered or it answers elsewhere.
std::unique_ptr<TParallelPort> OpenEmulatedParallelPort(uint16_t baseAddress);

}  // namespace quib
