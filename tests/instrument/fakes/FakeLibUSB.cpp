// tests/instrument/fakes/FakeLibUSB.cpp
// Built in several variants: FAKE_HELLO=0/1 exports usb_hellolinux answering that value;
// FAKE_WITHOUT_RELEASE, FAKE_WITHOUT_SHUTDOWN and FAKE_WITHOUT_VERSION leave out one export;
// FAKE_OLD_VERSION presents itself as a 0.1 library. The variant test_libusb_with_codec also
// carries the emulated instrument's audio interface (tests/support/FakeCodec.cpp built in).
#include "tests/instrument/fakes/FakeLibUSB.h"

#include <usb.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>

using fakeusb::TDevice;
using fakeusb::TReply;
using fakeusb::TState;
using fakeusb::TTransfer;

struct usb_dev_handle {
    int Device;
};

namespace {

struct TRecords {
    usb_bus Bus{};
    std::vector<std::unique_ptr<struct usb_device>> Devices;
    usb_endpoint_descriptor Endpoint{};
    usb_interface_descriptor AltSetting{};
    usb_interface Interface{};
    usb_config_descriptor Config{};
    std::set<usb_dev_handle*> Handles;
    bool Found = false;

    ~TRecords() {
        for (usb_dev_handle* h : Handles) delete h;
    }
};

// Destroyed when the library is unloaded, so a test process that binds and unloads it leaves
// nothing behind.
TState& State() {
    static TState state;
    return state;
}

TRecords& Records() {
    static TRecords records;
    return records;
}

std::vector<uint8_t> StringDescriptor(const std::string& text) {
    std::vector<uint8_t> d{uint8_t(2 + 2 * text.size()), 3};
    for (char c : text) {
        d.push_back(uint8_t(c));
        d.push_back(0);
    }
    return d;
}

const TDevice* DeviceOf(usb_dev_handle* h) {
    if (!h || !Records().Handles.count(h)) return nullptr;
    if (h->Device < 0 || h->Device >= int(State().Devices.size())) return nullptr;
    return &State().Devices[size_t(h->Device)];
}

const std::string* StringOf(const TDevice& d, int index) {
    switch (index) {
        case 1: return &d.Manufacturer;
        case 2: return &d.Product;
        case 3: return &d.Serial;
        default: return nullptr;
    }
}

}  // namespace

extern "C" {

TState* FakeUSBState() { return &State(); }

#ifndef FAKE_WITHOUT_VERSION
struct TVersion {
    int Library[4];
    int Driver[4];
};
const TVersion* usb_get_version(void) {
#ifdef FAKE_OLD_VERSION
    static const TVersion version{{0, 1, 12, 2}, {0, 1, 5, 0}};
#else
    static const TVersion version{{1, 2, 6, 0}, {1, 2, 6, 0}};
#endif
    State().Calls.push_back("usb_get_version");
    return &version;
}
#endif

#ifdef FAKE_HELLO
int usb_hellolinux(void) {
    State().Calls.push_back("usb_hellolinux");
    return FAKE_HELLO ? 0x7F01 : 0x7F00;  // only the low byte counts
}
#endif

#ifndef FAKE_WITHOUT_SHUTDOWN
void usb_shutdown(void) { ++State().ShutdownCalls; }
#endif

void usb_init(void) { State().Calls.push_back("usb_init"); }

int usb_find_busses(void) {
    State().Calls.push_back("usb_find_busses");
    TRecords& r = Records();
    std::snprintf(r.Bus.dirname, sizeof r.Bus.dirname, "001");
    const bool first = !r.Found;
    r.Found = true;
    return first ? 1 : 0;
}

int usb_find_devices(void) {
    State().Calls.push_back("usb_find_devices");
    TRecords& r = Records();
    r.Endpoint = usb_endpoint_descriptor{7, 5, 0x81, 3, 8, 10, 0, 0, nullptr, 0};
    r.AltSetting = usb_interface_descriptor{9, 4, 0, 0, 1, 0xFF, 0, 0, 0, &r.Endpoint, nullptr, 0};
    r.Interface = usb_interface{&r.AltSetting, 1};
    r.Config = usb_config_descriptor{9, 2, 25, 1, 1, 0, 0x80, 50, &r.Interface, nullptr, 0};
    // The records keep their addresses: callers hold pointers into the list.
    const auto& devices = State().Devices;
    while (r.Devices.size() < devices.size()) r.Devices.push_back(std::make_unique<struct usb_device>());
    struct usb_device* previous = nullptr;
    r.Bus.devices = nullptr;
    for (size_t i = 0; i < devices.size(); ++i) {
        struct usb_device& d = *r.Devices[i];
        d = {};
        std::snprintf(d.filename, sizeof d.filename, "%03u", unsigned(devices[i].DevNum));
        d.bus = &r.Bus;
        d.descriptor.bLength = 18;
        d.descriptor.bDescriptorType = 1;
        d.descriptor.idVendor = devices[i].VendorID;
        d.descriptor.idProduct = devices[i].ProductID;
        d.descriptor.iManufacturer = 1;
        d.descriptor.iProduct = 2;
        d.descriptor.iSerialNumber = 3;
        d.descriptor.bNumConfigurations = devices[i].WithConfig ? 1 : 0;
        d.config = devices[i].WithConfig ? &r.Config : nullptr;
        d.dev = reinterpret_cast<void*>(i);
        d.devnum = devices[i].DevNum;
        if (previous) {
            previous->next = &d;
            d.prev = previous;
        } else {
            r.Bus.devices = &d;
        }
        previous = &d;
    }
    return int(devices.size());
}

struct usb_bus* usb_get_busses(void) {
    State().Calls.push_back("usb_get_busses");
    return Records().Found ? &Records().Bus : nullptr;
}

usb_dev_handle* usb_open(struct usb_device* dev) {
    State().Calls.push_back("usb_open");
    const size_t i = reinterpret_cast<size_t>(dev->dev);
    if (i >= State().Devices.size() || !State().Devices[i].Openable) return nullptr;
    auto* h = new usb_dev_handle{int(i)};
    Records().Handles.insert(h);
    ++State().OpenHandles;
    return h;
}

int usb_close(usb_dev_handle* dev) {
    State().Calls.push_back("usb_close");
    if (!Records().Handles.erase(dev)) return -EBADF;
    delete dev;
    --State().OpenHandles;
    ++State().Closes;
    return 0;
}

int usb_control_msg(usb_dev_handle* dev, int requesttype, int request, int value, int index, char* bytes, int size,
                    int timeout) {
    TState& s = State();
    TTransfer t{requesttype, request, value, index, size, timeout, {}, dev ? dev->Device : -1};
    const bool in = (requesttype & 0x80) != 0;
    if (!in && size > 0) t.Data.assign(bytes, bytes + size);
    s.Transfers.push_back(t);
    const TDevice* device = DeviceOf(dev);
    if (!device) return -EBADF;

    TReply reply;
    auto queued = s.Queued.find(request);
    if (queued != s.Queued.end() && !queued->second.empty()) {
        reply = queued->second.front();
        queued->second.pop_front();
    } else if (auto fixed = s.Fixed.find(request); fixed != s.Fixed.end()) {
        reply = fixed->second;
    } else if (request == 238 && !s.Flash.empty()) {
        if (!in && value == 255) {
            for (int i = 0; i < size; ++i) {
                const size_t a = size_t(index + i);
                if (int(a) >= s.FlashWritableFrom && a < s.Flash.size())
                    s.Flash[a] = s.CorruptWrites > 0 ? uint8_t(~uint8_t(bytes[i])) : uint8_t(bytes[i]);
            }
            if (s.CorruptWrites > 0) --s.CorruptWrites;
            return size;
        }
        for (int i = 0; i < size; ++i) {
            const size_t a = size_t(index + i);
            reply.Bytes.push_back(a < s.Flash.size() ? s.Flash[a] : 0xFF);
        }
    } else if (requesttype == 0x80 && request == 6 && (value >> 8) == 3) {
        // String descriptors of the device.
        const int i = value & 0xFF;
        if (i == 0) {
            reply.Bytes = {4, 3, 0x09, 0x04};
        } else if (const std::string* text = StringOf(*device, i)) {
            reply.Bytes = StringDescriptor(*text);
        } else {
            reply.Result = -EPIPE;
        }
    }
    if (reply.Throw) throw std::runtime_error("fake transfer failure");
    if (in) {
        const int n = std::min<int>(int(reply.Bytes.size()), size);
        if (n > 0) std::memcpy(bytes, reply.Bytes.data(), size_t(n));
        return reply.Result == TReply::Auto ? n : reply.Result;
    }
    return reply.Result == TReply::Auto ? size : reply.Result;
}

int usb_get_string_simple(usb_dev_handle* dev, int index, char* buf, size_t buflen) {
    State().Calls.push_back("usb_get_string_simple");
    const TDevice* device = DeviceOf(dev);
    if (!device) return -EBADF;
    if (index >= 1 && index <= 3 && device->StringSimpleResult[index] != TReply::Auto)
        return device->StringSimpleResult[index];
    const std::string* text = StringOf(*device, index);
    if (!text || buflen == 0) return -EPIPE;
    const size_t n = std::min(text->size(), buflen - 1);
    std::memcpy(buf, text->data(), n);
    buf[n] = 0;
    return int(n);
}

char* usb_strerror(void) {
    static char text[] = "fake library error";
    return text;
}

int usb_claim_interface(usb_dev_handle* dev, int interface) {
    State().Calls.push_back("usb_claim_interface " + std::to_string(interface));
    if (!DeviceOf(dev)) return -EBADF;
    return State().ClaimResult;
}

#ifndef FAKE_WITHOUT_RELEASE
int usb_release_interface(usb_dev_handle* dev, int) { return DeviceOf(dev) ? 0 : -EBADF; }
#endif

}  // extern "C"
