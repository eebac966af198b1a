// core/DdsHardware.h
#pragma once
#include <array>
#include <cstdint>

namespace quib {

// The vendor request that sets both DDS of the USB analyzer to fixed frequencies: the data of
// request 76 and the wValue of the request 4 that follows it.
struct TUSBDDSRequest {
    std::array<uint8_t, 8> Words{};  // LO tuning word, then RF tuning word, little-endian
    uint16_t Multipliers = 0;        // RF multiplier + 256 * LO multiplier
    double EffectiveRFClock = 0;     // Hz, MultRF * DDS2Clock * Premultiplier
};

// Forms the request for LO frequency f1 and RF frequency f2 (Hz). Both DDS of the USB models run
// from DDS2Clock times Premultiplier, each with its own multiplier; a tuning word is
// |round(2^32 * f / (mult * DDS2Clock * Premultiplier))| with ties to even. A word that cannot
// be formed (a zero clock or multiplier) is 0, and one beyond 32 bits is 0xFFFFFFFF.
TUSBDDSRequest BuildUSBDDSRequest(int32_t multRF, int32_t multLO, double f1, double f2);

// The requests that the frequency-plan and level helpers send to the USB analyzer. The USB
// device layer implements them with its transfer and failure rules; tests install a recording
// fake. Each is called from the GUI thread only.
class TDDSHardware {
public:
    virtual ~TDDSHardware() = default;
    // Stops a running sweep, sends the request and returns USBDeviceOpen as it was on entry
    // (False when the device was not open).
    virtual bool SetUSBDDS(const TUSBDDSRequest& request) = 0;
    // Sends PremultiplierIndex and AutoPremultiplier of the program state (nothing while the
    // index is negative). May throw the no-device error.
    virtual void SetUSBPreMult() = 0;
    virtual void SetUSBS11S21Switch(int32_t n) = 0;
    // Read-backs of the programmed DDS for the zero-span frequency error.
    virtual uint32_t GetUSBDDSWord() = 0;
    virtual uint8_t GetUSBDDSMultiplier() = 0;
    virtual uint8_t GetUSBPreMultIndex() = 0;
    // Degrees Celsius with one decimal; -300 when the reading fails.
    virtual double GetUSBTemperature() = 0;
};

// The installed implementation; null when none is, and then the helpers send nothing and
// report failure.
TDDSHardware* DDSHardware();
void SetDDSHardware(TDDSHardware* hardware);

}  // namespace quib
