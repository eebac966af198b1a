// emulator/model/DeviceUnderTest.h
#pragma once
#include "emulator/model/EmulatorConfig.h"

#include <complex>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

using TPhasor = std::complex<double>;

// The scattering parameters of a two-port at one frequency, against 50 ohms.
struct TSParameters {
    TPhasor S11, S21, S12, S22;
};

// A Touchstone file (version 1) as read: points in ascending frequency.
struct TTouchstone {
    int Ports = 0;  // 1 or 2
    std::vector<double> Frequencies;  // Hz
    std::vector<TSParameters> Points;  // one-ports fill S11 only
};

// Reads the text of a ".s1p" (Ports 1) or ".s2p" (Ports 2) file: the option line
// "# [Hz|kHz|MHz|GHz] S [DB|MA|RI] [R n]" (defaults GHz, MA, 50 ohms), "!" comments, data lines
// of the frequency and the parameters (two-ports in the order S11 S21 S12 S22). A reference
// impedance other than 50 ohms is converted to 50. The noise data that may follow a two-port's
// S-parameters (where the frequency stops rising) is skipped. False, with Error set, for
// parameters other than S, keywords of later versions, numbers that do not read, a count that is
// no whole number of points, frequencies that do not rise, or more than MaxTouchstonePoints.
constexpr size_t MaxTouchstonePoints = 100000;
bool ParseTouchstone(std::string_view text, int ports, TTouchstone& out, std::string& error);
// The same for a file; the number of ports comes from the extension.
bool ReadTouchstoneFile(const std::string& fileName, TTouchstone& out, std::string& error);
// Linear interpolation of real and imaginary parts between the neighbouring points; outside the
// file's range the nearest point holds.
TSParameters InterpolateTouchstone(const TTouchstone& data, double hz);

// What is connected to the analyzer's two ports.
class TDeviceUnderTest {
public:
    // The device a configuration names. A Touchstone file that cannot be read leaves both ports
    // open, as if nothing were connected; Problem() then says why.
    static std::shared_ptr<const TDeviceUnderTest> FromConfig(const TEmulatorConfig& config);

    TSParameters At(double hz) const;
    const std::string& Problem() const { return Error; }

private:
    TDutKind Kind = TDutKind::Open;
    std::shared_ptr<const TTouchstone> File;
    std::string Error;
};

// The calibration standards of the host's default kit (ideal: open +1, short -1, a 50-ohm load,
// a thru without loss or delay), connected to both ports; the thru joins them.
TSParameters StandardSParameters(TDutKind kind);

// The built-in demo two-port: a five-resonator band-pass filter around 14.1 MHz with 2 MHz
// bandwidth and lossy inductors (about 1 dB insertion loss), deep in its stop band at 5 MHz.
TSParameters DemoBandPass(double hz);

}  // namespace quib
