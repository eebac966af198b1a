// emulator/usb/LibraryState.h
#pragma once
#include "emulator/model/EmulatedBus.h"

#include <mutex>

namespace quib::usbemu {

// The emulated library's one bus and the lock every export takes, shared by the libusb exports
// and the test interface.
std::mutex& LibraryLock();
TEmulatedBus& LibraryBus();

}  // namespace quib::usbemu
