// emulator/usb/CodecExports.cpp: the analyzer's codecs through the audio interface of
// platform/EmulatedCodecInterface.h. The timing of the audio is described in
// emulator/model/CodecStream.h; which formats a codec takes in emulator/model/EmulatedAudio.h.
#include "platform/EmulatedCodecInterface.h"

#include "emulator/usb/LibraryState.h"

using quib::TCodecStream;
using quib::TEmulatedAudio;
using quib::usbemu::LibraryAudio;

namespace {

TCodecStream* StreamOf(quib_codec_stream* stream) { return reinterpret_cast<TCodecStream*>(stream); }

}  // namespace

#pragma GCC visibility push(default)

extern "C" {

int quib_codec_count(void) { return LibraryAudio().CodecCount(); }

const char* quib_codec_name(int codec) {
    // Both codecs carry the instrument's name, as two identical sound cards would.
    return codec >= 0 && codec < LibraryAudio().CodecCount() ? TEmulatedAudio::CodecName : nullptr;
}

quib_codec_stream* quib_codec_open(int codec, int rate, int bits, int channels) {
    return reinterpret_cast<quib_codec_stream*>(LibraryAudio().Open(codec, rate, bits, channels));
}

int quib_codec_read(quib_codec_stream* stream, void* buffer, int frames) {
    return LibraryAudio().Read(StreamOf(stream), buffer, frames);
}

int64_t quib_codec_start_time(quib_codec_stream* stream) { return LibraryAudio().StartTime(StreamOf(stream)); }

void quib_codec_close(quib_codec_stream* stream) {
    if (stream) LibraryAudio().Close(StreamOf(stream));
}

int quib_codec_gain_range(int codec, float* min_db, float* max_db, float* step_db) {
    float lo = 0, hi = 0, step = 0;
    if (!LibraryAudio().GainRange(codec, lo, hi, step)) return -1;
    if (min_db) *min_db = lo;
    if (max_db) *max_db = hi;
    if (step_db) *step_db = step;
    return 0;
}

int quib_codec_get_gain(int codec, float* db) {
    float value = 0;
    if (!LibraryAudio().GetGain(codec, value)) return -1;
    if (db) *db = value;
    return 0;
}

int quib_codec_set_gain(int codec, float db) { return LibraryAudio().SetGain(codec, db) ? 0 : -1; }

int quib_codec_set_mute(int codec, int mute) { return LibraryAudio().SetMute(codec, mute != 0) ? 0 : -1; }

int quib_codec_format(int codec, int* rate, int* channels, int* bits) {
    int r = 0, c = 0, b = 0;
    if (!LibraryAudio().Format(codec, r, c, b)) return -1;
    if (rate) *rate = r;
    if (channels) *channels = c;
    if (bits) *bits = b;
    return 0;
}

}  // extern "C"

#pragma GCC visibility pop
