// emulator/usb/LptExports.cpp: the emulated parallel port through the interface of
// platform/EmulatedParallelPortInterface.h (emulator/model/EmulatedParallelPort.h has what hangs
// on it).
#include "platform/EmulatedParallelPortInterface.h"

#include "emulator/usb/LibraryState.h"

using quib::usbemu::LibraryPort;

#pragma GCC visibility push(default)

extern "C" {

int quib_lpt_base(void) { return LibraryPort().Base(); }

void quib_lpt_write(int reg, int value) { LibraryPort().Write(reg, uint8_t(value)); }

int quib_lpt_read(int reg) { return LibraryPort().Read(reg); }

}  // extern "C"

#pragma GCC visibility pop
