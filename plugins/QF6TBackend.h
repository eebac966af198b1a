/* plugins/QF6TBackend.h
 *
 * The USB interface of the second analyzer family (QF6T), as quib reaches it: a shared library
 * "vnabridge.so" in the program folder that exports these fourteen C functions. quib sends the
 * interface's command packets through UsbVnaDeviceWrite and reads its answer buffers through
 * UsbVnaDeviceRead, byte for byte as below; how the library reaches the hardware is its own
 * business. The emulator builds one that answers from its device model.
 *
 * Packets (byte offsets from 0; tuning words most significant byte first, computed as
 * trunc(2^32 F / clock)):
 *   switch      5A 08 00 00 00 00 s        s: the switch lines (test box, alternative switch)
 *   control     5A 20 00 00 a 00 s         a: the attenuator step 0..7, 10 dB each
 *   DDS         55 C0 00 00 00 cL wL(4) cR wR(4)    both DDS at once; c = phase code * 8
 *               55 40 ...                  the same, from the phase-step diagnosis
 *   measurement 55 c t 01 d cL w(4) 00 w(4)
 *               c: 0x41 new point, 0x61 next phase step, 0x00 repeat, each + 0x18 while a sweep
 *               runs; t: settling ms (12 for a phase step, 0 for a repeat); d: 0x00 detector 1,
 *               0x80 detector 2, 0x40 both, plus the rate code in bits 4..0 (code bit 0 in
 *               bit 4); a repeat carries the bytes 5..14 of the packet before it
 *   end         55 61 0C 00 d 00 w(4) 00 w(4)   the sweep's end, no conversion
 *   detector scan 55 00 00 01 d 00 00 .. 00     d: 0x00 detector 1, 0x80 detector 2
 * Answer buffer (255 bytes): 0 the last command; 1 status: 0x80 error, 0x40 analyzer switched
 * off, 0x20 conversion data ready, 0x08 an asked detector did not answer; 2, 3 ports A and B;
 * 4 zero when no data follow; 5..8 detector 1's word, 9..12 detector 2's, most significant byte
 * first; a word W reads as the signed value (W and (2^30 - 1)) - 2^29.
 *
 * The instance is a 32-bit handle (0: no interface). Nothing may throw or longjmp across the C
 * boundary. quib calls them from its GUI thread and from its sweep thread, never at once.
 */
#ifndef QUIB_PLUGINS_QF6T_BACKEND_H
#define QUIB_PLUGINS_QF6T_BACKEND_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the interface: its instance, 0 when there is none. */
typedef int32_t (*UsbVnaInitialise_fn)(void);
typedef void (*UsbVnaRelease_fn)(int32_t instance);
/* Low byte: the interface's BCD device value (0: its firmware string could not be read); next
 * byte: the library's version. Never negative. */
typedef int32_t (*UsbVnaGetVersions_fn)(int32_t instance);
typedef int32_t (*UsbVnaInit_fn)(int32_t instance);
/* -1: the interface is not plugged in. */
typedef int32_t (*UsbVnaGetState_fn)(int32_t instance);
/* Bound with the others, never called. */
typedef int32_t (*UsbVnaUnused_fn)(void);
/* Fills the 255-byte answer buffer. */
typedef int32_t (*UsbVnaDeviceRead_fn)(int32_t instance, uint8_t* buffer);
/* Sends a packet of 7 or 15 bytes. */
typedef int32_t (*UsbVnaDeviceWrite_fn)(int32_t instance, const uint8_t* packet, int32_t length);

#ifdef __cplusplus
}
#endif

#endif
