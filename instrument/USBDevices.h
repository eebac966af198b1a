// instrument/USBDevices.h
#pragma once
#include "state/InstrumentState.h"

#include <cstdint>
#include <string>
#include <vector>

struct usb_dev_handle;
struct usb_device;

namespace quib {

// Finding, choosing and opening the analyzer among the devices on the USB buses, and bringing the
// program in line with what the opened instrument is and can do.

// Vendor IDs of the analyzers (the product ID is not looked at).
bool IsKnownVendorID(int32_t vendorID, int32_t productID);
// Exactly "QX7MRL-QUIB", or any text that begins with "QX7MRL-QUIB 3".
bool IsAnalyzerProduct(const std::string& product);

// Lists the analyzers of all buses into devices, in the library's order, reading their strings.
// With lines (the setup dialog's list box) every device found is also described there, with its
// configurations; devices that are no analyzers are listed but not kept. Traces go to the debug
// log at Core.DebugLevel 1.
void ScanUSBBus(std::vector<std::string>* lines, TDevices& devices);

// The main window's search: closes the open device, scans the buses into Instrument.USBDevices
// and selects the device that matches the remembered selection best (serial, manufacturer,
// product and device number; then without the device number; then serial and product; then the
// product alone; else the first device), copying its identity into the selection. False without
// a library, and with the status text "No QUIB hardware found on USB buses!" when no analyzer
// is found.
bool Find_USB_Devices();

// Opens the selected analyzer by its identity into Instrument.USBHandle; sets and returns
// Instrument.USBDeviceOpen. Opening errors raise EUSBError with the library's error text.
bool OpenUSBDevice();
// Walks the buses for a device with these IDs whose manufacturer, product and device number
// match (the first one with matching IDs when manufacturer and product are both empty) and
// leaves it open in handle (and its record of the library in device, when given): 0 found, 1
// not found. Raises EUSBError when a device cannot be opened or its strings cannot be read.
int32_t OpenUSBDeviceByIdentity(usb_dev_handle*& handle, int32_t vendorID, const std::string& manufacturer,
                                uint8_t devNum, const std::string& product, int32_t productID,
                                const struct usb_device** device = nullptr);
// The open analyzer is still on the bus: a fresh scan still lists the device OpenUSBDevice opened
// (a device plugged back in is a new one). One that is gone counts as closed, as after a failed
// transfer. False without a library or an open device; True for a handle opened elsewhere.
bool USBDeviceStillAttached();
// Claims interface 0 of the open device against other programs: the library's result, -99 when
// it fails.
int32_t ClaimUSBDevice();

// The firmware releases whose features are not queried (5.0, 5.11, 5.15, 5.21).
bool IsSpecialFirmware(const std::array<uint8_t, 2>& version);

// Stores whether the instrument offers power levels, shows or hides the main menu's item for
// them and, when it does, sends the current levels.
void SetPowerLevelsAvailable(bool value);

// The main window's initialisation of the instrument after a search: opens the device (with the
// USB lock unless it is disabled), checks whether its firmware is functional, reads its model,
// firmware version, flash checksum, features, reference clock, option word and timer limit, and
// asks whether an outdated firmware should be upgraded (not when quiet). True when the device
// was found during start-up or a quiet call (the firmware question was then answered).
// Opening errors raise EUSBError to the caller.
bool InitInterface(bool quiet);

}  // namespace quib
