#include "measure/SignalGenerator.h"

#include "core/FrequencyPlan.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "instrument/PowerLevels.h"
#include "instrument/UUSB.h"
#include "measure/FrequencyGrid.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

constexpr double ModulationTimerHz = 187500;

TSettingsSaver* Saver = nullptr;

bool ValidMemory(int n) { return n >= 1 && n <= 9; }

// The settings the modulation timer watches, as they are now.
TSweepState::TModulationSettings CurrentModulationSettings() {
    TSweepState::TModulationSettings now;
    now.SigGenAmp = Sweep.SigGenAmp;
    now.ModMode = Sweep.ModMode;
    now.ModFreq = Sweep.ModFreq;
    now.AMDepth = Sweep.AMDepth;
    now.ModFM = Sweep.ModFM;
    now.PulseRateCode = Sweep.PulseRateCode;
    now.PulseDutyCode = Sweep.PulseDutyCode;
    now.HWMonitor = Sweep.ModPDMon ? 1 : 0;
    now.ModPN_Low = Sweep.ModPN_Low;
    now.SigGenFreq = Sweep.SigGenFreq;
    return now;
}

// Keeps the premultiplier and its index and puts them back on every exit path: choosing the
// multipliers of the carrier must not change the sweep's premultiplier.
class TKeptPremultiplier {
public:
    TKeptPremultiplier() : Value(Core.Premultiplier), Index(Core.PremultiplierIndex) {}
    ~TKeptPremultiplier() { Restore(); }
    TKeptPremultiplier(const TKeptPremultiplier&) = delete;
    TKeptPremultiplier& operator=(const TKeptPremultiplier&) = delete;
    void Restore() const {
        Core.Premultiplier = Value;
        Core.PremultiplierIndex = Index;
    }

private:
    double Value;
    int32_t Index;
};

}  // namespace

int32_t ComputeModPrescaler(int32_t mode, double f) {
    double p = 254;
    if (f != 0) p = std::max(std::min(1.2e7 / (f * 32768), 254.0), mode == 2 ? 12.0 : 10.0);
    Sweep.ModPrescaler = SafeRound(p);
    return Sweep.ModPrescaler;
}

int32_t ModulationFrequencyWord(double f, int32_t prescaler) {
    const double period = ModulationTimerHz / prescaler;
    return SafeRound(65536 * f / period);
}

int32_t AMDegreeWord(bool am, double amDepth, int32_t level) {
    if (!am) return 0;
    return SafeRound((amDepth * 64 / 100) * 65536 * level / FullScaleLevelCode);
}

int32_t FMDegreeWord(bool fm, double deviationKHz, double effectiveClock) {
    if (!fm || !(effectiveClock > 0)) return 0;
    return SafeRound(4294967296.0 * (deviationKHz * 1000 / effectiveClock) / 127);
}

int32_t PulseRateCodeAt(int position, int maximum) {
    const double r = maximum > 0 ? double(position) / maximum : 0;
    const double c = std::pow(10.0, std::log10(4687.5) - std::log10(16383.5) + std::log10(16383.5) * r);
    return SafeRound(9375 / c);
}

std::string PulseRateText(int32_t code) {
    return Format("Pulse Rate = %8.2f Hz", {1.2e7 / (double(std::max(code, 1)) * 1280)});
}

std::string DutyCycleText(int position, int maximum) {
    const double percent = SafeRound(double(position) * 10000 / std::max(maximum, 1)) * 0.01;
    return Format("Duty Cycle = %7.2f", {percent}) + " %";
}

int32_t LowLevelCodeAt(int position) { return position <= LowLevelOffPosition ? 0 : LevelSliderToCode(position); }

std::string LowLevelText(int32_t code) {
    if (Instrument.ShowAttenuation) return "Low Att.  = " + FormatAttenuation(code, false, 0);
    return "Low Level = " + FormatAttenuation(-code, false, Instrument.MaxTX_Power) + "m";
}

bool SteppedFrequency(double editValue, double unitFactor, double deltaHz, double& result) {
    const double f = editValue * unitFactor + deltaHz;
    if (f < 0) return false;
    result = f;
    return true;
}

std::string FrequencyMemoryCaption(int n, double f) {
    if (f == 0) return IntToStr(n);
    return IntToStr(n) + ": " + FloatToStr(f / 1e6) + " MHz";
}

void StoreSigGenFrequencyMemory(int n) {
    if (ValidMemory(n)) Sweep.SigGenFreqMemories[size_t(n)] = Sweep.SigGenFreq;
}

bool SigGenFrequencyMemory(int n, double& f) {
    if (!ValidMemory(n) || !(Sweep.SigGenFreqMemories[size_t(n)] > 0)) return false;
    f = Sweep.SigGenFreqMemories[size_t(n)];
    return true;
}

void StoreSigGenLevelMemory(int n) {
    if (ValidMemory(n)) Sweep.SigGenLevelMemories[size_t(n)] = Sweep.SigGenAmp;
}

bool SigGenLevelMemory(int n, int32_t& code) {
    if (!ValidMemory(n)) return false;
    const int32_t stored = Sweep.SigGenLevelMemories[size_t(n)];
    if (stored < 0 || stored > FullScaleLevelCode) return false;
    code = stored;
    return true;
}

void SetSigGenLO(bool loOn) {
    Sweep.SigGenFreqLO = loOn ? Sweep.SigGenFreq + App.IFFrequency : 0;
    Sweep.SigGenLOAmp = loOn ? FullScaleLevelCode : 0;
}

std::string ProgramSigGenFrequency(double f, bool outputOn, bool loOn) {
    TKeptPremultiplier kept;
    Sweep.SigGenFreq = f;
    SetSigGenLO(loOn);
    Core.DDS2Freq = outputOn ? f : 0;
    Core.DDS1Freq = Sweep.SigGenFreqLO;
    SelectClockMultipliers(f);
    if (!Core.AutoPremultiplier) kept.Restore();
    std::string status;
    if (Core.DebugLevel >= 1)
        status = "M1=" + IntToStr(Core.DDS1Mult) + "  M2=" + IntToStr(Core.DDS2Mult) + "  P=" + FloatToStr(Core.Premultiplier);
    if (outputOn && Sweep.ModMode == 0) SetDDSFrequenciesAt(Core.Premultiplier);
    Core.DDS2Freq = f;
    return status;
}

void PrepareSigGenOutput(bool thru) {
    if (App.ControlMode == ControlModeUSB)
        SetUSBSwitchBox(Sweep.SigGenPort != 0 ? App.ReverseSwitchBit : App.ForwardSwitchBit);
    SetUSBS11S21Switch(thru ? Sweep.TransmissionSwitchBit : Sweep.ReflectionSwitchBit);
    SetUSBStackLimit(Sweep.ModStack + StackLimitBase);
    SetUSBModulationDelay(Sweep.ModDelay);
}

void ApplySigGenLevel(int32_t code, bool outputOn, bool singleSweepDown) {
    Sweep.SigGenAmp = code;
    if (Sweep.ModMode == 0 && !singleSweepDown && outputOn) SetUSBPowerLevels(Sweep.SigGenAmp, Sweep.SigGenLOAmp);
    UpdateTXLevelLabels();
}

void InvalidateModulationCache() { Sweep.ModulationCache = TSweepState::TModulationSettings{}; }

bool ModulationTickDue(bool outputOn) {
    return !App.StartingUp && Sweep.ModMode > 0 && Instrument.ModulationAvailable &&
           Instrument.USBDeviceOpen && App.ControlMode != ControlModeNoModulation && outputOn;
}

void SendModFrequency() {
    ComputeModPrescaler(Sweep.ModMode, Sweep.ModFreq);
    SetUSBModulationFrequency(ModulationFrequencyWord(Sweep.ModFreq, Sweep.ModPrescaler));
}

void SendAMDegree() { SetUSBAMDegree(AMDegreeWord(Sweep.ModMode == 1, Sweep.AMDepth, Sweep.SigGenAmp)); }

void SendFMDegree() { SetUSBFMDegree(FMDegreeWord(Sweep.ModMode == 2, Sweep.ModFM, Core.EffectiveClock)); }

void SetCarrierOnly(bool loOn) {
    const int32_t mode = Sweep.ModMode;
    Sweep.ModMode = 0;
    ProgramSigGenFrequency(Sweep.SigGenFreq, true, loOn);
    Sweep.ModMode = mode;
}

void StartModulation() {
    if (!Sweep.ModPDMon)
        SetUSBSwitchBoxAux(0);
    else if (Sweep.ModMode == 3 && Sweep.PulseDutyCode == Sweep.PulseRateCode)
        // The duty-cycle slider at its end: the monitor output shows the carrier without pulses.
        SetUSBSwitchBoxAux(4);
    if (Sweep.ModMode != 3) {
        SetUSBCWPeriodC(0);
        ComputeModPrescaler(Sweep.ModMode, Sweep.ModFreq);
        StartUSBModulation(Sweep.ModPrescaler);
        return;
    }
    SetUSBCWPeriodC((Sweep.ModPDMon ? 4 : 0) + 1);
    StartUSBModulation(PulsedCWStart);
}

bool SendModulationChanges(TSignalGeneratorView& view) {
    const TSweepState::TModulationSettings now = CurrentModulationSettings();
    const TSweepState::TModulationSettings& sent = Sweep.ModulationCache;
    const bool stopped = !(now == sent);
    if (stopped && !view.SetModulationMode(0)) return false;

    if (now.SigGenFreq != sent.SigGenFreq) SetCarrierOnly(view.LOOn());
    if (now.ModFreq != sent.ModFreq) SendModFrequency();
    if (now.SigGenAmp != sent.SigGenAmp) {
        SetUSBAMAmplitude(Sweep.SigGenAmp);
        SetUSBPowerLevels(Sweep.SigGenAmp, Sweep.SigGenLOAmp);
        SendAMDegree();
    }
    if (now.AMDepth != sent.AMDepth) SendAMDegree();
    if (now.ModFM != sent.ModFM) SendFMDegree();
    if (now.ModPN_Low != sent.ModPN_Low) SetUSBCWModulationLow(Sweep.ModPN_Low);
    if (now.PulseRateCode != sent.PulseRateCode) SetUSBCWPeriodA(Sweep.PulseRateCode);
    if (now.PulseDutyCode != sent.PulseDutyCode) SetUSBCWPeriodB(Sweep.PulseDutyCode);
    if (now.ModMode != sent.ModMode) {
        SetCarrierOnly(view.LOOn());
        SendModFrequency();
        SendAMDegree();
        SendFMDegree();
        SetUSBPowerLevels(Sweep.SigGenAmp, Sweep.SigGenLOAmp);
    }
    Sweep.ModulationCache = now;

    if (stopped) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        StartModulation();
    }
    return true;
}

void SetSettingsSaver(TSettingsSaver* saver) { Saver = saver; }

TSettingsSaver* SettingsSaver() { return Saver; }

}  // namespace quib
