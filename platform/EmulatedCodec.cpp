// platform/EmulatedCodec.cpp
#include "platform/EmulatedCodec.h"

#include <dlfcn.h>

#include <mutex>

namespace quib {

namespace {

// Capture threads list and open devices while the GUI thread may (un)register.
std::mutex RegistryLock;
std::shared_ptr<const TEmulatedCodecTable> Registered;

template <class T>
bool Bind(void* library, const char* name, T& function) {
    function = reinterpret_cast<T>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace

bool RegisterEmulatedCodec(void* library) {
    auto table = std::make_shared<TEmulatedCodecTable>();
    const bool complete = library && Bind(library, QUIB_CODEC_COUNT, table->Count) &&
                          Bind(library, QUIB_CODEC_NAME, table->Name) && Bind(library, QUIB_CODEC_OPEN, table->Open) &&
                          Bind(library, QUIB_CODEC_READ, table->Read) &&
                          Bind(library, QUIB_CODEC_START_TIME, table->StartTime) &&
                          Bind(library, QUIB_CODEC_CLOSE, table->Close) &&
                          Bind(library, QUIB_CODEC_GAIN_RANGE, table->GainRange) &&
                          Bind(library, QUIB_CODEC_GET_GAIN, table->GetGain) &&
                          Bind(library, QUIB_CODEC_SET_GAIN, table->SetGain) &&
                          Bind(library, QUIB_CODEC_SET_MUTE, table->SetMute);
    if (complete) Bind(library, QUIB_CODEC_FORMAT, table->Format);
    std::lock_guard guard(RegistryLock);
    Registered = complete ? std::move(table) : nullptr;
    return complete;
}

void UnregisterEmulatedCodec() {
    std::lock_guard guard(RegistryLock);
    Registered = nullptr;
}

std::shared_ptr<const TEmulatedCodecTable> EmulatedCodecTable() {
    std::lock_guard guard(RegistryLock);
    return Registered;
}

}  // namespace quib
