// instrument/UUSB.h
#pragma once
#include "core/DdsHardware.h"

#include <array>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>

struct usb_dev_handle;

namespace quib {

// The vendor requests of the USB analyzer. The PC talks to it only through control transfers on
// its default pipe: a request number, wValue, wIndex and at most 64 data bytes, which travel
// through the one shared buffer Instrument.USBBuffer. Multi-byte numbers are little-endian.
//
// Every request follows one pattern: with Core.DebugLevel > 0 it logs its text; it tests
// Instrument.USBDeviceOpen (routines marked "raises" throw EUSBError with the no-device text,
// "quiet" ones return their failure value without a transfer, "inner" ones do not test); it sets
// Instrument.USBRequest, USBValue and USBIndex and does the transfer inside an error guard.
//
// The failure rule: a transfer that fails clears Instrument.USBDeviceOpen and the routine returns
// its failure value, without a message and without a retry; callers test USBDeviceOpen after a
// series of requests, and the next routine that tests it refuses to talk until the device is
// opened again. A transfer fails when no device handle is held, when the library throws, when the
// library reports that the device is gone (-ENODEV, the unplugged device), or when a wValue,
// wIndex or request number is negative (nothing is sent then). Routines that interpret a byte
// count treat every negative library result as a failure too; the others ignore the result.
//
// GUI thread only: the shared buffer makes the layer non-reentrant.

// Errors raised to the caller: the no-device error, and the opening errors of the device search.
class EUSBError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Request types of the vendor requests: device to host (IN) and host to device (OUT).
constexpr int USBVendorRequestIn = 0xC0;
constexpr int USBVendorRequestOut = 0x40;
constexpr int USBVendorTimeoutMs = 5000;
constexpr int USBStringTimeoutMs = 1000;
constexpr int USBBufferSize = 64;
// A wValue or wIndex that the request does not use.
constexpr int32_t USBNoParameter = INT32_MIN;

// "Could not find USB device <product> with vid=$<hex> and pid=$<hex> !"; the flash writer puts
// the product between double quotes.
std::string USBNoDeviceText(bool quotedProduct = false);

// Raises the no-device error unless Instrument.USBDeviceOpen.
void RequireUSBDevice(bool quotedProduct = false);
// A line of the debug log from the USB routines: written when Core.DebugLevel > 0.
void LogUSB(const std::string& text);

// Forgets the open device: closes its handle (when one is held) and clears USBDeviceOpen. Every
// place that closes the analyzer goes through here, so no request ever reaches a closed handle.
void CloseUSBDevice();

// ---- The transfer primitives -----------------------------------------------------------------
// For the routines that send or read data blocks of their own (the sweep loader, the flash).
// value and index are wValue and wIndex; USBNoParameter sends 0 and leaves Instrument.USBValue or
// USBIndex as the previous request left them (the instrument ignores the parameter). checkCount: a negative
// library result is a failure; the byte count (or the error) is stored in Instrument.USBValue.
// The result is the library's result, or -1 after a failure that sent nothing.

// IN: the answer lands in Instrument.USBBuffer, which is cleared first; size is at most 64.
int32_t USBVendorIn(int32_t request, int32_t value, int32_t index, int32_t size = USBBufferSize,
                    bool checkCount = false);
// OUT: size bytes of data (none for size 0) are sent; Instrument.USBBuffer keeps a copy.
int32_t USBVendorOut(int32_t request, int32_t value, int32_t index, const uint8_t* data, int32_t size,
                     bool checkCount = false);
// A transfer with a buffer of the caller's (the flash blocks, the one-byte stop request).
int32_t USBVendorTransfer(int requestType, int32_t request, int32_t value, int32_t index, uint8_t* data,
                          int32_t size, bool checkCount);

// ---- Requests (number in brackets) ---------------------------------------------------------

// [0] raises. Start and End: first and end byte address of the application area; BlockSize the
// write block, 64 when exactly four bytes came back. After a failure all three are 0.
void GetUSBFlashLayout(int32_t& start, int32_t& end, int32_t& blockSize);
// [2] quiet. The switch-box code of the current direction (App.ReverseSwitchBit while
// Sweep.MeasDirection is not 0, else App.ForwardSwitchBit). Returns USBDeviceOpen as on entry.
bool SendUSBIdleSegment();
// [13] quiet. Starts the loaded sweep with the test-set switch word. Returns USBDeviceOpen as on entry.
bool StartUSBSweep(int32_t mode);
// [14] quiet. Returns USBDeviceOpen as on entry.
bool StopUSBSweep();
// [20] quiet. The power-up setting, EEPROM byte 0: 255 generators on, 0 off. True when sent.
bool WriteUSBPowerSettings(bool on);
// [21] quiet. On := EEPROM byte 0 is 255. True when read.
bool ReadUSBPowerSettings(bool& on);
// [21] quiet. One EEPROM byte; True when read.
bool ReadUSBEEPROMByte(int32_t address, uint8_t& value);
// [53], [58] inner. Read-backs of the RF DDS for the frequency-error display.
uint32_t GetUSBDDSWord();
uint8_t GetUSBDDSMultiplier();
// [63] quiet. The number of segment slots (an answer of 255 counts 40); Instrument.SegmentCapacity
// := slots - 1. An answer of 0 raises EUSBError and leaves SegmentCapacity. 0 after a failure.
int32_t GetUSBSegmentCapacity();
// [69] quiet. Stores the reference clock (Hz) in the instrument; True when sent.
bool WriteUSBClock(double clock);
// [70] quiet. True with clock when the instrument holds one between 1e6 and 1e9 Hz.
bool GetUSBReferenceClock(double& clock);
// [76] then [4]: the two DDS tuning words, then the two multipliers. Stores the effective RF clock
// in Core.EffectiveClock, stops a running sweep, logs "Setting DDS"; quiet. Returns
// USBDeviceOpen as on entry.
bool SetUSBDDS(const TUSBDDSRequest& request);
// [78] quiet. True when sent.
bool WriteUSBOptions(uint32_t options);
// [79] quiet. True when at least four bytes came back.
bool ReadUSBOptions(uint32_t& options);
// [88] quiet. Transmit and LO level codes; a negative level is sent as 0.
void SetUSBPowerLevels(int32_t tx, int32_t lo);
// [88] with Core.DDS2Amp (transmit) and Core.DDS1Amp (LO).
void SendUSBPowerLevels();
// [113] 255, then [96] Mode (and [113] PremultiplierIndex for Mode 1); then the supply settles for
// 100 ms, which the next request other than a power switch waits out. The first request goes out
// even when the device is no longer marked open, as long as its handle is held.
void SetUSBPower(int32_t mode);
// [97], [98], [102] quiet. The S11/S21 switch, the test set's switch box and the auxiliary one.
void SetUSBS11S21Switch(int32_t n);
void SetUSBSwitchBox(int32_t n);
void SetUSBSwitchBoxAux(int32_t n);
// [112] raises. Always False.
bool ResetUSBHard();
// [113], [115] raises; only while Core.PremultiplierIndex >= 0. Always False.
bool SetUSBPreMult();
// [114] inner, without the error guard: a failed transfer leaves the device marked open. The
// byte count goes to Instrument.USBValue.
uint8_t GetUSBPreMultIndex();
// [133] quiet. True when exactly two bytes came back; Instrument.TemperatureRaw := them.
bool GetUSBTemperatureRaw();
// [134] quiet. Instrument.TemperatureOffset (degrees) from bytes 0-1 when byte 2 is 0; True when
// byte 3 is 0.
bool GetUSBTemperatureOffset();
// [135] quiet. Sends Instrument.TemperatureOffset in raw steps.
void SetUSBTemperatureOffset();
// [136] quiet.
void ResetUSBTemperatureOffset();
// [144]..[159] quiet. The routines returning a byte return byte 0 of the answer, 0 when the
// request was refused or failed. StopUSBModulation answers 115 once the modulation stopped.
void StartUSBModulation(int32_t mode);
uint8_t StopUSBModulation(int32_t n);
uint8_t SetUSBModulationFrequency(int32_t n);
uint8_t SetUSBAMAmplitude(int32_t n);
uint8_t SetUSBAMDegree(int32_t n);
uint8_t SetUSBFMDegree(int32_t n);
void SetUSBStackLimit(int32_t n);
void SetUSBModulationDelay(int32_t n);
uint8_t SetUSBCWPeriodA(int32_t n);
uint8_t SetUSBCWPeriodB(int32_t n);
uint8_t SetUSBCWPeriodC(int32_t n);
void SetUSBCWModulationLow(int32_t n);
// [151] quiet. The flash checksum (0 .. 2^32 - 1) when exactly four bytes came back, else -1.
int64_t GetUSBFlashChecksum();
// [238] IN, wValue 0: one 64-byte flash page at address into page. Returns the byte count, or a
// negative value after a failure (the device is then closed).
int32_t ReadUSBFlashPage(int32_t address, uint8_t* page);
// [241] inner. The six characters of the interface test; wValue is Instrument.USBSegmentMode.
void ReadUSBTestString(std::string& s);
// [242], [243] quiet. Single bytes: a longer answer, and a failed request, read as 255.
uint8_t GetUSBFeatures();
uint8_t GetUSBMinTimerMult();
// [247] quiet. With at least two bytes: Address := bytes 0-1 + 2, Extra := byte 2, True.
bool GetUSBIdentifierAddress(int32_t& address, uint8_t& extra);
// [248] quiet. Changes the instrument's serial number; sends nothing unless Id has 4 characters.
void WriteUSBIdentifier(const std::string& id);
// [255] no open test. Version[0] major := byte 1, Version[1] minor := byte 0.
void GetUSBFirmwareVersion(std::array<uint8_t, 2>& version);

// The standard GET_DESCRIPTOR request for string descriptor index in language langId (256
// bytes, 1000 ms). A negative library result is returned as it is; a reply of another
// descriptor type gives 0. Otherwise each UTF-16 character becomes one byte (its low byte, or
// "?" when the high byte is not 0), at most size - 1 characters followed by a 0 byte go to buf,
// and the result is the number of characters.
int32_t GetUSBStringAscii(usb_dev_handle* handle, int32_t index, int32_t langId, int32_t size, char* buf);

}  // namespace quib
