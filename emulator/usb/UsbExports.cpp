// emulator/usb/UsbExports.cpp
//
// The emulated instrument as a libusb-0.1 library: the exports of the system's usb.h over the
// device model. A program linked with -lusb gets it through LD_LIBRARY_PATH (the library's
// soname is the system library's), quib loads it by path as libusb0.so.
//
// emulator.ini in the program folder tells how many analyzers hang on the bus and which faults
// they show; it is read at every bus scan and device opening and at every sweep start. The
// environment variable QUIB_EMULATOR_DEVICES, when set, overrides the number of analyzers
// (0 unplugs them all), so a test can plug and unplug without writing the file. Every export
// takes one lock: callers from several threads stay safe.
#include "emulator/usb/LibraryState.h"

#include "core/NumberFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#pragma GCC visibility push(default)
#include <usb.h>
#pragma GCC visibility pop

using quib::TEmulatedBus;
using quib::TEmulatedDevice;
using quib::TUsbSetup;

// The handle is opaque to the library's users.
struct usb_dev_handle {
    struct usb_device* Device;
    int ClaimedInterface = -1;
};

namespace {

constexpr int ErrBusy = -16;   // EBUSY: interface claimed through another handle
constexpr int ErrFault = -14;  // EFAULT: no data buffer

// Texts of the errors this library reports; fixed, so no locale reaches them.
const char* ErrorText(int code) {
    switch (code) {
        case quib::UsbErrNoEntry: return "No such file or directory";
        case quib::UsbErrIO: return "Input/output error";
        case quib::UsbErrBadHandle: return "Bad file descriptor";
        case ErrFault: return "Bad address";
        case ErrBusy: return "Device or resource busy";
        case quib::UsbErrNoDevice: return "No such device";
        case quib::UsbErrInvalid: return "Invalid argument";
        case quib::UsbErrTooBig: return "File too large";
        case quib::UsbErrStall: return "Broken pipe";
        case quib::UsbErrNoData: return "No data available";
        default: return "Unknown error";
    }
}

// The usb.h view of one device slot of the bus. Its address stays fixed for the whole run, as
// callers keep pointers to it.
struct TDeviceRecord {
    struct usb_device Device {};
    usb_config_descriptor ConfigDescriptor{};
    std::vector<usb_interface> Interfaces;
    std::vector<usb_interface_descriptor> AltSettings;
    std::vector<std::vector<usb_endpoint_descriptor>> Endpoints;
    bool Listed = false;                 // linked into the bus's device list
    usb_dev_handle* ClaimedBy = nullptr;  // the handle that claimed interface 0
};

struct TLibraryState {
    // Handles a program did not close go with the library, as the devices they name do.
    ~TLibraryState() {
        for (usb_dev_handle* handle : Handles) delete handle;
    }
    std::mutex Lock;
    quib::TEmulatedAudio Audio;
    TEmulatedBus Bus;
    quib::TEmulatedParallelPort Port;
    struct usb_bus BusRecord {};
    std::vector<std::unique_ptr<TDeviceRecord>> Records;  // parallel to Bus.Slots()
    std::set<usb_dev_handle*> Handles;
    bool BusFound = false;
    char ErrorBuffer[256] = "No error";
};

quib::TEmulatorConfig LibraryConfig();

// The library's bus, devices and codecs, made at the first call and gone with the library: a
// program that unloads the library and loads it again finds analyzers freshly plugged in, as after
// a restart. Kept until the library's own destructor, so that a program may still call it from
// its exit handlers, which run before that.
TLibraryState* LoadedState = nullptr;

TLibraryState& State() {
    static TLibraryState* state = [] {
        auto* s = LoadedState = new TLibraryState;
        s->Bus.ConfigSource = LibraryConfig;
        s->Audio.ConfigSource = LibraryConfig;
        s->Bus.ConfigApplied = [s](const quib::TEmulatorConfig& config) { s->Audio.ConfigApplied(config); };
        s->Bus.VendorRequestDone = [s](quib::TEmulatedInstrument& device) { s->Audio.DeviceChanged(device); };
        s->Port.ToneChanged = [s](const quib::TEmulatorConfig& config, std::shared_ptr<const quib::TDeviceUnderTest> dut,
                                  double lo, double rf, bool transmission, bool reverse, int64_t at) {
            s->Audio.ParallelToneChanged(config, std::move(dut), lo, rf, transmission, reverse, at);
        };
        return s;
    }();
    return *state;
}

__attribute__((destructor)) void FreeState() {
    delete LoadedState;
    LoadedState = nullptr;
    usb_busses = nullptr;
}

void SetError(TLibraryState& s, const std::string& text) {
    std::snprintf(s.ErrorBuffer, sizeof s.ErrorBuffer, "%s", text.c_str());
}

void BuildRecord(TLibraryState& s, TDeviceRecord& r, TEmulatedBus::TSlot& slot) {
    const TEmulatedDevice& device = *slot.Device;
    std::vector<uint8_t> d = device.DeviceDescriptor();
    std::memcpy(&r.Device.descriptor, d.data(), sizeof r.Device.descriptor);
    std::snprintf(r.Device.filename, sizeof r.Device.filename, "%s", quib::Format("%.3d", {int(slot.DevNum)}).c_str());
    r.Device.bus = &s.BusRecord;
    r.Device.dev = slot.Device.get();
    r.Device.devnum = slot.DevNum;

    const quib::TEmulatedConfig& c = device.Config();
    size_t n = c.Interfaces.size();
    r.Interfaces.resize(n);
    r.AltSettings.resize(n);
    r.Endpoints.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const quib::TEmulatedInterface& fi = c.Interfaces[i];
        for (const quib::TEmulatedEndpoint& fe : fi.Endpoints) {
            usb_endpoint_descriptor e{};
            e.bLength = USB_DT_ENDPOINT_SIZE;
            e.bDescriptorType = USB_DT_ENDPOINT;
            e.bEndpointAddress = fe.Address;
            e.bmAttributes = fe.Attributes;
            e.wMaxPacketSize = fe.MaxPacketSize;
            e.bInterval = fe.Interval;
            r.Endpoints[i].push_back(e);
        }
        usb_interface_descriptor& a = r.AltSettings[i];
        a.bLength = USB_DT_INTERFACE_SIZE;
        a.bDescriptorType = USB_DT_INTERFACE;
        a.bInterfaceNumber = fi.Number;
        a.bNumEndpoints = uint8_t(fi.Endpoints.size());
        a.bInterfaceClass = fi.Class;
        a.bInterfaceSubClass = fi.SubClass;
        a.bInterfaceProtocol = fi.Protocol;
        a.endpoint = r.Endpoints[i].empty() ? nullptr : r.Endpoints[i].data();
        r.Interfaces[i].altsetting = &a;
        r.Interfaces[i].num_altsetting = 1;
    }
    std::vector<uint8_t> cd = device.ConfigDescriptor();
    usb_config_descriptor& cfg = r.ConfigDescriptor;
    cfg.bLength = USB_DT_CONFIG_SIZE;
    cfg.bDescriptorType = USB_DT_CONFIG;
    cfg.wTotalLength = uint16_t(cd.size());
    cfg.bNumInterfaces = uint8_t(n);
    cfg.bConfigurationValue = c.Value;
    cfg.bmAttributes = c.Attributes;
    cfg.MaxPower = c.MaxPower;
    cfg.interface = r.Interfaces.empty() ? nullptr : r.Interfaces.data();
    r.Device.config = &cfg;
}

// Finds the record and bus slot of a handle, or a negative error.
int Resolve(TLibraryState& s, usb_dev_handle* handle, TDeviceRecord** record, size_t* slot = nullptr) {
    if (!handle || !s.Handles.count(handle)) return quib::UsbErrBadHandle;
    for (size_t i = 0; i < s.Records.size(); ++i) {
        if (&s.Records[i]->Device != handle->Device) continue;
        if (!s.Bus.Slots()[i].Attached) return quib::UsbErrNoDevice;
        *record = s.Records[i].get();
        if (slot) *slot = i;
        return 0;
    }
    return quib::UsbErrBadHandle;
}

int ControlLocked(TLibraryState& s, usb_dev_handle* handle, int requestType, int request, int value, int index,
                  char* bytes, int size) {
    TDeviceRecord* record = nullptr;
    size_t slot = 0;
    int result = Resolve(s, handle, &record, &slot);
    if (result == 0 && (size < 0 || size > 0xFFFF)) result = quib::UsbErrInvalid;
    if (result == 0 && size > 0 && !bytes) result = ErrFault;
    if (result == 0) {
        // The setup packet holds bytes and words: larger numbers keep their low bits.
        TUsbSetup setup{uint8_t(requestType), uint8_t(request), uint16_t(value), uint16_t(index), uint16_t(size)};
        std::vector<uint8_t> stage(size_t(size) + 1);
        if (!setup.IsIn() && size > 0) std::memcpy(stage.data(), bytes, size_t(size));
        result = s.Bus.Transfer(slot, setup, stage.data());
        if (setup.IsIn() && result > 0) std::memcpy(bytes, stage.data(), size_t(std::min(result, size)));
    }
    if (result < 0) SetError(s, std::string("error sending control message: ") + ErrorText(result));
    return result;
}

int GetStringLocked(TLibraryState& s, usb_dev_handle* handle, int index, int langId, char* buf, size_t size) {
    return ControlLocked(s, handle, USB_ENDPOINT_IN, USB_REQ_GET_DESCRIPTOR, (USB_DT_STRING << 8) + index,
                         langId, buf, int(std::min<size_t>(size, 0xFFFF)));
}

// The configuration file, with the environment's number of analyzers in force when it is set
// (a value that does not read counts as one analyzer).
quib::TEmulatorConfig LibraryConfig() {
    quib::TEmulatorConfig config = quib::ReadEmulatorConfig(quib::EmulatorConfigFileName());
    const char* text = std::getenv("QUIB_EMULATOR_DEVICES");
    if (text && *text) {
        int32_t n = 1;
        if (!quib::TryStrToInt(text, n)) n = 1;
        config.Devices = std::clamp<int>(n, 0, TEmulatedBus::MaxAnalyzers);
    }
    return config;
}

}  // namespace

namespace quib::usbemu {

std::mutex& LibraryLock() { return State().Lock; }
TEmulatedBus& LibraryBus() { return State().Bus; }
TEmulatedAudio& LibraryAudio() { return State().Audio; }
TEmulatedParallelPort& LibraryPort() { return State().Port; }

}  // namespace quib::usbemu

#pragma GCC visibility push(default)

// usb.h declares the list head with C++ linkage; a variable at global scope has the same
// symbol name either way.
struct usb_bus* usb_busses = nullptr;

extern "C" {

// Version record of the library and of the kernel driver (four numbers each), asked for by
// programs written for the Windows flavour of the library.
struct TUsbVersion {
    int Library[4];
    int Driver[4];
};
const TUsbVersion* usb_get_version(void);

void usb_init(void) { State(); }

void usb_set_debug(int) {}

int usb_find_busses(void) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    if (s.BusFound) return 0;
    s.BusFound = true;
    std::snprintf(s.BusRecord.dirname, sizeof s.BusRecord.dirname, "001");
    s.BusRecord.location = 1;
    usb_busses = &s.BusRecord;
    return 1;
}

int usb_find_devices(void) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    if (!s.BusFound) return 0;
    s.Bus.Reload();
    auto& slots = s.Bus.Slots();
    while (s.Records.size() < slots.size()) {
        s.Records.push_back(std::make_unique<TDeviceRecord>());
        BuildRecord(s, *s.Records.back(), slots[s.Records.size() - 1]);
    }
    int changes = 0;
    struct usb_device* previous = nullptr;
    s.BusRecord.devices = nullptr;
    for (size_t i = 0; i < slots.size(); ++i) {
        TDeviceRecord& r = *s.Records[i];
        if (r.Listed != slots[i].Attached) ++changes;
        r.Listed = slots[i].Attached;
        r.Device.next = r.Device.prev = nullptr;
        if (!r.Listed) continue;
        if (previous) {
            previous->next = &r.Device;
            r.Device.prev = previous;
        } else {
            s.BusRecord.devices = &r.Device;
        }
        previous = &r.Device;
    }
    s.BusRecord.root_dev = &s.Records[0]->Device;
    return changes;
}

struct usb_bus* usb_get_busses(void) { return usb_busses; }

usb_dev_handle* usb_open(struct usb_device* dev) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    s.Bus.Reload();
    for (size_t i = 0; i < s.Records.size(); ++i) {
        if (&s.Records[i]->Device != dev) continue;
        if (!s.Bus.Slots()[i].Attached) break;
        auto* handle = new usb_dev_handle{dev};
        s.Handles.insert(handle);
        return handle;
    }
    SetError(s, std::string("failed to open device: ") + ErrorText(quib::UsbErrNoDevice));
    return nullptr;
}

int usb_close(usb_dev_handle* dev) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    if (!dev || !s.Handles.erase(dev)) {
        SetError(s, std::string("tried to close device: ") + ErrorText(quib::UsbErrBadHandle));
        return quib::UsbErrBadHandle;
    }
    for (auto& r : s.Records)
        if (r->ClaimedBy == dev) r->ClaimedBy = nullptr;
    delete dev;
    return 0;
}

struct usb_device* usb_device(usb_dev_handle* dev) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    return dev && s.Handles.count(dev) ? dev->Device : nullptr;
}

int usb_control_msg(usb_dev_handle* dev, int requesttype, int request, int value, int index, char* bytes, int size,
                    int) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    return ControlLocked(s, dev, requesttype, request, value, index, bytes, size);
}

int usb_get_string(usb_dev_handle* dev, int index, int langid, char* buf, size_t buflen) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    return GetStringLocked(s, dev, index, langid, buf, buflen);
}

// The descriptor's UTF-16 text in single bytes ("?" for characters above 255), cut to
// buflen - 1 characters and NUL-terminated; the first language of the device is asked for.
int usb_get_string_simple(usb_dev_handle* dev, int index, char* buf, size_t buflen) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    unsigned char t[255];
    int result = GetStringLocked(s, dev, 0, 0, reinterpret_cast<char*>(t), sizeof t);
    if (result < 0) return result;
    if (result < 4) return quib::UsbErrIO;
    int langId = t[2] | (t[3] << 8);
    result = GetStringLocked(s, dev, index, langId, reinterpret_cast<char*>(t), sizeof t);
    if (result < 0) return result;
    if (result < 2 || t[1] != USB_DT_STRING) return quib::UsbErrIO;
    if (t[0] > result) return quib::UsbErrTooBig;
    if (buflen == 0) return 0;
    size_t di = 0;
    for (int si = 2; si + 1 < t[0] && di + 1 < buflen; si += 2) buf[di++] = t[si + 1] ? '?' : char(t[si]);
    buf[di] = 0;
    return int(di);
}

int usb_get_descriptor(usb_dev_handle* udev, unsigned char type, unsigned char index, void* buf, int size) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    return ControlLocked(s, udev, USB_ENDPOINT_IN, USB_REQ_GET_DESCRIPTOR, (type << 8) + index, 0,
                         static_cast<char*>(buf), size);
}

int usb_get_descriptor_by_endpoint(usb_dev_handle* udev, int ep, unsigned char type, unsigned char index, void* buf,
                                   int size) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    return ControlLocked(s, udev, ep | USB_ENDPOINT_IN, USB_REQ_GET_DESCRIPTOR, (type << 8) + index, 0,
                         static_cast<char*>(buf), size);
}

int usb_set_configuration(usb_dev_handle* dev, int configuration) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    int result = ControlLocked(s, dev, USB_ENDPOINT_OUT, USB_REQ_SET_CONFIGURATION, configuration, 0, nullptr, 0);
    return result < 0 ? result : 0;
}

int usb_claim_interface(usb_dev_handle* dev, int interface) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    TDeviceRecord* record = nullptr;
    int result = Resolve(s, dev, &record);
    if (result == 0 && (interface < 0 || interface >= int(record->Interfaces.size()))) result = quib::UsbErrInvalid;
    if (result == 0 && record->ClaimedBy && record->ClaimedBy != dev) result = ErrBusy;
    if (result < 0) {
        SetError(s, std::string("could not claim interface ") + quib::IntToStr(interface) + ": " +
                        ErrorText(result));
        return result;
    }
    record->ClaimedBy = dev;
    dev->ClaimedInterface = interface;
    return 0;
}

int usb_release_interface(usb_dev_handle* dev, int interface) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    TDeviceRecord* record = nullptr;
    int result = Resolve(s, dev, &record);
    if (result == 0 && (record->ClaimedBy != dev || dev->ClaimedInterface != interface))
        result = quib::UsbErrInvalid;
    if (result < 0) {
        SetError(s, std::string("could not release intf ") + quib::IntToStr(interface) + ": " + ErrorText(result));
        return result;
    }
    record->ClaimedBy = nullptr;
    dev->ClaimedInterface = -1;
    return 0;
}

int usb_set_altinterface(usb_dev_handle* dev, int alternate) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    TDeviceRecord* record = nullptr;
    int result = Resolve(s, dev, &record);
    if (result == 0 && (dev->ClaimedInterface < 0 || alternate != 0)) result = quib::UsbErrInvalid;
    if (result < 0) SetError(s, std::string("could not set alt intf: ") + ErrorText(result));
    return result;
}

// The analyzers are driven by control transfers alone: endpoint requests find no endpoint.
static int NoEndpoint(const char* what, usb_dev_handle* dev) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    TDeviceRecord* record = nullptr;
    int result = Resolve(s, dev, &record);
    if (result == 0) result = quib::UsbErrNoEntry;
    SetError(s, std::string(what) + ": " + ErrorText(result));
    return result;
}

int usb_resetep(usb_dev_handle* dev, unsigned int) { return NoEndpoint("could not reset ep", dev); }
int usb_clear_halt(usb_dev_handle* dev, unsigned int) { return NoEndpoint("could not clear halt", dev); }
int usb_bulk_write(usb_dev_handle* dev, int, const char*, int, int) { return NoEndpoint("error writing", dev); }
int usb_bulk_read(usb_dev_handle* dev, int, char*, int, int) { return NoEndpoint("error reading", dev); }
int usb_interrupt_write(usb_dev_handle* dev, int, const char*, int, int) { return NoEndpoint("error writing", dev); }
int usb_interrupt_read(usb_dev_handle* dev, int, char*, int, int) { return NoEndpoint("error reading", dev); }

int usb_reset(usb_dev_handle* dev) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    TDeviceRecord* record = nullptr;
    int result = Resolve(s, dev, &record);
    if (result < 0) SetError(s, std::string("could not reset: ") + ErrorText(result));
    return result;
}

// No kernel driver is bound to the analyzers.
static int NoDriver(const char* what, usb_dev_handle* dev) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    TDeviceRecord* record = nullptr;
    int result = Resolve(s, dev, &record);
    if (result == 0) result = quib::UsbErrNoData;
    SetError(s, std::string(what) + ": " + ErrorText(result));
    return result;
}

int usb_get_driver_np(usb_dev_handle* dev, int, char*, unsigned int) {
    return NoDriver("could not get bound driver", dev);
}

int usb_detach_kernel_driver_np(usb_dev_handle* dev, int) {
    return NoDriver("could not detach kernel driver from interface", dev);
}

char* usb_strerror(void) {
    TLibraryState& s = State();
    std::lock_guard lock(s.Lock);
    return s.ErrorBuffer;
}

const TUsbVersion* usb_get_version(void) {
    // A library major of 0 would make quib warn that the USB lock cannot work; this library
    // lets one handle at a time claim a device. No kernel driver of its own is involved.
    static const TUsbVersion version{{1, 2, 6, 0}, {-1, -1, -1, -1}};
    return &version;
}

}  // extern "C"

#pragma GCC visibility pop
