// tests/instrument/USBTestSupport.h
#pragma once
#include "core/ProgramFolder.h"
#include "instrument/LibUSBBinding.h"
#include "instrument/UUSB.h"
#include "state/InstrumentState.h"
#include "tests/instrument/fakes/FakeLibUSB.h"
#include "tests/support/InstrumentViews.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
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

inline fakeusb::TReply Answer(std::vector<uint8_t> bytes) {
    return fakeusb::TReply{std::move(bytes), fakeusb::TReply::Auto, false};
}

inline std::vector<uint8_t> DoubleBytes(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    std::vector<uint8_t> b;
    for (int i = 0; i < 8; ++i) b.push_back(uint8_t(bits >> (8 * i)));
    return b;
}

// Makes the fake's first device answer the initialisation like a healthy analyzer with
// firmware 5.22 (application area 0x0800 .. 0x7800, firmware marked working) and selects it.
inline void AnswerLikeAHealthyAnalyzer(fakeusb::TState& fake) {
    Instrument.USBVendorID = 0x20A0;
    Instrument.USBProductID = 0x4118;
    Instrument.USBProduct = "QX7MRL-QUIB 3";
    Instrument.USBDevNum = 2;
    auto& fixed = fake.Fixed;
    fixed[0] = Answer({0x00, 0x08, 0x00, 0x78, 0x40});
    std::vector<uint8_t> lastPage(64, 0xFF);
    lastPage[62] = 0xA5;
    lastPage[63] = 0x5A;
    fixed[238] = Answer(lastPage);
    fixed[63] = Answer({40});
    fixed[247] = Answer({0xF0, 0x07, 0x00});
    fixed[255] = Answer({22, 5});
    fixed[151] = Answer({0x78, 0x56, 0x34, 0x12});
    fixed[242] = Answer({0x00});
    fixed[134] = Answer({0x0A, 0x57, 0, 0});
    fixed[70] = Answer(DoubleBytes(12.5e6));
    fixed[79] = Answer({0x1F, 0x00, 0x64, 0x00});
    fixed[243] = Answer({31});
}

// Makes n emulated analyzers appear on the emulator's bus (it reads this at every device scan).
class TEmulatedAnalyzers {
public:
    explicit TEmulatedAnalyzers(int n) { Set(n); }
    ~TEmulatedAnalyzers() { unsetenv("QUIB_EMULATOR_DEVICES"); }
    void Set(int n) { setenv("QUIB_EMULATOR_DEVICES", std::to_string(n).c_str(), 1); }
};

constexpr int In = 0xC0, Out = 0x40;

// What a transfer looks like on the wire.
struct TWire {
    int Type, Request, Value, Index, Size;
    std::vector<uint8_t> Data = {};
};

inline void ExpectWire(const std::vector<fakeusb::TTransfer>& sent, const std::vector<TWire>& expected) {
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE("transfer " + std::to_string(i));
        EXPECT_EQ(sent[i].RequestType, expected[i].Type);
        EXPECT_EQ(sent[i].Request, expected[i].Request);
        EXPECT_EQ(sent[i].Value, expected[i].Value);
        EXPECT_EQ(sent[i].Index, expected[i].Index);
        EXPECT_EQ(sent[i].Size, expected[i].Size);
        EXPECT_EQ(sent[i].Timeout, 5000);
        EXPECT_EQ(sent[i].Data, expected[i].Data);
    }
}

}  // namespace quib::test
