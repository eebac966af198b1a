/* emulator/QuibEmulator.h
 *
 * What the emulated analyzer can tell a test, exported by the emulated USB library (libusb0.so)
 * beside the libusb functions. Find the functions with dlsym on the loaded library, or link the
 * library. Every function answers for the analyzer that received the last vendor request (the
 * one the host works with) and takes the library's lock, so it may be called from any thread.
 *
 * The audio. The library also exports the codec interface of platform/EmulatedCodecInterface.h:
 * codec 0 "USB Audio CODEC " (reference left, the receiver the switches select right) and, with
 * AuxCodec=1 in emulator.ini, codec 1 of the same name (reference left, transmission right). A
 * codec opens at the configured SampleRate only (8, 16 or 24 bits, one or two channels). With
 * AudioFifo= set the codecs are not offered; the main codec's audio goes into that FIFO instead,
 * for a sound server's pipe source.
 *
 * Timing, exactly. Frame k of a stream is sampled at S + k / rate, S being its start time
 * (quib_codec_start_time, CLOCK_MONOTONIC nanoseconds: the clock of quib's performance counter).
 * The device timer (187.5 kHz) and the codec run from one clock. When the start request 13
 * arrives at time t, sample 0 of the sweep, the first frame of its sync pulse, is frame
 *     O = max(D, ceil((t - S) * rate / 1e9)) + round(0.005 * rate)
 * of every open stream, D being the frames the stream has delivered so far: the device starts
 * 5 ms after the request, and never in frames already handed out. Timer tick T of the sweep is
 * frame O + round(T * rate / 187500); quibemu_point_start_tick(k) gives the tick of point k, so
 * point k's tone fills frames O + round(start(k) * rate / 187500) up to the next point's. The
 * pulse holds 8 frames at half of full scale on both channels, the rest of the sync slot is
 * silent; the end mark (the same pulse) starts at tick quibemu_point_start_tick(count), then the
 * codec is silent (noise only) until the next sweep. The host, which starts its capture and sends
 * request 13 after the first buffer, finds the pulse at O (at O + 1 when O is the last frame of
 * one of its buffers: its sync search never looks at that frame). A channel carries
 * Re{V e^(-j Psi(k))}, Psi a phase ramp at the IF that runs on through points and sweeps, so the
 * host's detector reads V; V of the reference is half of full scale times the generator levels
 * (TX/16383 * LO/16383) times the reference path, V of the measurement that times the S-parameter
 * of the device under test as the error box shows it. Other device changes (switches, levels,
 * stop, fixed frequencies) reach a stream at frame max(D, ceil((t - S) * rate / 1e9)) +
 * round(0.005 * rate) as well. Speed=fast hands out the frames of a sweep, from the request to
 * three point times and a tenth of a second after its end mark, as fast as they are read, and
 * keeps real time otherwise. DropSync=n loses the whole audio of the next n sweeps (pulse, tones
 * and end mark: a tone would otherwise pass the host's sync threshold); ForceOverload=1 drives the
 * measurement inputs to four times full scale.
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

/* In the CW state: the frequency in Hz of the RF (QUIBEMU_RF) or the LO (QUIBEMU_LO) generator
 * as the fixed tuning words set it; 0 in another state or for another which. */
double quibemu_cw_frequency(int which);

/* The output level code (0 .. 16383) of the RF (QUIBEMU_RF) or the LO (QUIBEMU_LO) generator
 * as request 88 set it last; -1 for another which or before any analyzer was addressed. */
int quibemu_level(int which);

/* 1 while the signal generator's modulation runs (from request 144 to request 145), 0 when it
 * does not; -1 before any analyzer was addressed. */
int quibemu_modulation_running(void);

/* The parallel-port analyzer: value is a byte its port's data register received, as
 * quib_lpt_write(0, value) takes it (platform/EmulatedParallelPortInterface.h). The DDS pair
 * decodes its serial loading; each update that changes the frequencies puts the tone |LO - RF|
 * into the main codec LPTDelay (emulator.ini) later, as a PCI sound card's driver delays the
 * audio of the parallel-port instruments. */
void quibemu_lpt_write(int value);

#ifdef __cplusplus
}
#endif

#endif /* QUIB_EMULATOR_H */
