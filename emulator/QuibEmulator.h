/* emulator/QuibEmulator.h
 *
 * What the emulated analyzer can tell a test, exported by the emulated USB library (libusb0.so)
 * beside the libusb functions. Find the functions with dlsym on the loaded library, or link the
 * library. Every function answers for the analyzer that received the last vendor request (the
 * one the host works with) and takes the library's lock, so it may be called from any thread.
 */
#ifndef QUIB_EMULATOR_H
#define QUIB_EMULATOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The frequencies of a point. */
enum {
    QUIBEMU_RF = 0, /* the stimulus (RF generator) */
    QUIBEMU_LO = 1, /* the local oscillator */
    QUIBEMU_IF = 2  /* the intermediate frequency of the audio, signed: LO - ratio * RF */
};

/* The run states of the device. */
enum {
    QUIBEMU_IDLE = 0,
    QUIBEMU_SWEEP = 1, /* from a sweep start until its last point has passed */
    QUIBEMU_CW = 2     /* both generators on fixed frequencies */
};

/* Points of the loaded sweep as the device decodes it, the host's extra end points included;
 * 0 when nothing is loaded or no analyzer was addressed yet. */
int quibemu_point_count(void);

/* Frequency in Hz of point 0 .. count - 1 (which: QUIBEMU_RF, QUIBEMU_LO or QUIBEMU_IF);
 * 0 outside the sweep or for another which. */
double quibemu_point_frequency(int point, int which);

/* Device-timer ticks (187.5 kHz) from the start of the sweep (its sync slot) to the start of
 * the point; point = count gives the end of the sweep; -1 outside 0 .. count. */
int64_t quibemu_point_start_tick(int point);

/* QUIBEMU_IDLE, QUIBEMU_SWEEP or QUIBEMU_CW at this moment; -1 before any analyzer was
 * addressed. */
int quibemu_run_state(void);

/* Vendor transfers with this request number (0 .. 255) the analyzer received, failed ones
 * included; -1 for another number or before any analyzer was addressed. */
int quibemu_request_count(int request);

#ifdef __cplusplus
}
#endif

#endif /* QUIB_EMULATOR_H */
