// files/ComPorts.h
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quib {

// The serial ports of the computer as the port chooser of the GPIB tool lists them: each with
// its kind, its device's name and, for a Bluetooth port, the remote device.

// One port. Kind: 0 generic, 1 USB, 2 Bluetooth, 3 Bluetooth without a remote device (incoming),
// 4 a virtual port (a pseudo-terminal or a port emulator's end).
struct TCOM {
    std::string PortName;  // what the port is opened by: "/dev/ttyUSB0"
    uint8_t Kind = 0;
    std::string FriendlyName;  // the device's description
    std::string DeviceId;      // the device's identification; the remote device's for Bluetooth
};
using TCOMS = std::vector<TCOM>;

// The ports present, unclassified (the system's list; tests replace it).
using TComPortSource = std::function<TCOMS()>;
TCOMS ReadPorts();
// Replaces the source of ReadPorts (an empty function restores the system's) and returns the one
// before.
TComPortSource SetComPortSource(TComPortSource source);

// The kinds from the friendly names (lower case): "com0com" makes 4, then "bluetooth" 2, then
// "usb" 1, a later test overriding an earlier one; a pseudo-terminal is a virtual port.
void ClassifyPorts(TCOMS& ports);
// The Bluetooth address in a device path of the Bluetooth enumerator ("BTHENUM"): the characters
// between the last "&" before the last "_" and that "_", upper-cased, after "Dev_"; empty when
// the path is no such path.
std::string ExtractBluetoothId(const std::string& devicePath);
void ExtractBluetoothIds(TCOMS& ports);
// A Bluetooth port without a remote address ("000000000000") is an incoming one: kind 3, no id.
void ResolveBluetoothNames(TCOMS& ports);
// Shorter names first, names of equal length in character order: COM2 before COM10.
void SortPorts(TCOMS& ports);

// The kind texts, nine characters each.
const char* ComPortKindText(uint8_t kind);
// The item text of a port for the column bits FilterShow: bit 0 the name padded to 6 and two
// blanks, bit 1 the kind text and two blanks, bit 2 the friendly name and two blanks, bit 3 the
// device id.
std::string ComPortItemText(const TCOM& port, uint8_t filterShow);
// The ports whose kind bit is set in FilterType, in order.
TCOMS FilterPorts(const TCOMS& ports, uint8_t filterType);
// The index in Shown of the last port named Port (ignoring case); 0 when none.
int SelectedPortIndex(const TCOMS& shown, const std::string& port);

// ReadPorts, classified, with Bluetooth ids and names, sorted.
TCOMS ScanPorts();

}  // namespace quib
