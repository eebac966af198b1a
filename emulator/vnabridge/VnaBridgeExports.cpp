// emulator/vnabridge/VnaBridgeExports.cpp: the second family's USB interface of the emulated
// instrument, as the packet backend quib loads from its program folder (plugins/QF6TBackend.h):
// its board is emulator/model/QF6TPacketDevice.h, its settings emulator.ini's.
#include "plugins/QF6TBackend.h"

#include "emulator/model/QF6TPacketDevice.h"

namespace {

quib::TQF6TPacketDevice& Device() {
    static quib::TQF6TPacketDevice device;
    return device;
}

}  // namespace

#pragma GCC visibility push(default)

extern "C" {

int32_t UsbVnaInitialise(void) { return Device().Initialise(); }
void UsbVnaRelease(int32_t instance) { Device().Release(instance); }
int32_t UsbVnaGetVersions(int32_t instance) { return Device().GetVersions(instance); }
int32_t UsbVnaInit(int32_t instance) { return Device().Init(instance); }
int32_t UsbVnaGetState(int32_t instance) { return Device().GetState(instance); }
int32_t UsbVnaDeviceRead(int32_t instance, uint8_t* buffer) { return Device().DeviceRead(instance, buffer); }
int32_t UsbVnaDeviceWrite(int32_t instance, const uint8_t* packet, int32_t length) {
    return Device().DeviceWrite(instance, packet, length);
}

// The rest of the interface's functions: bound by the host, never called.
int32_t UsbVnaStart(void) { return -1; }
int32_t UsbVnaStop(void) { return -1; }
int32_t UsbVnaGetInstance(void) { return -1; }
int32_t UsbVnaSetInstance(void) { return -1; }
int32_t UsbVnaGetBytesReturned(void) { return -1; }
int32_t UsbVnaSimpleRead(void) { return -1; }
int32_t UsbVnaSimpleWrite(void) { return -1; }

}  // extern "C"

#pragma GCC visibility pop
