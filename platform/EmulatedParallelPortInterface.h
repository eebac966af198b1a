/* platform/EmulatedParallelPortInterface.h
 *
 * The parallel port of the emulated instrument. The emulator's USB library (libusb0.so) exports
 * these C functions beside the libusb-0.1 and codec ones; after loading the USB library, quib
 * hands its handle to RegisterEmulatedParallelPort (platform/EmulatedParallelPort.h), which looks
 * them up with dlsym. From then on the port layer (platform/ParallelPort.h) reaches the port at
 * the library's base address through them instead of the kernel's ppdev driver. A library
 * without them (the system's libusb, a bridge client) leaves the port layer as it is. Only a
 * program folder that holds the emulator's library enables the emulated port.
 *
 * All three are required. They may be called from any thread; nothing here may throw or longjmp
 * across the C boundary.
 */
#ifndef QUIB_PLATFORM_EMULATED_PARALLEL_PORT_INTERFACE_H
#define QUIB_PLATFORM_EMULATED_PARALLEL_PORT_INTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The I/O base address the emulated port answers at; -1 when nothing hangs on it. */
typedef int (*quib_lpt_base_fn)(void);
#define QUIB_LPT_BASE "quib_lpt_base"

/* A byte to register 0 (data) or 2 (control); other registers ignore it. */
typedef void (*quib_lpt_write_fn)(int reg, int value);
#define QUIB_LPT_WRITE "quib_lpt_write"

/* The byte of register 1 (status); data and control read back what was written. */
typedef int (*quib_lpt_read_fn)(int reg);
#define QUIB_LPT_READ "quib_lpt_read"

#ifdef __cplusplus
}
#endif

#endif
