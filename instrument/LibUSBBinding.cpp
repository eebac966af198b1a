// instrument/LibUSBBinding.cpp
#include "instrument/LibUSBBinding.h"

#include "core/LibraryFiles.h"
#include "core/ProgramFolder.h"
#include "instrument/CaptureThread.h"
#include "platform/EmulatedCodec.h"
#include "platform/EmulatedParallelPort.h"
#include "state/InstrumentState.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace quib {

namespace {

void* Library = nullptr;
TLibUSBFunctions Functions;
bool CodecsRegistered = false;  // the audio layer lists the codecs of Library

template <class T>
void Bind(T& entry, const char* name) {
    entry = reinterpret_cast<T>(dlsym(Library, name));
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

const TLibUSBFunctions& LibUSB() { return Functions; }

std::string LibUSBPath() {
    const std::string local = ProgramFolder() + LibUSBFileName;
    return IsFile(local) ? local : SystemLibUSBName;
}

int32_t LoadLibUSB(const TUSBVersion*& version) {
    const std::string path = LibUSBPath();
    // A path with a folder loads exactly that file, and only one no other user could have put
    // there; the bare system name goes through the system's library search.
    bool refused = false;
    void* handle = OpenLibraryFile(path, RTLD_NOW | RTLD_LOCAL, refused);
    if (refused) return LibraryRefused;
    if (!handle) return -1;
    if (Library) UnloadLibUSB();  // the program binds once; a second binding replaces the first
    Library = handle;

    TLibUSBFunctions& f = Functions;
    Bind(f.usb_open, "usb_open");
    Bind(f.usb_close, "usb_close");
    Bind(f.usb_control_msg, "usb_control_msg");
    Bind(f.usb_init, "usb_init");
    Bind(f.usb_find_busses, "usb_find_busses");
    Bind(f.usb_find_devices, "usb_find_devices");
    Bind(f.usb_get_busses, "usb_get_busses");
    Bind(f.usb_strerror, "usb_strerror");
    Bind(f.usb_get_string_simple, "usb_get_string_simple");
    Bind(f.usb_claim_interface, "usb_claim_interface");
    Bind(f.usb_release_interface, "usb_release_interface");
    Bind(f.usb_get_version, "usb_get_version");
    Bind(f.usb_shutdown, "usb_shutdown");
    Bind(f.usb_hellolinux, "usb_hellolinux");

    bool failed = !f.usb_open || !f.usb_close || !f.usb_control_msg || !f.usb_init || !f.usb_find_busses ||
                  !f.usb_find_devices || !f.usb_get_busses || !f.usb_strerror || !f.usb_get_string_simple ||
                  !f.usb_claim_interface || !f.usb_release_interface;
    // The version record is an extension of the library's Windows flavour, which the emulator
    // and the forwarding clients follow; the system's libusb-0.1 never has it.
    const bool systemLibrary = path == SystemLibUSBName;
    if (!f.usb_get_version && !systemLibrary) failed = true;

    if (f.usb_hellolinux) {
        if (f.usb_hellolinux() & 0xFF) {
            Instrument.LinuxWineDetected = false;
        } else {
            Instrument.LinuxWineDetected = true;
            f.usb_shutdown = nullptr;
            failed = true;
        }
    }

    if (failed) {
        Functions = TLibUSBFunctions{};
        dlclose(Library);
        Library = nullptr;
        return -2;
    }
    version = f.usb_get_version ? f.usb_get_version() : nullptr;
    Instrument.LibUSBLoaded = true;
    // The emulated instrument's library also carries its codecs and its parallel port; any
    // other library adds none.
    CodecsRegistered = RegisterEmulatedCodec(Library);
    RegisterEmulatedParallelPort(Library);
    return 0;
}

void UnloadLibUSB() {
    Instrument.LibUSBLoaded = false;
    // The handle lives inside the library: it cannot outlive it.
    Instrument.USBHandle = nullptr;
    Instrument.USBDeviceOpen = false;
    if (!Library) return;
    UnregisterEmulatedParallelPort();
    // The codecs' functions live in the library: they, and every recording that may still read
    // or close one of their streams, go before it does.
    if (CodecsRegistered) {
        ShutdownCapture(3);
        UnregisterEmulatedCodec();
    }
    CodecsRegistered = false;
    Functions = TLibUSBFunctions{};
    dlclose(Library);
    Library = nullptr;
}

}  // namespace quib
