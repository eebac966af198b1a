// emulator/model/QF6TDetectors.h
#pragma once
#include "emulator/model/DeviceUnderTest.h"
#include "emulator/model/EmulatorConfig.h"

#include <cstdint>
#include <memory>

namespace quib {

// The second family's two detectors. Each mixes the RF generator's signal, as it comes back
// from the device under test, with the LO generator and converts the DC result: a converter
// reading is v = round(g Re{M e^(j (theta_RF - theta_LO))}) + offset + noise, g = 2^26 counts,
// M the quotient the detector's bridge sees (emulator-model's error box; M = S without one),
// clamped to [-2^28, 2^28 - 1]. The host's readings are therefore 2^19 M (plus the converter's
// midscale in the basic modes), which a calibration maps to S.
//
// Wiring: with the test box forward detector 1 reads M11 and detector 2 M21, reversed detector 1
// M12 and detector 2 M22. An RF-IV box in either position lets detector 2 read the current
// I = 2/(1 + z) and detector 1 the voltage V = 2z/(1 + z) of the port-1 load z = (1+G)/(1-G),
// G its error-boxed reflection. With QF6THarmonics=all each detector also answers harmonics
// 2..7 of the RF, each weighted 1/h.

constexpr double QF6TGain = 67108864.0;        // 2^26 counts per unit of M
constexpr int32_t QF6TReadingLimit = 1 << 28;  // |v| stays below

// The converter word of a reading: 2^29 + v (bit 31, the end-of-conversion flag, and bit 30
// zero), the same word the USB interface answers with.
constexpr uint32_t QF6TWordOf(int32_t v) { return uint32_t(int64_t(1) << 29) + uint32_t(v); }

// What the detectors see at a conversion's start.
struct TQF6TStimulus {
    double LOHz = 0;
    int LOPhaseCode = 0;  // 0..31, 11.25 degrees a step
    double RFHz = 0;
    int RFPhaseCode = 0;
    bool Reverse = false;      // the test box's position
    double Attenuation = 1;    // the stimulus' amplitude factor (the USB interface's attenuator)
    double Seconds = 0;        // the conversion's start, for a beat between unequal LO and RF
};

// Random numbers of the converter noise; one stream per board.
class TQF6TNoise {
public:
    explicit TQF6TNoise(uint64_t seed = 0x51F6) : State(seed) {}
    double Gauss();

private:
    uint64_t State;
    double Spare = 0;
    bool HasSpare = false;
};

// Reading v of detector 1 or 2 (clamped) for the configuration's device under test, error box,
// test box, harmonics and noise.
int32_t QF6TDetectorReading(const TEmulatorConfig& config, const TDeviceUnderTest& dut, int detector,
                            const TQF6TStimulus& stimulus, TQF6TNoise& noise);

// Conversion time in ns of rate setting 1..10 (the host's ADC_Rate): 0.45 ms for the two fastest
// settings, so that two conversions fit into one 1 ms tick, else the host's table time less
// 0.25 ms; 0 with Speed=fast.
int64_t QF6TConversionNs(const TEmulatorConfig& config, int rateSetting);

// The rate setting 1..10 of a five-bit rate code as the converters receive it, code bit 0 (the
// first clocked in) first; 3 for a code of no setting.
int QF6TRateSettingOfCode(const uint8_t bits[5]);

}  // namespace quib
