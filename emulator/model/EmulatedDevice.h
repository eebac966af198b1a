// emulator/model/EmulatedDevice.h
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quib {

// The eight bytes of a USB control request as they travel on the bus (wLength is the size of
// the data stage the host offers or sends).
struct TUsbSetup {
    uint8_t RequestType = 0;
    uint8_t Request = 0;
    uint16_t Value = 0;
    uint16_t Index = 0;
    uint16_t Length = 0;
    bool IsIn() const { return (RequestType & 0x80) != 0; }
    int Type() const { return RequestType & 0x60; }  // 0x00 standard, 0x20 class, 0x40 vendor
};

// Negative results of a control transfer, as the Linux USB stack reports them.
enum TUsbError : int {
    UsbErrNoEntry = -2,     // ENOENT: no such endpoint
    UsbErrIO = -5,          // EIO
    UsbErrBadHandle = -9,   // EBADF
    UsbErrNoDevice = -19,   // ENODEV: unplugged
    UsbErrInvalid = -22,    // EINVAL
    UsbErrTooBig = -27,     // EFBIG
    UsbErrStall = -32,      // EPIPE: the device refused the request
    UsbErrNoData = -61,     // ENODATA
};

struct TEmulatedEndpoint {
    uint8_t Address = 0x81;
    uint8_t Attributes = 3;  // interrupt
    uint16_t MaxPacketSize = 8;
    uint8_t Interval = 10;
};

struct TEmulatedInterface {
    uint8_t Number = 0;
    uint8_t Class = 0;
    uint8_t SubClass = 0;
    uint8_t Protocol = 0;
    std::vector<TEmulatedEndpoint> Endpoints;
};

struct TEmulatedConfig {
    uint8_t Value = 1;
    uint8_t Attributes = 0x80;  // bus powered
    uint8_t MaxPower = 50;      // units of 2 mA
    std::vector<TEmulatedInterface> Interfaces;
};

// Identity of a device: what its device descriptor says.
struct TDeviceIdentity {
    uint16_t BcdUSB = 0x0110;
    uint8_t DeviceClass = 0;
    uint8_t DeviceSubClass = 0;
    uint8_t DeviceProtocol = 0;
    uint8_t MaxPacketSize0 = 8;
    uint16_t VendorID = 0;
    uint16_t ProductID = 0;
    uint16_t BcdDevice = 0;
    uint8_t IManufacturer = 0;
    uint8_t IProduct = 0;
    uint8_t ISerialNumber = 0;
};

// A USB device on the emulated bus: its descriptors and the standard requests every device
// answers on its default pipe. Devices with vendor requests derive from it.
class TEmulatedDevice {
public:
    TEmulatedDevice(const TDeviceIdentity& identity, const TEmulatedConfig& config);
    virtual ~TEmulatedDevice() = default;

    const TDeviceIdentity& Identity() const { return DeviceIdentity; }
    const TEmulatedConfig& Config() const { return Configuration; }

    // Sets the text of string descriptor index (1..255); an empty text removes it.
    void SetString(uint8_t index, const std::string& text);

    // One control transfer on the default pipe. For IN requests the device writes at most
    // setup.Length bytes into data; for OUT requests data holds setup.Length bytes. Returns
    // the number of bytes moved or a negative TUsbError.
    int ControlTransfer(const TUsbSetup& setup, uint8_t* data);

    std::vector<uint8_t> DeviceDescriptor() const;
    std::vector<uint8_t> ConfigDescriptor() const;  // with its interfaces and endpoints
    // String descriptor: index 0 lists the languages (US English only), others the texts in
    // UTF-16LE; none when the device has no such string.
    virtual std::optional<std::vector<uint8_t>> StringDescriptor(uint8_t index) const;

    uint8_t CurrentConfiguration() const { return ActiveConfiguration; }

protected:
    // Requests of class or vendor type. The plain device refuses them all.
    virtual int OtherRequest(const TUsbSetup& setup, uint8_t* data);
    // Copies reply into data, cut to the size the host offered; returns the bytes moved.
    static int Reply(const TUsbSetup& setup, uint8_t* data, const std::vector<uint8_t>& reply);

private:
    int StandardRequest(const TUsbSetup& setup, uint8_t* data);

    TDeviceIdentity DeviceIdentity;
    TEmulatedConfig Configuration;
    std::vector<std::string> Strings;  // index 1..255 at position index
    uint8_t ActiveConfiguration = 0;
};

// UTF-16LE string descriptor of a single-byte text (each byte one character).
std::vector<uint8_t> MakeStringDescriptor(const std::string& text);

}  // namespace quib
