#include "core/FrequencyPlan.h"

#include "state/AppState.h"
#include "core/Conversions.h"
#include "core/DdsHardware.h"
#include "core/DdsSerial.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "platform/Dialogs.h"
#include "platform/ParallelPort.h"

#include <algorithm>
#include <cmath>

namespace quib {

double CalcLOFrequency(double f, double ifFreq) {
    const auto& p = Core.FrequencyPlan;
    return p[0] * f + p[1] + p[2] * ifFreq;
}

double CalcRFFrequency(double f, double ifFreq) {
    const auto& p = Core.FrequencyPlan;
    return p[3] * f + p[4] + p[5] * ifFreq;
}

void ResetFrequencyPlan() {
    auto& p = Core.FrequencyPlan;
    p[0] = 1;
    p[1] = 0;
    p[2] = 1;
    p[3] = 1;
    p[4] = 0;
    p[5] = 0;
}

double GetIFFrequency() { return (App.IFFrequency + App.IFOffset) * Core.LOInjection; }

void UpdateFrequencyPlan() {
    auto& p = Core.FrequencyPlan;
    switch (App.OperationMode) {
        case OperationModeNetworkAnalyzer:
        case OperationModeExternalBridge:
        case OperationModeRFIV:
        case OperationModeTwoBridges:
            if (Sweep.OfsSweepMode != 0)
                p = Core.OffsetPlan;
            else
                ResetFrequencyPlan();
            break;
        case OperationModeSpectrumAnalyzer:
            switch (App.SASubMode) {
                case 0:  // receiver at the displayed frequency: LO = F, RF = F + offset - IF
                    p[0] = 1, p[1] = 0, p[2] = 0, p[3] = 1, p[4] = Sweep.SA_F_Offset, p[5] = -1;
                    break;
                case 1:  // transmitter at the displayed frequency: LO = F - offset + IF, RF = F
                    p[0] = 1, p[1] = -Sweep.SA_F_Offset, p[2] = 1, p[3] = 1, p[4] = 0, p[5] = 0;
                    break;
                case 2:
                    p = Core.OffsetPlan;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    // LO / RF ratio; a plan without RF term keeps the previous ratio.
    const double ratio = p[0] / p[3];
    if (std::isfinite(ratio)) p[6] = ratio;
    // LO - p6 RF is the same for every F: the offset (p1 - p6 p4) + (p2 - p6 p5) IF, here in
    // tuning-word units of the RF DDS clock. A clock of 0 keeps the previous word.
    const double word = (GetIFFrequency() * (p[2] - p[6] * p[5]) + (p[1] - p[6] * p[4])) / Core.DDS2Clock * 4294967296.0;
    if (std::isfinite(word)) p[7] = word;
}

double SliderPositionToMs(int pos) {
    pos = std::clamp(pos, 0, 400);
    if (pos <= 100) return pos / 25.0;
    if (pos <= 200) return 4 + 6.0 * (pos - 100) / 100;
    if (pos <= 300) return 10 + 30.0 * (pos - 200) / 100;
    return 40 + 60.0 * (pos - 300) / 100;
}

void USBTimerForValue(int32_t n, int32_t& count, int32_t& prescaler) {
    count = n;
    prescaler = 125;
    if (n == -1) {
        count = 1;
        prescaler = Instrument.USBMinTimerMult;
    } else if (n == 0) {
        count = 1;
        prescaler = 63;
    }
}

double SliderToTimePerPoint(int pos) {
    const double t = SliderPositionToMs(pos);
    switch (App.ControlMode) {
        case ControlModeLPT0:
        case ControlModeLPT1:
            return SafeRound(0.99 * t + 1);  // whole milliseconds of the port's sweep timer
        case ControlModeUSB: {
            // The instrument's timer runs at 187.5 kHz: count a times prescaler b.
            int32_t a = 0, b = 0;
            USBTimerForValue(SafeRound(1.51 * t - 1), a, b);
            return b * a / 187.5;
        }
    default: return t;
    }
}

int TimePerPointToSlider(double t) {
    for (int pos = 0; pos <= 400; ++pos)
        if (SliderToTimePerPoint(pos) >= t) return pos;
    return 400;
}

int32_t FindPremultiplierIndex(double p) {
    int32_t index = -1;
    for (int32_t i = 0; i <= 8; ++i)
        if (Core.PremultiplierTable[i] == p) index = i;
    return index;
}

namespace {

// Saves the premultiplier index and value and restores them on every exit path.
class TPremultiplierGuard {
public:
    TPremultiplierGuard() : Index(Core.PremultiplierIndex), Value(Core.Premultiplier) {}
    ~TPremultiplierGuard() {
        Core.PremultiplierIndex = Index;
        Core.Premultiplier = Value;
    }
    TPremultiplierGuard(const TPremultiplierGuard&) = delete;
    TPremultiplierGuard& operator=(const TPremultiplierGuard&) = delete;

private:
    int32_t Index;
    double Value;
};

enum class TPremultHandling { None, First, At };

bool IsAD985x(uint8_t type) { return type == DDSTypeAD9850 || type == DDSTypeAD9851; }

void SetOutputs() {
    Core.DDS2Output = Core.DDS2Off ? 0 : Core.DDS2Freq;
    Core.DDS1Output = Core.DDS1Off ? 0 : Core.DDS1Freq;
}

bool SendUSBDDS() {
    TDDSHardware* hardware = DDSHardware();
    if (!hardware) return false;
    return hardware->SetUSBDDS(BuildUSBDDSRequest(Core.DDS2Mult, Core.DDS1Mult, Core.DDS1Output, Core.DDS2Output));
}

bool ProgramDDS(TPremultHandling handling, double p) {
    SetOutputs();
    if (IsParallelPortControl(App.ControlMode)) {
        if (IsAD985x(Core.DDS1Type) && IsAD985x(Core.DDS2Type))
            LoadAD985xPair();
        else if (Core.DDS1Type == DDSTypeAD9951 && Core.DDS2Type == DDSTypeAD9951)
            UpdateAD9951Pair();
        return true;  // mixed types program nothing
    }
    if (handling == TPremultHandling::None || !Core.AutoPremultiplier) return SendUSBDDS();

    TPremultiplierGuard guard;
    if (handling == TPremultHandling::First) {
        Core.PremultiplierIndex = 0;
        Core.Premultiplier = Core.PremultiplierTable[0];
    } else {
        Core.PremultiplierIndex = FindPremultiplierIndex(p);
        Core.Premultiplier = p;
    }
    const bool result = SendUSBDDS();
    if (TDDSHardware* hardware = DDSHardware()) hardware->SetUSBPreMult();
    return result;
}

}  // namespace

bool SetDDSFrequencies() { return ProgramDDS(TPremultHandling::First, 0); }
bool SetDDSFrequenciesDirect() { return ProgramDDS(TPremultHandling::None, 0); }
bool SetDDSFrequenciesAt(double p) { return ProgramDDS(TPremultHandling::At, p); }

void UpdateEffectiveClock(double p) {
    if (!Core.AutoPremultiplier) {
        Core.EffectiveClock = Core.DDS2Clock * Core.Premultiplier * Core.DDS2Mult;
        return;
    }
    TPremultiplierGuard guard;
    Core.PremultiplierIndex = FindPremultiplierIndex(p);
    Core.Premultiplier = p;
    Core.EffectiveClock = Core.DDS2Clock * Core.Premultiplier * Core.DDS2Mult;
    if (TDDSHardware* hardware = DDSHardware()) hardware->SetUSBPreMult();
}

void ApplySignalGeneratorFrequencies(const std::function<void(double)>& selectClockMultipliers) {
    const double savedPremultiplier = Core.Premultiplier;
    const int32_t savedIndex = Core.PremultiplierIndex;
    const double savedDDS2Freq = Core.DDS2Freq;
    Core.DDS2Freq = Sweep.SigGenFreq;
    Core.DDS1Freq = Sweep.SigGenFreqLO;
    if (selectClockMultipliers) selectClockMultipliers(savedDDS2Freq);
    if (!Core.AutoPremultiplier) {
        Core.Premultiplier = savedPremultiplier;
        Core.PremultiplierIndex = savedIndex;
    }
    UpdateEffectiveClock(savedPremultiplier);
    Core.DDS2Freq = savedDDS2Freq;
    Core.Premultiplier = savedPremultiplier;
    Core.PremultiplierIndex = savedIndex;
}

void SetS11S21Switch() {
    if (App.ControlMode == ControlModeUSB) {
        // Transmission when the detector bits of the control byte are those of the transmission
        // position; the instrument gets the switch bit of that position.
        const uint8_t mask = Sweep.ReflectionControlBits | Sweep.TransmissionControlBits;
        const bool transmission = (Core.ControlByte & mask) == Sweep.TransmissionControlBits;
        if (TDDSHardware* hardware = DDSHardware())
            hardware->SetUSBS11S21Switch(transmission ? Sweep.TransmissionSwitchBit : Sweep.ReflectionSwitchBit);
        return;
    }
    if (App.ControlMode > ControlModeUSB) return;
    // On the parallel port the switch bits travel in the upper nibble of every port byte: load
    // the DDS pair again to put them out.
    SetOutputs();
    EnableDirectPortAccess(static_cast<uint16_t>(Core.LPTAddress));
    if (IsAD985x(Core.DDS1Type) && IsAD985x(Core.DDS2Type))
        InitAD985xPair();
    else if (Core.DDS1Type == DDSTypeAD9951 && Core.DDS2Type == DDSTypeAD9951)
        InitAD9951Pair();
}

double GetDDSFrequencyError() {
    if (App.InstrumentType < BuiltInModel2 || IsParallelPortControl(App.ControlMode) || App.StartingUp ||
        !Instrument.USBDeviceOpen)
        return 0;
    if (Sweep.FStart != Sweep.FStop || Sweep.FStart == 0) return 0;
    TDDSHardware* hardware = DDSHardware();
    if (!hardware) return 0;
    double c = hardware->GetUSBDDSMultiplier() * Core.DDS2Clock;
    if (App.InstrumentType == BuiltInModel3) {
        // The index comes from the instrument: one outside the table gives no reading.
        const uint8_t index = hardware->GetUSBPreMultIndex();
        if (index >= Core.PremultiplierTable.size()) return 0;
        c *= Core.PremultiplierTable[index];
    }
    if (!(c > 0) || !std::isfinite(c)) return 0;  // a multiplier of 0 gives no reading either
    const double fSet = hardware->GetUSBDDSWord() * c / 4294967296.0;
    return fSet - (Sweep.FStart - SafeTrunc(Sweep.FStart / c) * c);
}

void ShowFirmwareWarning() {
    MessageBox("USB firmware not functional! Reflash with functional firmware!", "WARNING", MB_OK);
}

void CopyMultipliers(TMultipliersAy& dest, const TMultipliersAy& src, int highIndex) {
    const size_t count = highIndex < 0 ? 0 : std::min(static_cast<size_t>(highIndex) + 1, src.size());
    dest.assign(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(count));
    for (TMultiplierEntry& entry : dest) entry.PremultIndex = FindPremultiplierIndex(entry.Premult);
}

// The stored table that belongs to the current model and premultiplier; null for models
// without a table.
static TMultipliersAy* CurrentStoredTable() {
    switch (App.InstrumentType) {
        case BuiltInModel1:
        case BuiltInModel2:
            return &Core.StoredMultipliers[0];
        case BuiltInModel3:
            if (Core.AutoPremultiplier) return &Core.StoredMultipliers[2];
            return Core.Premultiplier != 1 ? &Core.StoredMultipliers[1] : &Core.StoredMultipliers[3];
        default:
            return nullptr;
    }
}

void SelectMultiplierTable() {
    if (const TMultipliersAy* table = CurrentStoredTable()) Core.ActiveMultipliers = *table;
}

void StoreMultiplierTable() {
    if (TMultipliersAy* table = CurrentStoredTable()) *table = Core.ActiveMultipliers;
}

bool SaveMultipliersFile(const std::string& fileName, const TMultipliersAy& table) {
    std::string text;
    for (size_t i = 0; i + 1 < table.size(); ++i) {
        const TMultiplierEntry& e = table[i];
        text += RealToStr23(e.Frequency) + " " + IntToStr(e.LOMult) + " " + IntToStr(e.RFMult) + " " +
                RealToStr23(e.Premult) + " " + IntToStr(e.PremultIndex) + "\r\n";
    }
    return WriteFileAtomically(ProgramFolder() + fileName, text);
}

}  // namespace quib
