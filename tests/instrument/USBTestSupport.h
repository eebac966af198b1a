// tests/instrument/USBTestSupport.h
#pragma once
#include "core/ProgramFolder.h"
#include "instrument/LibUSBBinding.h"
#include "instrument/UUSB.h"
#include "state/InstrumentState.h"
#include "tests/instrument/fakes/FakeLibUSB.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace quib::test {

// Puts the library file at path into the program folder as libusb0.so, where the binding looks
// first.
inline void InstallLibUSB(const std::string& path) {
    const std::string target = ProgramFolder() + LibUSBFileName;
    std::remove(target.c_str());
    ASSERT_EQ(symlink(path.c_str(), target.c_str()), 0) << target;
}

// Binds a stand-in library for the life of a test and unloads it at the end.
class TBoundLibUSB {
public:
    explicit TBoundLibUSB(const std::string& path) {
        InstallLibUSB(path);
        const TUSBVersion* version = nullptr;
        Result = LoadLibUSB(version);
        Version = version;
    }
    ~TBoundLibUSB() {
        UnloadLibUSB();
        std::remove((ProgramFolder() + LibUSBFileName).c_str());
    }
    int32_t Result = -100;
    const TUSBVersion* Version = nullptr;
};

// The recording stand-in, bound, with one analyzer opened as the request layer's device.
class TFakeUSBDevice {
public:
    TFakeUSBDevice() : Bound(QUIB_TEST_LIBUSB_FAKE) {
        void* handle = dlopen((ProgramFolder() + LibUSBFileName).c_str(), RTLD_NOW | RTLD_NOLOAD);
        auto state = reinterpret_cast<fakeusb::TState* (*)()>(handle ? dlsym(handle, "FakeUSBState") : nullptr);
        if (handle) dlclose(handle);  // the binding keeps it loaded
        Fake = state ? state() : nullptr;
    }

    // Opens the first device of the bus as the selected analyzer.
    void Open() {
        const TLibUSBFunctions& lib = LibUSB();
        lib.usb_find_busses();
        lib.usb_find_devices();
        Instrument.USBHandle = lib.usb_open(lib.usb_get_busses()->devices);
        Instrument.USBDeviceOpen = Instrument.USBHandle != nullptr;
        Fake->Transfers.clear();
        Fake->Calls.clear();
    }

    fakeusb::TState& State() { return *Fake; }
    // Answers request `request` once with bytes (and a result other than the byte count).
    void Queue(int request, std::vector<uint8_t> bytes, int result = fakeusb::TReply::Auto) {
        Fake->Queued[request].push_back({std::move(bytes), result, false});
    }
    void QueueThrow(int request) { Fake->Queued[request].push_back({{}, fakeusb::TReply::Auto, true}); }

    TBoundLibUSB Bound;
    fakeusb::TState* Fake = nullptr;
};

}  // namespace quib::test
