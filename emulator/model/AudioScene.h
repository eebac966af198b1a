// emulator/model/AudioScene.h
#pragma once
#include "emulator/model/DeviceUnderTest.h"
#include "emulator/model/EmulatorConfig.h"
#include "emulator/model/ErrorBox.h"
#include "emulator/model/SweepProgram.h"

#include <cstdint>
#include <memory>

namespace quib {

class TEmulatedInstrument;

// Levels at the codec input, as fractions of the codec's full scale (before its gain).
constexpr double SignalLevel = 0.5;        // the reference tone at full generator levels
constexpr double FeedthroughLevel = 0.1;   // the LO leaking through while the RF generator is off
constexpr double SyncPulseLevel = 0.5;     // the sync pulse and the end mark, on both channels
constexpr int SyncPulseFrames = 8;
// The measurement tone while ForceOverload is set: four times what the codec can take.
constexpr double OverloadLevel = 2.0;
// The codec's band: tones outside it are filtered away.
constexpr double LowestToneHz = 10;
constexpr double HighestToneFraction = 0.45;  // of the sample rate

// The complex amplitudes of the three receiver outputs. A channel carries
// Re{V e^(-j Psi)} with Psi the stream's phase ramp, so the host's single-bin detector reads V
// and the quotient of two channels is the quotient of their phasors.
struct TReceiverPhasors {
    TPhasor Reference;  // left channel of both codecs
    TPhasor Main;       // right channel of the main codec: the receiver the switches select
    TPhasor Aux;        // right channel of the aux codec: always the transmission receiver
};

enum class TSceneKind { Quiet, Sweep, Tone };

// What the device sends to its codecs in one state: silence (noise only), a sweep as it runs
// from its sync pulse, or a steady tone (fixed DDS frequencies). Immutable once built, shared by
// the streams that play it.
//
// A sweep, counted in frames from its sync pulse: the pulse fills frames 0..7 of slot 0 (the
// rest of the slot is silent), then every slot of the sweep program carries the IF tone with the
// phasors of its RF frequency; after the last point's slot comes the end mark (the same pulse),
// then silence. Slot j starts at frame round(j * SlotTicks * rate / 187500): the device timer
// and the codec run from one clock.
class TAudioScene {
public:
    // The scene of the instrument's present state: a sweep (as started by its last request
    // 13), the fixed frequencies of request 4, or silence.
    static std::shared_ptr<const TAudioScene> Build(const TEmulatedInstrument& instrument, const TEmulatorConfig& config,
                                                    std::shared_ptr<const TDeviceUnderTest> dut);
    // Silence with the configuration's noise.
    static std::shared_ptr<const TAudioScene> Quiet(const TEmulatorConfig& config);
    // The parallel-port analyzer's steady tone: its DDS pair at LO and RF (Hz; 0 for a chip that
    // is off or powered down gives silence), the detector relay in the transmission position or
    // not, the test set in reverse or not. The reference receiver hears the RF generator through
    // the reference path, the measurement receiver through the device under test and the error
    // box, both at full generator level.
    static std::shared_ptr<const TAudioScene> ParallelTone(const TEmulatorConfig& config,
                                                           std::shared_ptr<const TDeviceUnderTest> dut,
                                                           double loHz, double rfHz, bool transmission,
                                                           bool reverse);

    TSceneKind Kind = TSceneKind::Quiet;
    double ToneHz = 0;           // frequency of the IF tone; 0 for none
    double NoiseRms = 0;         // fraction of full scale, 0 without noise
    bool ForceOverload = false;

    // Tone: the steady phasors.
    TReceiverPhasors Tone;

    // Sweep.
    TSweepPlan Plan;
    bool Marks = false;     // sync pulse and end mark (absent while the power is off or DropSync)
    bool Audible = false;   // the points' tones
    int64_t SlotTicks() const { return Plan.Timing().SlotTicks(); }
    int64_t EndSlot() const { return Plan.PointCount() > 0 ? Plan.EndSlot() : 0; }  // 0: the pulse alone
    // The phasors during slot j of the sweep (0 in the sync slot and from the end on).
    TReceiverPhasors SlotPhasors(int64_t slot) const;
    // The phasors of the swept receivers at an RF frequency.
    TReceiverPhasors PhasorsAt(double rfHz) const;

private:
    std::shared_ptr<const TDeviceUnderTest> Dut;
    TErrorBoxKind Box = TErrorBoxKind::Typical;
    bool Transmission = false;  // the detector switch
    bool Reverse = false;       // the direction switch
    double Amplitude = 0;       // reference level at the codec input
};

// The first frame of sweep slot j, counted from the sync pulse, at a sample rate.
int64_t SlotStartFrame(int64_t slot, int64_t slotTicks, int32_t rate);

}  // namespace quib
