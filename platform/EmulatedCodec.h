// platform/EmulatedCodec.h
#pragma once
#include "platform/EmulatedCodecInterface.h"

#include <memory>

namespace quib {

// The emulated instrument's codecs. Library is the dlopen handle of a loaded library that
// exports the interface of platform/EmulatedCodecInterface.h: the USB binding passes the USB
// library it has just loaded. True when the library has the whole interface, and its codecs
// are capture devices from now on; False, with nothing registered, for a library without it
// (the system's libusb, a bridge client). A second call replaces the first. Unregister before
// the library is unloaded, and only while none of its streams is open.
bool RegisterEmulatedCodec(void* library);
void UnregisterEmulatedCodec();

// The registered functions; null when none are registered. Holders keep the table alive
// across an unregistration, not the library.
struct TEmulatedCodecTable {
    quib_codec_count_fn Count = nullptr;
    quib_codec_name_fn Name = nullptr;
    quib_codec_open_fn Open = nullptr;
    quib_codec_read_fn Read = nullptr;
    quib_codec_start_time_fn StartTime = nullptr;
    quib_codec_close_fn Close = nullptr;
    quib_codec_gain_range_fn GainRange = nullptr;
    quib_codec_get_gain_fn GetGain = nullptr;
    quib_codec_set_gain_fn SetGain = nullptr;
    quib_codec_set_mute_fn SetMute = nullptr;
    quib_codec_format_fn Format = nullptr;  // optional
};
std::shared_ptr<const TEmulatedCodecTable> EmulatedCodecTable();

}  // namespace quib
