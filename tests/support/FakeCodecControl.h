// tests/support/FakeCodecControl.h
#pragma once
#include "platform/EmulatedCodec.h"

#include <dlfcn.h>

#include <cstdint>

namespace quib::test {

// The stand-in emulated codec library (tests/support/FakeCodec.cpp) loaded by path, with its
// switches and counters. Unregisters the codecs and unloads the library when it goes.
class TFakeCodec {
public:
    explicit TFakeCodec(const char* path) : Handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        if (!Handle) return;
        SetFn = reinterpret_cast<void (*)(const char*, int64_t)>(dlsym(Handle, "fake_codec_set"));
        OpenFn = reinterpret_cast<int (*)()>(dlsym(Handle, "fake_codec_open_streams"));
        MutedFn = reinterpret_cast<int (*)(int)>(dlsym(Handle, "fake_codec_muted"));
        MostOpenFn = reinterpret_cast<int (*)()>(dlsym(Handle, "fake_codec_most_open_streams"));
        Set("reset", 0);
    }
    ~TFakeCodec() {
        UnregisterEmulatedCodec();
        if (Handle) dlclose(Handle);
    }
    TFakeCodec(const TFakeCodec&) = delete;
    TFakeCodec& operator=(const TFakeCodec&) = delete;

    void* Handle;
    void Set(const char* key, int64_t value) { SetFn(key, value); }
    int OpenStreams() { return OpenFn(); }
    int Muted(int codec) { return MutedFn(codec); }
    int MostOpenStreams() { return MostOpenFn(); }

private:
    void (*SetFn)(const char*, int64_t) = nullptr;
    int (*OpenFn)() = nullptr;
    int (*MutedFn)(int) = nullptr;
    int (*MostOpenFn)() = nullptr;
};

}  // namespace quib::test
