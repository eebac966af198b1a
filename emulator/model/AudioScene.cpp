// emulator/model/AudioScene.cpp
#include "emulator/model/AudioScene.h"

#include "emulator/model/EmulatedInstrument.h"

#include <cmath>

namespace quib {

namespace {

double NoiseRmsOf(const TEmulatorConfig& config) { return config.NoiseOff ? 0 : std::pow(10.0, config.NoiseDb / 20); }

}  // namespace

int64_t SlotStartFrame(int64_t slot, int64_t slotTicks, int32_t rate) {
    // round(slot * ticks * rate / 187500) without leaving integers.
    const int64_t timer = int64_t(DeviceTimerHz);
    return (2 * slot * slotTicks * rate + timer) / (2 * timer);
}

std::shared_ptr<const TAudioScene> TAudioScene::Quiet(const TEmulatorConfig& config) {
    auto scene = std::make_shared<TAudioScene>();
    scene->NoiseRms = NoiseRmsOf(config);
    return scene;
}

std::shared_ptr<const TAudioScene> TAudioScene::Build(const TEmulatedInstrument& instrument,
                                                      const TEmulatorConfig& config,
                                                      std::shared_ptr<const TDeviceUnderTest> dut) {
    auto scene = std::make_shared<TAudioScene>();
    const TVolatileState& live = instrument.Live;
    scene->NoiseRms = NoiseRmsOf(config);
    scene->ForceOverload = config.ForceOverload;
    scene->Dut = dut ? std::move(dut) : TDeviceUnderTest::FromConfig(config);
    scene->Box = config.ErrorBox;
    scene->Transmission = (live.Switches & SwitchDetectorBit) != 0;
    scene->Reverse = (live.Switches & SwitchDirectionBit) == 0;
    const bool rfOn = (live.DDSOffMask & 1) == 0, loOn = (live.DDSOffMask & 2) == 0;
    const double tx = live.TXLevel / double(FullLevel), lo = live.LOLevel / double(FullLevel);
    scene->Amplitude = SignalLevel * tx * lo;
    if (!live.PowerOn) return scene;

    // The state of the last request: a sweep without points still sends its pulse, although
    // the device counts it as ended at once.
    const TRunState run = live.Run;
    if (run == TRunState::Sweep) {
        scene->Kind = TSceneKind::Sweep;
        scene->Plan = instrument.SweepPlan();
        scene->Marks = !live.SyncDropped;
        // A sweep whose audio is lost carries no tone either: the host's sync search would
        // take the first tone for the pulse.
        scene->Audible = !live.SyncDropped && rfOn && loOn;
        scene->ToneHz = std::abs(scene->Plan.IFFrequency());
        return scene;
    }
    if (run != TRunState::CW || !loOn) return scene;

    const double loHz = instrument.FixedDDSFrequency(true);
    const double rfHz = instrument.FixedDDSFrequency(false);
    if (rfOn && rfHz > 0) {
        scene->Kind = TSceneKind::Tone;
        scene->ToneHz = std::abs(loHz - rfHz);
        scene->Tone = scene->PhasorsAt(rfHz);
    } else if (loHz > 0) {
        // Without a stimulus only the LO leaks into both receivers.
        const double level = FeedthroughLevel * lo;
        scene->Kind = TSceneKind::Tone;
        scene->ToneHz = loHz;
        scene->Tone = {level, level, level};
    }
    return scene;
}

std::shared_ptr<const TAudioScene> TAudioScene::ParallelTone(const TEmulatorConfig& config,
                                                             std::shared_ptr<const TDeviceUnderTest> dut,
                                                             double loHz, double rfHz, bool transmission,
                                                             bool reverse) {
    auto scene = std::make_shared<TAudioScene>();
    scene->NoiseRms = NoiseRmsOf(config);
    scene->ForceOverload = config.ForceOverload;
    scene->Dut = dut ? std::move(dut) : TDeviceUnderTest::FromConfig(config);
    scene->Box = config.ErrorBox;
    scene->Transmission = transmission;
    scene->Reverse = reverse;
    scene->Amplitude = SignalLevel;
    if (loHz > 0 && rfHz > 0) {
        scene->Kind = TSceneKind::Tone;
        scene->ToneHz = std::abs(loHz - rfHz);
        scene->Tone = scene->PhasorsAt(rfHz);
    }
    return scene;
}

TReceiverPhasors TAudioScene::PhasorsAt(double rfHz) const {
    const TSParameters s = Dut ? Dut->At(rfHz) : StandardSParameters(TDutKind::Open);
    const TErrorTerms e = ErrorTermsAt(Box, rfHz, Reverse);
    const TPhasor reference = Amplitude * ReferencePathAt(Box, rfHz);
    TReceiverPhasors p{reference, reference * RawQuotient(s, e, Transmission, Reverse),
                       reference * RawQuotient(s, e, true, Reverse)};
    if (ForceOverload && Amplitude > 0) {
        // The measurement inputs are overdriven: their tone keeps its phase, not its level.
        p.Main = std::polar(OverloadLevel, std::arg(p.Main));
        p.Aux = std::polar(OverloadLevel, std::arg(p.Aux));
    }
    return p;
}

TReceiverPhasors TAudioScene::SlotPhasors(int64_t slot) const {
    if (!Audible || slot < 1 || slot >= EndSlot()) return {};
    return PhasorsAt(Plan.SlotFrequency(slot));
}

}  // namespace quib
