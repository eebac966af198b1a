#include "instrument/USBDevices.h"

#include "core/DebugLog.h"
#include "core/FrequencyPlan.h"
#include "core/NumberFormat.h"
#include "instrument/InstrumentView.h"
#include "instrument/LibUSBBinding.h"
#include "instrument/USBFirmware.h"
#include "instrument/UUSB.h"
#include "platform/Dialogs.h"
#include "platform/ParallelPort.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quib {

namespace {

constexpr const char* AnalyzerProduct = "QX7MRL-QUIB";
constexpr const char* Model3ProductPrefix = "QX7MRL-QUIB 3";
constexpr int32_t LanguageUSEnglish = 1033;
constexpr int StringBufferSize = 256;

// The library's record of the device OpenUSBDevice opened last, and that opening's handle: what a
// scan of the bus looks for to tell whether the analyzer is still plugged in.
const struct usb_device* OpenedDevice = nullptr;
const usb_dev_handle* OpenedHandle = nullptr;

void Trace(const std::string& text) {
    if (Core.DebugLevel == 1) WriteDebugLogRaw(text);
}

std::string LibraryError() {
    const TLibUSBFunctions& lib = LibUSB();
    const char* text = lib.usb_strerror ? lib.usb_strerror() : nullptr;
    return text ? text : "";
}

// A handle opened during a scan or a search, closed on every way out unless it is kept.
class TScopedHandle {
public:
    explicit TScopedHandle(usb_dev_handle* handle) : Handle(handle) {}
    ~TScopedHandle() {
        if (Handle && LibUSB().usb_close) LibUSB().usb_close(Handle);
    }
    TScopedHandle(const TScopedHandle&) = delete;
    TScopedHandle& operator=(const TScopedHandle&) = delete;
    usb_dev_handle* Get() const { return Handle; }
    usb_dev_handle* Release() { return std::exchange(Handle, nullptr); }

private:
    usb_dev_handle* Handle;
};

// Ends the handling of one device during a scan.
struct TDeviceAbort {};

std::string Hex4(int32_t value) { return IntToHex(static_cast<uint32_t>(value) & 0xFFFF, 4); }

void ListConfigurations(std::vector<std::string>& lines, const struct usb_device& dev) {
    const auto hex2 = [](int value) { return IntToHex(static_cast<uint32_t>(value) & 0xFF, 2) + "h"; };
    for (int c = 0; c < dev.descriptor.bNumConfigurations; ++c) {
        Trace("     --config " + IntToStr(c));
        const usb_config_descriptor& config = dev.config[c];
        lines.push_back("  wTotalLength:         " + IntToStr(config.wTotalLength));
        lines.push_back("  bNumInterfaces:       " + IntToStr(config.bNumInterfaces));
        lines.push_back("  bConfigurationValue:  " + IntToStr(config.bConfigurationValue));
        lines.push_back("  iConfiguration:       " + IntToStr(config.iConfiguration));
        lines.push_back("  bmAttributes:         " + hex2(config.bmAttributes));
        lines.push_back("  MaxPower:             " + IntToStr(config.MaxPower));
        if (!config.interface) continue;
        for (int i = 0; i < config.bNumInterfaces; ++i) {
            const usb_interface& interface = config.interface[i];
            if (!interface.altsetting) continue;
            for (int a = 0; a < interface.num_altsetting; ++a) {
                const usb_interface_descriptor& alt = interface.altsetting[a];
                lines.push_back("    bInterfaceNumber:   " + IntToStr(alt.bInterfaceNumber));
                lines.push_back("    bAlternateSetting:  " + IntToStr(alt.bAlternateSetting));
                lines.push_back("    bNumEndpoints:      " + IntToStr(alt.bNumEndpoints));
                lines.push_back("    bInterfaceClass:    " + IntToStr(alt.bInterfaceClass));
                lines.push_back("    bInterfaceSubClass: " + IntToStr(alt.bInterfaceSubClass));
                lines.push_back("    bInterfaceProtocol: " + IntToStr(alt.bInterfaceProtocol));
                lines.push_back("    iInterface:         " + IntToStr(alt.iInterface));
                if (!alt.endpoint) continue;
                for (int e = 0; e < alt.bNumEndpoints; ++e) {
                    const usb_endpoint_descriptor& ep = alt.endpoint[e];
                    lines.push_back("      bEndpointAddress: " + hex2(ep.bEndpointAddress));
                    lines.push_back("      bmAttributes:     " + hex2(ep.bmAttributes));
                    lines.push_back("      wMaxPacketSize:   " + IntToStr(ep.wMaxPacketSize));
                    lines.push_back("      bInterval:        " + IntToStr(ep.bInterval));
                    lines.push_back("      bRefresh:         " + IntToStr(ep.bRefresh));
                    lines.push_back("      bSynchAddress:    " + IntToStr(ep.bSynchAddress));
                }
            }
        }
    }
}

// Reads one string of the device during a scan. A result below 1 leaves the field empty; a
// negative one ends the handling of the device.
void ReadScanString(usb_dev_handle* handle, int index, const char* label, const char* failure,
                    std::string& field, std::vector<std::string>* lines) {
    char text[StringBufferSize] = {};
    const int result = LibUSB().usb_get_string_simple(handle, index, text, sizeof text);
    if (result < 1) {
        field.clear();
        if (lines) lines->push_back(failure);
        Trace("       ---vendor string empty");
        if (result < 0) throw TDeviceAbort{};
        return;
    }
    Trace("       ---vendor string received");
    Trace("       ---saving vendor string");
    field.assign(text, strnlen(text, sizeof text));
    Trace("       ---vendor string saved");
    if (lines) lines->push_back(label + field);
}

// One device of a scan: its element is appended and filled; it is removed again when the device
// is no analyzer, and stays as far as it was filled when its handling ends early.
void ScanDevice(const struct usb_bus& bus, const struct usb_device& dev, std::vector<std::string>* lines,
                TDevices& devices) {
    const TLibUSBFunctions& lib = LibUSB();
    devices.emplace_back();
    const size_t element = devices.size() - 1;
    Trace("   found device ");
    const int32_t vid = dev.descriptor.idVendor;
    const int32_t pid = dev.descriptor.idProduct;
    if (lines) lines->push_back(std::string(bus.dirname) + "/" + dev.filename + "     " + "0x" + Hex4(vid) + "/" + "0x" + Hex4(pid));
    try {
        TDevice& d = devices[element];
        d.VendorID = vid;
        d.ProductID = pid;
        TScopedHandle handle(lib.usb_open(const_cast<struct usb_device*>(&dev)));
        if (handle.Get()) {
            d.DevNum = dev.devnum;
            Trace("     --device assigned: VID = 0x" + Hex4(vid) + "   PID = 0x" + Hex4(pid));
            const bool known = IsKnownVendorID(vid, pid);
            if (dev.descriptor.iManufacturer && known) {
                Trace("       ---getting vendor string");
                ReadScanString(handle.Get(), dev.descriptor.iManufacturer, "- Manufacturer : ",
                               "- Unable to fetch manufacturer string", d.Manufacturer, lines);
            }
            Trace("     --vendor string checked");
            if (dev.descriptor.iProduct && known)
                ReadScanString(handle.Get(), dev.descriptor.iProduct, "- Product      : ",
                               "- Unable to fetch product string", d.Product, lines);
            Trace("     " + d.Product);
            Trace("     --productstring checked");
            if (dev.descriptor.iSerialNumber && known)
                ReadScanString(handle.Get(), dev.descriptor.iSerialNumber, "- Serial Number: ",
                               "- Unable to fetch serial number string", d.SerialNumber, lines);
            Trace("     --serial string checked");
        }
        if (handle.Get()) Trace("     --device closed");
    } catch (const TDeviceAbort&) {
        return;
    } catch (...) {
        return;
    }
    if (!dev.config) {
        if (lines) lines->push_back("  Couldn't retrieve descriptors");
        Trace("     ---couldn t retrieve descriptors");
    } else if (lines) {
        ListConfigurations(*lines, dev);
    }
    if (!IsAnalyzerProduct(devices[element].Product)) {
        devices.erase(devices.begin() + static_cast<std::ptrdiff_t>(element));
        Trace("    Device discarded, no QUIB");
    }
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

bool IsKnownVendorID(int32_t vendorID, int32_t) { return vendorID == 0x20A0 || vendorID == 0x16C0; }

bool IsAnalyzerProduct(const std::string& product) {
    return product == AnalyzerProduct || StartsWith(product, Model3ProductPrefix);
}

void ScanUSBBus(std::vector<std::string>* lines, TDevices& devices) {
    devices.clear();
    const TLibUSBFunctions& lib = LibUSB();
    if (!Instrument.LibUSBLoaded) return;
    Trace("   initializing libusb");
    lib.usb_init();
    Trace("   scanning busses");
    lib.usb_find_busses();
    Trace("   scanning devices");
    lib.usb_find_devices();
    Trace("   retrieving list of busses");
    const struct usb_bus* busses = lib.usb_get_busses();
    Trace("   tracing through all busses");
    if (lines) lines->push_back("bus/device  idVendor/idProduct");
    for (const struct usb_bus* bus = busses; bus; bus = bus->next)
        for (const struct usb_device* dev = bus->devices; dev; dev = dev->next) ScanDevice(*bus, *dev, lines, devices);
}

bool Find_USB_Devices() {
    if (!Instrument.LibUSBLoaded) return false;
    CloseUSBDevice();
    Instrument.SelectedDeviceIndex = 0;
    ScanUSBBus(nullptr, Instrument.USBDevices);
    const TDevices& devices = Instrument.USBDevices;
    if (devices.empty()) {
        ShowInstrumentStatus("No QUIB hardware found on USB buses!");
        return false;
    }
    // Each pass keeps its last match; the first pass with a match decides.
    int32_t passes[4] = {-1, -1, -1, -1};
    for (size_t i = 0; i < devices.size(); ++i) {
        const TDevice& d = devices[i];
        const bool serial = d.SerialNumber == Instrument.USBSerial;
        const bool manufacturer = d.Manufacturer == Instrument.USBManufacturer;
        const bool product = d.Product == Instrument.USBProduct;
        const bool devNum = d.DevNum == Instrument.USBDevNum;
        if (serial && manufacturer && product && devNum) passes[0] = static_cast<int32_t>(i);
        if (serial && manufacturer && product) passes[1] = static_cast<int32_t>(i);
        if (serial && product) passes[2] = static_cast<int32_t>(i);
        if (product) passes[3] = static_cast<int32_t>(i);
    }
    for (int32_t match : passes)
        if (match >= 0) {
            Instrument.SelectedDeviceIndex = match;
            break;
        }
    const TDevice& selected = devices[static_cast<size_t>(Instrument.SelectedDeviceIndex)];
    Instrument.USBSerial = selected.SerialNumber;
    Instrument.USBVendorID = selected.VendorID;
    Instrument.USBProductID = selected.ProductID;
    Instrument.USBManufacturer = selected.Manufacturer;
    Instrument.USBProduct = selected.Product;
    Instrument.USBDevNum = selected.DevNum;
    return true;
}

bool OpenUSBDevice() {
    LogUSB("--------------> opening USB device");
    if (!Instrument.LibUSBLoaded) return false;
    // A handle still held after a failed transfer is released before a new one is taken.
    CloseUSBDevice();
    LibUSB().usb_init();
    usb_dev_handle* handle = nullptr;
    const struct usb_device* device = nullptr;
    const int32_t result = OpenUSBDeviceByIdentity(handle, Instrument.USBVendorID, Instrument.USBManufacturer,
                                                   Instrument.USBDevNum, Instrument.USBProduct,
                                                   Instrument.USBProductID, &device);
    Instrument.USBHandle = result == 0 ? handle : nullptr;
    OpenedHandle = Instrument.USBHandle;
    OpenedDevice = result == 0 ? device : nullptr;
    Instrument.USBDeviceOpen = result == 0;
    return Instrument.USBDeviceOpen;
}

bool USBDeviceStillAttached() {
    const TLibUSBFunctions& lib = LibUSB();
    if (!Instrument.LibUSBLoaded || !Instrument.USBDeviceOpen || !lib.usb_find_busses || !lib.usb_find_devices ||
        !lib.usb_get_busses)
        return false;
    // Only the device this layer opened can be looked for; another handle is taken as it is.
    if (!OpenedDevice || Instrument.USBHandle != OpenedHandle) return true;
    lib.usb_find_busses();
    lib.usb_find_devices();
    // The library keeps the record of a device that stays on the bus across scans.
    for (const struct usb_bus* bus = lib.usb_get_busses(); bus; bus = bus->next)
        for (const struct usb_device* dev = bus->devices; dev; dev = dev->next)
            if (dev == OpenedDevice) return true;
    // As after a failed transfer: closed for every request, the handle released by the next
    // opening.
    LogUSB("USB device no longer on the bus");
    OpenedDevice = nullptr;
    Instrument.USBDeviceOpen = false;
    return false;
}

int32_t OpenUSBDeviceByIdentity(usb_dev_handle*& handle, int32_t vendorID, const std::string& manufacturer,
                                uint8_t devNum, const std::string& product, int32_t productID,
                                const struct usb_device** device) {
    static bool initialised = false;
    const TLibUSBFunctions& lib = LibUSB();
    if (!Instrument.LibUSBLoaded) return 1;
    if (!initialised) {
        lib.usb_init();
        initialised = true;
    }
    lib.usb_find_busses();
    lib.usb_find_devices();
    for (struct usb_bus* bus = lib.usb_get_busses(); bus; bus = bus->next) {
        for (struct usb_device* dev = bus->devices; dev; dev = dev->next) {
            if (dev->descriptor.idVendor != vendorID || dev->descriptor.idProduct != productID) continue;
            TScopedHandle h(lib.usb_open(dev));
            if (!h.Get()) throw EUSBError("Warning: cannot open USB device " + LibraryError());
            if (manufacturer.empty() && product.empty()) {
                handle = h.Release();
                if (device) *device = dev;
                return 0;
            }
            char text[StringBufferSize] = {};
            if (GetUSBStringAscii(h.Get(), dev->descriptor.iManufacturer, LanguageUSEnglish, StringBufferSize, text) < 0)
                throw EUSBError("Warning: cannot query manufacturer for device: " + LibraryError());
            if (text != manufacturer) continue;
            if (GetUSBStringAscii(h.Get(), dev->descriptor.iProduct, LanguageUSEnglish, StringBufferSize, text) < 0)
                throw EUSBError("Warning: cannot query product for device: " + LibraryError());
            if (text == product && dev->devnum == devNum) {
                handle = h.Release();
                if (device) *device = dev;
                return 0;
            }
        }
    }
    return 1;
}

int32_t ClaimUSBDevice() {
    LogUSB("Trying to claim QUIB");
    const TLibUSBFunctions& lib = LibUSB();
    int32_t result = -99;
    if (Instrument.LibUSBLoaded && lib.usb_claim_interface && Instrument.USBHandle) {
        try {
            result = lib.usb_claim_interface(Instrument.USBHandle, 0);
        } catch (...) {
            result = -99;
        }
        if (result < 0) result = -99;
    }
    LogUSB("Claim result = " + IntToStr(result));
    return result;
}

bool IsSpecialFirmware(const std::array<uint8_t, 2>& version) {
    if (version[0] != 5) return false;
    const uint8_t minor = version[1];
    return minor == 0 || minor == 11 || minor == 15 || minor == 21;
}

void SetPowerLevelsAvailable(bool value) {
    App.PowerLevelsAvailable = value;
    if (TInstrumentView* view = InstrumentView()) view->ShowPowerLevelsItem(value);
    if (value) SendUSBPowerLevels();
}

namespace {

// Opens the selected device for the initialisation and checks whether its firmware works.
void OpenForInitialisation() {
    LogUSB("Attempting to open USB Device");
    Instrument.USBDeviceOpen = OpenUSBDevice();
    if (!Instrument.USB_LockDisabled && Instrument.USBDeviceOpen && ClaimUSBDevice() < 0) {
        CloseUSBDevice();
        MessageBox("Selected QUIB:\r" + Instrument.USBProduct + ",  serial = \"" + Instrument.USBSerial +
                       "\",  USB port ID = " + IntToStr(Instrument.USBDevNum) +
                       "\r\rThis QUIB is currently in use by another program.\rSelect a different QUIB!",
                   "USB LOCK CONFLICT!", MB_OK);
    }
    Instrument.USBDeviceFound = Instrument.USBDeviceOpen;
    int32_t blockedNumber = 0;
    if (Instrument.USBDeviceOpen) {
        uint16_t word = 0;
        if (GetUSBBlockedInfo(word)) {
            Instrument.USBTrafficBlocked = word == 0;
            blockedNumber = word;
        } else {
            blockedNumber = -2;
        }
        if (Instrument.BlockUSB == 1) {
            Instrument.USBTrafficBlocked = true;
            blockedNumber = -4;
        }
        LogUSB("USB Device opened");
    }
    if (Instrument.USBTrafficBlocked) {
        LogUSB("USB traffic is blocked: " + IntToStr(blockedNumber));
        CloseUSBDevice();
    }
    if (Instrument.USBDeviceOpen) GetUSBSegmentCapacity();
}

void CheckFlashChecksum() {
    const int64_t checksum = GetUSBFlashChecksum();
    if (checksum == -1) return;
    for (const TFirmwareChecksum& row : Instrument.FirmwareChecksums) {
        if (row.Major != Instrument.FirmwareVersion[0] || row.Minor != Instrument.FirmwareVersion[1]) continue;
        if (row.Checksum >= 0 && row.Checksum != checksum)
            ShowMessage("WARNING: QUIB flash checksum error!\rCheck your firmware!");
        return;
    }
}

// Feature bits are present when 0.
void ApplyFeatures(uint8_t f) {
    if (!(f & 0x02)) SetPowerLevelsAvailable(true);
    Instrument.AutoPremultAvailable = !(f & 0x04);
    Instrument.TemperatureSensor = !(f & 0x08) ? 1 : 0;
    Instrument.ModulationAvailable = !(f & 0x10);
    if (!Instrument.ModulationAvailable) Sweep.ModMode = 0;
    Instrument.ModulationMode3Available = !(f & 0x20);
    if (!Instrument.ModulationMode3Available && Sweep.ModMode == 3) Sweep.ModMode = 0;
    Instrument.ModulationExtrasAvailable = !(f & 0x40);
    if (Instrument.TemperatureSensor) GetUSBTemperatureOffset();
    if (f & 0x01) return;

    Instrument.USBExtendedProtocol = true;
    if (App.InstrumentType != BuiltInModel3 || Core.AutoPremultiplier || Core.Premultiplier > 1) {
        double clock = 0;
        if (GetUSBReferenceClock(clock)) {
            Core.DDS2Clock = clock;
            Core.DDS1Clock = clock;
        }
    }
    uint32_t options = 0;
    if (ReadUSBOptions(options)) {
        if (App.OperationMode != OperationModeRFIV) {
            App.TestSetAvailable = options & 0x01;
            App.TestSetAuto = options & 0x02;
            App.ControlTestSet = options & 0x04;
        }
        App.ControlS11S21 = options & 0x08;
        Sweep.LeftChannel = options & 0x10;
        App.SwitchDelayMs = static_cast<int32_t>((options >> 16) & 0x7FF);
    }
    const uint8_t m = GetUSBMinTimerMult();
    Instrument.USBMinTimerMult = m == 255 ? 30 : m;
}

// Model, firmware and features of the open device.
void IdentifyDevice() {
    Instrument.PreviousInstrumentType = App.InstrumentType;
    if (Instrument.USBProduct == AnalyzerProduct)
        App.InstrumentType = std::min(BuiltInModel2, App.InstrumentType);
    else if (StartsWith(Instrument.USBProduct, Model3ProductPrefix))
        App.InstrumentType = BuiltInModel3;
    int32_t address = 0;
    uint8_t extra = 0;
    if (GetUSBIdentifierAddress(address, extra)) Instrument.SerialStringAddress = address;
    GetUSBFirmwareVersion(Instrument.FirmwareVersion);
    if (App.StartingUp && !App.InstrumentSettingsValid && App.InstrumentType == BuiltInModel3) {
        Core.DDS1Clock = 12000000;
        Core.DDS2Clock = 12000000;
        Sweep.LeftChannel = true;
    }
    if (IsSpecialFirmware(Instrument.FirmwareVersion)) return;
    const TInstrumentView* view = InstrumentView();
    if (!view || !view->SweepButtonsDown()) CheckFlashChecksum();
    ApplyFeatures(GetUSBFeatures());
}

}  // namespace

bool InitInterface(bool quiet) {
    bool result = false;
    Instrument.USBExtendedProtocol = false;
    Instrument.ModulationAvailable = false;
    Instrument.ModulationMode3Available = false;
    Instrument.AutoPremultAvailable = false;
    Instrument.TemperatureSensor = 0;
    SetPowerLevelsAvailable(false);

    const bool usb = App.ControlMode == ControlModeUSB;
    if (usb && Instrument.LibUSBLoaded && !Instrument.USBDeviceOpen) OpenForInitialisation();
    if (usb && Instrument.USBDeviceOpen) IdentifyDevice();

    if ((App.StartingUp || quiet) && usb && Instrument.USBDeviceFound && Instrument.BlockUSB == 0) {
        if (Instrument.USBTrafficBlocked) Instrument.FirmwareVersion = {4, 7};
        std::array<uint8_t, 2> recommended{};
        if (CheckFirmwareOutdated(Instrument.FirmwareVersion, recommended) && !quiet) {
            const std::string version =
                IntToStr(Instrument.FirmwareVersion[0]) + "." + IntToStr(Instrument.FirmwareVersion[1]);
            Instrument.LaunchFirmwareWizard =
                MessageBox("Your firmware version  v" + version +
                               "  is outdated.\r\rIt is strongly recommended to upgrade your firmware.\r\r"
                               "Would you like to launch the Firmware Upgrade Wizard now?",
                           "NOTIFICATION", MB_OKCANCEL) == IDOK;
        }
        result = true;
    }

    // An error or a warning stays in the status bar; only a clean start says so.
    bool problem = false;
    if (IsParallelPortControl(App.ControlMode)) {
        Instrument.LPTDriverReady = EnableDirectPortAccess(static_cast<uint16_t>(Core.LPTAddress));
        if (!Instrument.LPTDriverReady) {
            problem = true;
            ShowInstrumentStatus("Error: Couldnt start parallel port driver!");
            MessageBox("Couldnt start parallel port driver.\rDriver file zlportio.sys could not be installed or not "
                       "found!\rProvide driver or switch to USB mode!",
                       "ERROR", MB_OK);
        }
    }
    if (usb && !Instrument.USBDeviceFound) {
        problem = true;
        ShowInstrumentStatus("Error: Could not find QUIB USB device!");
        if (Core.DebugLevel >= 0) WriteDebugLog("USB Device not found");
    } else if (usb && Instrument.USBTrafficBlocked) {
        problem = true;
        ShowInstrumentStatus("Warning: USB Traffic blocked!");
        LogUSB("USB firmware not functional, blocked.");
        if (!Instrument.LaunchFirmwareWizard && !quiet) ShowFirmwareWarning();
    }
    if (!problem && App.ControlMode >= ControlModeLPT0 && App.ControlMode <= ControlModeUSB)
        ShowInstrumentStatus(App.ControlMode == ControlModeUSB
                                 ? "QUIB USB Mode started."
                                 : "QUIB LPT Mode " + IntToStr(App.ControlMode) + " started.");
    if (IsParallelPortControl(App.ControlMode) && Instrument.LPTDriverReady) SetS11S21Switch();
    return result;
}

}  // namespace quib
