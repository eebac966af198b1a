// instrument/LibUSBBinding.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include <usb.h>

namespace quib {

// The USB library is not linked: it is loaded at run time, so the program starts, and serves
// the other instrument kinds, on a machine without it. A library in the program folder comes
// first (the emulated instrument, or a client that forwards the USB calls to a LAN server); else
// the system's libusb-0.1 is used. Every USB routine calls the library only through LibUSB(),
// and only while Instrument.LibUSBLoaded is set.

// The library file looked for in the program folder.
inline constexpr const char* LibUSBFileName = "libusb0.so";
// The system's libusb-0.1, found through the system's library path.
inline constexpr const char* SystemLibUSBName = "libusb-0.1.so.4";

// The version record of usb_get_version: the library's major, minor, micro and nano numbers,
// then the same of its kernel driver. It belongs to the library; the program only reads it.
struct TUSBVersion {
    int32_t Library[4];
    int32_t Driver[4];
};

// The bound functions, each null when the library lacks it. All use the C calling convention.
struct TLibUSBFunctions {
    usb_dev_handle* (*usb_open)(struct usb_device* dev) = nullptr;
    int (*usb_close)(usb_dev_handle* dev) = nullptr;
    int (*usb_control_msg)(usb_dev_handle* dev, int requestType, int request, int value, int index, char* bytes,
                           int size, int timeout) = nullptr;
    void (*usb_init)() = nullptr;
    int (*usb_find_busses)() = nullptr;
    int (*usb_find_devices)() = nullptr;
    struct usb_bus* (*usb_get_busses)() = nullptr;
    char* (*usb_strerror)() = nullptr;
    int (*usb_get_string_simple)(usb_dev_handle* dev, int index, char* buf, size_t size) = nullptr;
    int (*usb_claim_interface)(usb_dev_handle* dev, int interface) = nullptr;
    int (*usb_release_interface)(usb_dev_handle* dev, int interface) = nullptr;
    const TUSBVersion* (*usb_get_version)() = nullptr;
    void (*usb_shutdown)() = nullptr;   // optional
    int (*usb_hellolinux)() = nullptr;  // optional; a Boolean in the low byte
};

const TLibUSBFunctions& LibUSB();

// The file LoadLibUSB loads: the program folder's library when it lies there, else the system's.
std::string LibUSBPath();

// Loads and binds the library: 0 bound, -1 the library cannot be loaded, -2 a required function
// is missing, LibraryRefused (core/LibraryFiles.h) the program folder's library may have been
// written by another user or a forwarding library refuses to serve (its usb_hellolinux answers False; that
// also sets Instrument.LinuxWineDetected for the rest of the run). Version receives the
// library's version record on success; it stays null when the system's library, which has no
// such record, is bound. Nothing is shown; the caller reports the result.
// A library that also exports the emulated instrument's audio interface has its codecs listed
// among the capture devices while it is bound (platform/EmulatedCodec.h).
int32_t LoadLibUSB(const TUSBVersion*& version);
// Clears Instrument.LibUSBLoaded and frees the library when one is held, so that nothing of it
// stays in the process. A device handle of the library is forgotten with it, and so are its
// codecs: the capture threads, which may hold their streams, are ended first. usb_shutdown is
// not called.
void UnloadLibUSB();

}  // namespace quib
