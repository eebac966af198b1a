/* platform/EmulatedCodecInterface.h
 *
 * The audio interface of the emulated instrument. The emulator's USB library (libusb0.so)
 * exports these C functions beside the libusb-0.1 ones; after loading the USB library, quib
 * hands its handle to RegisterEmulatedCodec (platform/AudioDevices.h), which looks them up with
 * dlsym and lists the library's codecs among the capture devices. A library without them (the
 * system's libusb, a bridge client) simply adds no device.
 *
 * All functions are required; a library that lacks any of them adds no device. They may be
 * called from any thread, one stream from one thread at a time. Nothing here may throw or
 * longjmp across the C boundary.
 *
 * Codecs are numbered from 0. Codec 0 is the main codec; its name is the capture device name
 * the instrument has on the host ("USB Audio CODEC ", with the trailing blank that makes the
 * default sound-device setting match). An optional second codec carries the auxiliary channel;
 * it has the same name, as a second identical sound card would, and the host's device list
 * numbers it ("USB Audio CODEC  (2)", the default auxiliary device setting).
 */
#ifndef QUIB_PLATFORM_EMULATED_CODEC_INTERFACE_H
#define QUIB_PLATFORM_EMULATED_CODEC_INTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An open capture stream of one codec. */
typedef struct quib_codec_stream quib_codec_stream;

/* Number of codecs the emulated instrument has (0 while it is unplugged). */
typedef int (*quib_codec_count_fn)(void);
#define QUIB_CODEC_COUNT "quib_codec_count"

/* Name of codec `codec`, valid until the library is unloaded; NULL for no such codec. */
typedef const char* (*quib_codec_name_fn)(int codec);
#define QUIB_CODEC_NAME "quib_codec_name"

/* Opens a capture stream of interleaved frames: `channels` (1 or 2) samples per frame, each
 * `bits` wide (8: unsigned, offset 128; 16: signed little-endian; 24: signed little-endian in
 * 3 bytes), at `rate` frames per second. NULL when the codec does not exist, is unplugged or
 * does not support the format. */
typedef quib_codec_stream* (*quib_codec_open_fn)(int codec, int rate, int bits, int channels);
#define QUIB_CODEC_OPEN "quib_codec_open"

/* Reads up to `frames` frames into `buffer` (frames * channels * bits / 8 bytes). Blocks until
 * `frames` frames are due (paced in real time) or returns at once (fast mode), as the
 * emulator's configuration says; may return fewer frames, also 0, after a short wait (at most
 * some tens of milliseconds), and the host calls again. A negative result is an error: the
 * codec has vanished (unplugged) or the stream is unusable; later reads fail too. */
typedef int (*quib_codec_read_fn)(quib_codec_stream* stream, void* buffer, int frames);
#define QUIB_CODEC_READ "quib_codec_read"

/* CLOCK_MONOTONIC time, in nanoseconds, at which frame 0 of the stream was sampled. */
typedef int64_t (*quib_codec_start_time_fn)(quib_codec_stream* stream);
#define QUIB_CODEC_START_TIME "quib_codec_start_time"

/* Closes the stream; NULL is ignored. */
typedef void (*quib_codec_close_fn)(quib_codec_stream* stream);
#define QUIB_CODEC_CLOSE "quib_codec_close"

/* The recording gain of codec `codec`, in dB: its range and step, the current value, a new
 * value (clamped to the range), and the mute switch (non-zero mutes). Results: 0 done,
 * negative when the codec does not exist or is unplugged. */
typedef int (*quib_codec_gain_range_fn)(int codec, float* min_db, float* max_db, float* step_db);
#define QUIB_CODEC_GAIN_RANGE "quib_codec_gain_range"
typedef int (*quib_codec_get_gain_fn)(int codec, float* db);
#define QUIB_CODEC_GET_GAIN "quib_codec_get_gain"
typedef int (*quib_codec_set_gain_fn)(int codec, float db);
#define QUIB_CODEC_SET_GAIN "quib_codec_set_gain"
typedef int (*quib_codec_set_mute_fn)(int codec, int mute);
#define QUIB_CODEC_SET_MUTE "quib_codec_set_mute"

/* Optional: the recording format codec `codec` is kept in (frames per second, channels, bits);
 * 0 when it tells one, negative when it records whatever it is asked for. */
typedef int (*quib_codec_format_fn)(int codec, int* rate, int* channels, int* bits);
#define QUIB_CODEC_FORMAT "quib_codec_format"

#ifdef __cplusplus
}
#endif

#endif
