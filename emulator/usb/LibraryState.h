// emulator/usb/LibraryState.h
#pragma once
#include "emulator/model/EmulatedAudio.h"
#include "emulator/model/EmulatedBus.h"
#include "emulator/model/EmulatedParallelPort.h"

#include <mutex>

namespace quib::usbemu {

// The emulated library's one bus and the lock every export takes, shared by the libusb exports
// and the test interface; and the analyzer's codecs, which follow the bus and lock themselves
// (their reads block and must not hold the library's lock).
std::mutex& LibraryLock();
TEmulatedBus& LibraryBus();
TEmulatedAudio& LibraryAudio();
// The parallel port, whose built-in analyzer's tone goes to the codecs.
TEmulatedParallelPort& LibraryPort();

}  // namespace quib::usbemu
