// instrument/UUSB.cpp
#include "instrument/UUSB.h"

#include "core/DebugLog.h"
#include "core/NumberFormat.h"
#include "instrument/LibUSBBinding.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace quib {

namespace {

constexpr int StandardRequestIn = 0x80;
constexpr int GetDescriptorRequest = 6;
constexpr uint8_t StringDescriptorType = 3;
constexpr int StringReplySize = 256;
// The raw unit of the temperature readings: 125/8192 degrees.
constexpr double TemperatureStep = 0.0152587890625;

void Fail() { Instrument.USBDeviceOpen = false; }

uint8_t Byte(int i) { return Instrument.USBBuffer[i]; }
uint16_t Word16(int i) { return static_cast<uint16_t>(Byte(i) | (Byte(i + 1) << 8)); }
uint32_t Word32(int i) { return Word16(i) | (static_cast<uint32_t>(Word16(i + 2)) << 16); }

// How long the analyzer's supply settles after it is switched on or off.
constexpr int32_t PowerSettleMs = 100;

// The pause after a power switch is kept before the next request rather than at the switch: the
// work between (building windows, the end of the program) goes on meanwhile, and nothing reaches
// the analyzer before its supply has settled. A plain sleep, without processing events, so that
// no other request can overtake the one waiting.
double PerfTicksPerMs() {
    return (Core.PerfFrequency > 0 ? double(Core.PerfFrequency) : double(ReadPerfFrequency())) / 1000.0;
}

void AwaitSettledSupply() {
    if (Instrument.USBSettledAt == 0) return;
    const int64_t left = Instrument.USBSettledAt - ReadPerfCounter();
    Instrument.USBSettledAt = 0;
    if (left <= 0) return;
    const double ms = std::ceil(double(left) / PerfTicksPerMs());
    SleepMs(static_cast<int32_t>(std::clamp(ms, 1.0, double(PowerSettleMs))));
}

// One control transfer. guarded: the failure rule applies (an unguarded transfer only reports).
int32_t Transfer(int requestType, int32_t request, int32_t value, int32_t index, uint8_t* data, int32_t size,
                 bool checkCount, bool guarded = true) {
    Instrument.USBRequest = request;
    if (value != USBNoParameter) Instrument.USBValue = value;
    if (index != USBNoParameter) Instrument.USBIndex = index;
    const int32_t wireValue = value == USBNoParameter ? 0 : value;
    const int32_t wireIndex = index == USBNoParameter ? 0 : index;

    int32_t result = -1;
    const TLibUSBFunctions& lib = LibUSB();
    const bool sendable = request >= 0 && wireValue >= 0 && wireIndex >= 0 && size >= 0 &&
                          Instrument.LibUSBLoaded && lib.usb_control_msg && Instrument.USBHandle;
    bool failed = !sendable;
    if (sendable) {
        AwaitSettledSupply();
        try {
            result = lib.usb_control_msg(Instrument.USBHandle, requestType, request, wireValue, wireIndex,
                                         reinterpret_cast<char*>(data), size, USBVendorTimeoutMs);
        } catch (...) {
            // A library must not throw through its C interface; if one does, it stops here.
            result = -1;
            failed = true;
        }
        if (result == -ENODEV || (checkCount && result < 0)) failed = true;
    }
    if (checkCount) Instrument.USBValue = result;
    if (failed && guarded) Fail();
    return failed && result >= 0 ? -1 : result;
}

int32_t In(int32_t request, int32_t value = USBNoParameter, int32_t index = USBNoParameter,
           bool checkCount = false) {
    return USBVendorIn(request, value, index, USBBufferSize, checkCount);
}

// The byte answer of a modulation request: byte 0, cleared before, so a refused or failed
// request gives 0.
uint8_t InByte(const char* log, int32_t request, int32_t value, int32_t index = USBNoParameter) {
    LogUSB(log);
    Instrument.USBBuffer[0] = 0;
    if (!Instrument.USBDeviceOpen) return 0;
    In(request, value, index);
    return Byte(0);
}

void InQuiet(const char* log, int32_t request, int32_t value, int32_t index = USBNoParameter) {
    if (log) LogUSB(log);
    if (!Instrument.USBDeviceOpen) return;
    In(request, value, index);
}

// A single-byte answer: exactly one byte is the value, anything else (a longer answer, none, a
// failed request) reads 255.
uint8_t SingleByte(int32_t request) {
    if (!Instrument.USBDeviceOpen) return 255;
    const int32_t count = In(request, USBNoParameter, USBNoParameter, true);
    return count == 1 ? Byte(0) : 255;
}

}  // namespace

std::string USBNoDeviceText(bool quotedProduct) {
    const std::string product = quotedProduct ? "\"" + Instrument.USBProduct + "\"" : Instrument.USBProduct;
    return Format("Could not find USB device %s with vid=$%x and pid=$%x !",
                  {product, Instrument.USBVendorID, Instrument.USBProductID});
}

void RequireUSBDevice(bool quotedProduct) {
    if (!Instrument.USBDeviceOpen) throw EUSBError(USBNoDeviceText(quotedProduct));
}

void LogUSB(const std::string& text) {
    if (Core.DebugLevel > 0) WriteDebugLog(text);
}

void CloseUSBDevice() {
    const TLibUSBFunctions& lib = LibUSB();
    if (Instrument.USBHandle && Instrument.LibUSBLoaded && lib.usb_close) {
        try {
            lib.usb_close(Instrument.USBHandle);
        } catch (...) {
            // The handle is gone either way.
        }
    }
    Instrument.USBHandle = nullptr;
    Instrument.USBDeviceOpen = false;
}

int32_t USBVendorIn(int32_t request, int32_t value, int32_t index, int32_t size, bool checkCount) {
    Instrument.USBBuffer.fill(0);
    return Transfer(USBVendorRequestIn, request, value, index, Instrument.USBBuffer.data(),
                    std::clamp(size, 0, USBBufferSize), checkCount);
}

int32_t USBVendorOut(int32_t request, int32_t value, int32_t index, const uint8_t* data, int32_t size,
                     bool checkCount) {
    size = std::clamp(size, 0, USBBufferSize);
    Instrument.USBBuffer.fill(0);
    if (size > 0 && data) std::memcpy(Instrument.USBBuffer.data(), data, static_cast<size_t>(size));
    return Transfer(USBVendorRequestOut, request, value, index, Instrument.USBBuffer.data(), size, checkCount);
}

int32_t USBVendorTransfer(int requestType, int32_t request, int32_t value, int32_t index, uint8_t* data,
                          int32_t size, bool checkCount) {
    return Transfer(requestType, request, value, index, data, size, checkCount);
}

void GetUSBFlashLayout(int32_t& start, int32_t& end, int32_t& blockSize) {
    LogUSB("Getting USB Flash Address");
    RequireUSBDevice();
    start = end = blockSize = 0;
    const int32_t count = In(0, USBNoParameter, USBNoParameter, true);
    if (count < 0) return;
    start = Word16(0);
    end = Word16(2);
    blockSize = count == 4 ? 64 : Byte(4);
}

bool SendUSBIdleSegment() {
    LogUSB("Transfering USB Idle Seg");
    const bool open = Instrument.USBDeviceOpen;
    if (!open) return false;
    In(2, Sweep.MeasDirection != 0 ? App.ReverseSwitchBit : App.ForwardSwitchBit);
    return open;
}

bool StartUSBSweep(int32_t mode) {
    LogUSB("Starting USB Sweep");
    const bool open = Instrument.USBDeviceOpen;
    if (!open) return false;
    In(13, mode);
    return open;
}

bool StopUSBSweep() {
    LogUSB("Stopping USB sweep");
    const bool open = Instrument.USBDeviceOpen;
    if (!open) return false;
    uint8_t answer = 0;
    Transfer(USBVendorRequestIn, 14, 0, 0, &answer, 1, false);
    return open;
}

bool WriteUSBPowerSettings(bool on) {
    LogUSB("Writing USB power settings");
    if (!Instrument.USBDeviceOpen) return false;
    In(20, 0, on ? 255 : 0);
    return Instrument.USBDeviceOpen;
}

bool ReadUSBPowerSettings(bool& on) {
    LogUSB("Reading USB power settings");
    uint8_t value = 0;
    if (!ReadUSBEEPROMByte(0, value)) return false;
    on = value == 255;
    return true;
}

bool ReadUSBEEPROMByte(int32_t address, uint8_t& value) {
    if (!Instrument.USBDeviceOpen) return false;
    In(21, address);
    if (!Instrument.USBDeviceOpen) return false;
    value = Byte(0);
    return true;
}

uint32_t GetUSBDDSWord() {
    In(53);
    return Word32(0);
}

uint8_t GetUSBDDSMultiplier() {
    In(58);
    return Byte(0);
}

int32_t GetUSBSegmentCapacity() {
    if (!Instrument.USBDeviceOpen) return 0;
    if (In(63, USBNoParameter, USBNoParameter, true) < 0) return 0;
    int32_t slots = Byte(0);
    if (slots == 255) slots = 40;
    if (slots == 0) throw EUSBError("The USB device has no sweep segment slots!");
    Instrument.SegmentCapacity = slots - 1;
    return slots;
}

bool WriteUSBClock(double clock) {
    if (!Instrument.USBDeviceOpen) return false;
    const uint64_t bits = std::bit_cast<uint64_t>(clock);
    uint8_t data[8];
    for (int i = 0; i < 8; ++i) data[i] = static_cast<uint8_t>(bits >> (8 * i));
    USBVendorOut(69, USBNoParameter, USBNoParameter, data, 8, true);
    return Instrument.USBDeviceOpen;
}

bool GetUSBReferenceClock(double& clock) {
    if (!Instrument.USBDeviceOpen) return false;
    if (In(70, USBNoParameter, USBNoParameter, true) < 1) return false;
    const double value = std::bit_cast<double>(static_cast<uint64_t>(Word32(0)) | (uint64_t{Word32(4)} << 32));
    if (!(value >= 1e6 && value <= 1e9)) return false;
    clock = value;
    return true;
}

bool SetUSBDDS(const TUSBDDSRequest& request) {
    Core.EffectiveClock = request.EffectiveRFClock;
    StopUSBSweep();
    LogUSB("Setting DDS");
    const bool open = Instrument.USBDeviceOpen;
    if (!open) return false;
    USBVendorOut(76, USBNoParameter, USBNoParameter, request.Words.data(), 8);
    USBVendorIn(4, request.Multipliers, USBNoParameter, 8);
    return open;
}

bool WriteUSBOptions(uint32_t options) {
    if (!Instrument.USBDeviceOpen) return false;
    USBVendorOut(78, static_cast<int32_t>(options & 0xFFFF), static_cast<int32_t>(options >> 16), nullptr, 0, true);
    return Instrument.USBDeviceOpen;
}

bool ReadUSBOptions(uint32_t& options) {
    if (!Instrument.USBDeviceOpen) return false;
    if (In(79, USBNoParameter, USBNoParameter, true) < 4) return false;
    options = Word32(0);
    return true;
}

void SetUSBPowerLevels(int32_t tx, int32_t lo) {
    if (!Instrument.USBDeviceOpen) return;
    In(88, std::max(tx, 0), std::max(lo, 0), true);
}

void SendUSBPowerLevels() { SetUSBPowerLevels(Core.DDS2Amp, Core.DDS1Amp); }

void SetUSBPower(int32_t mode) {
    // The switch goes to the USB controller, which is always powered: a supply still settling
    // from the previous switch need not be waited for, the new switch starts its own pause.
    Instrument.USBSettledAt = 0;
    // Premultiplier off before the supply goes off. The handle may still be held after a failed
    // transfer; a closed device has none, and then nothing is sent.
    if (mode == 0 && Instrument.USBHandle) In(113, 255);
    LogUSB("Switching USB power");
    if (!Instrument.USBDeviceOpen) return;
    In(96, mode);
    if (!Instrument.USBDeviceOpen) return;
    // Without a premultiplier (index -1) there is nothing to restore.
    if (mode == 1 && Core.PremultiplierIndex >= 0) {
        In(113, Core.PremultiplierIndex);
        if (!Instrument.USBDeviceOpen) return;
    }
    Instrument.USBSettledAt = ReadPerfCounter() + static_cast<int64_t>(PerfTicksPerMs() * PowerSettleMs);
}

void SetUSBS11S21Switch(int32_t n) { InQuiet(("Switching USB S11/S21 to " + IntToStr(n)).c_str(), 97, n); }

void SetUSBSwitchBox(int32_t n) { InQuiet(("Switching USB switchbox to " + IntToStr(n)).c_str(), 98, n); }

void SetUSBSwitchBoxAux(int32_t n) { InQuiet(("Switching USB switchbox to " + IntToStr(n)).c_str(), 102, n); }

bool ResetUSBHard() {
    LogUSB("Starting USB Hardreset");
    RequireUSBDevice();
    In(112);
    if (Instrument.USBDeviceOpen) LogUSB("USB Hardreset done");
    return false;
}

bool SetUSBPreMult() {
    if (Core.PremultiplierIndex < 0) return false;
    LogUSB("Setting USB PreMult");
    RequireUSBDevice();
    In(113, Core.PremultiplierIndex);
    if (!Instrument.USBDeviceOpen) return false;
    In(115, Core.AutoPremultiplier ? 1 : 0);
    if (!Instrument.USBDeviceOpen) return false;
    LogUSB("USB PreMult set to n=" + IntToStr(Core.PremultiplierIndex) + " => " + FloatToStr(Core.Premultiplier));
    return false;
}

uint8_t GetUSBPreMultIndex() {
    Instrument.USBBuffer.fill(0);
    Transfer(USBVendorRequestIn, 114, USBNoParameter, USBNoParameter, Instrument.USBBuffer.data(), USBBufferSize,
             true, false);
    return Byte(0);
}

bool GetUSBTemperatureRaw() {
    LogUSB("Getting USB Temperature");
    if (!Instrument.USBDeviceOpen) return false;
    if (In(133, USBNoParameter, USBNoParameter, true) != 2) return false;
    Instrument.TemperatureRaw = Word16(0);
    return true;
}

bool GetUSBTemperatureOffset() {
    LogUSB("Getting USB Temperature Offset");
    if (!Instrument.USBDeviceOpen) return false;
    // Fewer than the four bytes of the answer is no reading; the zeros of the cleared buffer must
    // not pass for a valid offset.
    if (In(134) < 4) return false;
    if (Byte(2) == 0) Instrument.TemperatureOffset = Word16(0) * TemperatureStep;
    return Byte(3) == 0;
}

void SetUSBTemperatureOffset() {
    LogUSB("Getting USB Temperature Offset");
    if (!Instrument.USBDeviceOpen) return;
    const double raw = std::nearbyint(Instrument.TemperatureOffset / TemperatureStep);
    // Outside 32 bits (or no number at all) the offset cannot be sent: the failure rule.
    if (!(raw >= -2147483648.0 && raw <= 2147483647.0)) {
        Fail();
        return;
    }
    In(135, static_cast<int32_t>(raw));
}

void ResetUSBTemperatureOffset() { InQuiet("Resetting USB Temperature Offset", 136, USBNoParameter); }

void StartUSBModulation(int32_t mode) { InQuiet("Starting Modulation", 144, mode); }

uint8_t StopUSBModulation(int32_t n) { return InByte("Stopping Modulation", 145, n); }

uint8_t SetUSBModulationFrequency(int32_t n) { return InByte("Setting Modulation Frequency", 146, n); }

uint8_t SetUSBAMAmplitude(int32_t n) { return InByte("Setting AM Modulation Amplitude", 147, n); }

uint8_t SetUSBAMDegree(int32_t n) {
    const uint32_t u = static_cast<uint32_t>(n);
    return InByte("Setting AM Modulation degree", 148, static_cast<int32_t>(u & 0xFFFF),
                  static_cast<int32_t>(u >> 16));
}

uint8_t SetUSBFMDegree(int32_t n) {
    const uint32_t u = static_cast<uint32_t>(n);
    return InByte("Setting FM Modulation degree", 149, static_cast<int32_t>(u & 0xFFFF),
                  static_cast<int32_t>(u >> 16));
}

void SetUSBStackLimit(int32_t n) { InQuiet("Setting Stack Limit", 152, n); }

void SetUSBModulationDelay(int32_t n) { InQuiet("Setting Modulation Delay", 154, n); }

uint8_t SetUSBCWPeriodA(int32_t n) { return InByte("Setting CW Modulation Period", 156, n); }

uint8_t SetUSBCWPeriodB(int32_t n) { return InByte("Setting CW Modulation Period", 157, n); }

uint8_t SetUSBCWPeriodC(int32_t n) { return InByte("Setting CW Modulation Period", 158, n); }

void SetUSBCWModulationLow(int32_t n) { InQuiet("Setting CW Modulation Low", 159, n); }

int64_t GetUSBFlashChecksum() {
    LogUSB("Getting checksum");
    if (!Instrument.USBDeviceOpen) return -1;
    if (In(151, USBNoParameter, USBNoParameter, true) != 4) return -1;
    return Word32(0);
}

int32_t ReadUSBFlashPage(int32_t address, uint8_t* page) {
    const int32_t count = USBVendorIn(238, 0, address, USBBufferSize, true);
    std::memcpy(page, Instrument.USBBuffer.data(), USBBufferSize);
    return count;
}

void ReadUSBTestString(std::string& s) {
    In(241, Instrument.USBSegmentMode);
    s.assign(reinterpret_cast<const char*>(Instrument.USBBuffer.data()), 6);
}

uint8_t GetUSBFeatures() { return SingleByte(242); }

uint8_t GetUSBMinTimerMult() { return SingleByte(243); }

bool GetUSBIdentifierAddress(int32_t& address, uint8_t& extra) {
    if (!Instrument.USBDeviceOpen) return false;
    if (In(247, USBNoParameter, USBNoParameter, true) < 2) return false;
    address = Word16(0) + 2;
    extra = Byte(2);
    return true;
}

void WriteUSBIdentifier(const std::string& id) {
    if (id.size() != 4 || !Instrument.USBDeviceOpen) return;
    const auto c = [&id](int i) { return static_cast<int32_t>(static_cast<uint8_t>(id[i])); };
    In(248, c(0) + 256 * c(1), c(2) + 256 * c(3));
}

void GetUSBFirmwareVersion(std::array<uint8_t, 2>& version) {
    LogUSB("Checking Firmware Version");
    if (In(255) >= 0) {
        version[0] = Byte(1);
        version[1] = Byte(0);
    }
    LogUSB("Firmware V" + IntToStr(version[0]) + "." + IntToStr(version[1]) + " found");
}

int32_t GetUSBStringAscii(usb_dev_handle* handle, int32_t index, int32_t langId, int32_t size, char* buf) {
    const TLibUSBFunctions& lib = LibUSB();
    if (!handle || !Instrument.LibUSBLoaded || !lib.usb_control_msg) return -ENODEV;
    uint8_t reply[StringReplySize] = {};
    int32_t count = -1;
    try {
        count = lib.usb_control_msg(handle, StandardRequestIn, GetDescriptorRequest, 0x300 + index, langId,
                                    reinterpret_cast<char*>(reply), StringReplySize, USBStringTimeoutMs);
    } catch (...) {
        return -1;
    }
    if (count < 0) return count;
    if (count < 2 || reply[1] != StringDescriptorType) return 0;
    const int32_t bytes = std::min<int32_t>(reply[0], count);
    int32_t n = 0;
    for (int32_t i = 2; i + 1 < bytes && n < size - 1; i += 2) buf[n++] = reply[i + 1] ? '?' : static_cast<char>(reply[i]);
    if (size > 0) buf[n] = 0;
    return n;
}

}  // namespace quib
