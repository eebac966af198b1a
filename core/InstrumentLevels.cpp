#include "core/InstrumentLevels.h"

#include "state/AppState.h"
#include "core/CalibratorLibrary.h"
#include "state/CoreState.h"
#include "core/DdsHardware.h"
#include "core/DebugLog.h"
#include "core/MainWindowView.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace quib {

int32_t GetMaxDataPoints() {
    if (App.InstrumentType >= BuiltInModelFirst) return 65000;
    if (IsQF6TFamily(App.InstrumentType)) return 8192;
    return 1048576;
}

bool IsForwardOnly() {
    if (IsQF6TFamily(App.InstrumentType)) return !Instrument.QF6TTestbox || Instrument.QF6TRFIVMode;
    if (App.InstrumentType >= BuiltInModelFirst) return !App.TestSetAvailable;
    return !Instrument.DLLTestSetAvailable;
}

bool HasAutoTestSet() {
    const int32_t type = App.InstrumentType;
    if (IsInstrumentLibrary(type)) return Instrument.DLLTestSetAvailable && Instrument.DLLTestSetAuto;
    if (IsQF6TFamily(type)) return Instrument.QF6TTestbox && Instrument.QF6TTestBoxAuto;
    if (IsBuiltInModel(type)) return App.TestSetAvailable && App.TestSetAuto;
    return false;
}

int32_t AttCodeToLevel(int32_t code) {
    auto level = [](double x) { return x > 0 ? 10 * (20 * std::log10(std::max(x, 1e-100)) + 85) : 0.0; };
    const double c = code / 16383.0;
    // Widened: a code read from a settings file may be the largest integer.
    const double d = double(std::min<int64_t>(int64_t(code) + 1, 16383)) / 16383.0;
    return SafeRound((level(c) + level(d)) / 2);
}

std::string FormatAttenuation(int32_t code, bool withLabel, double offset) {
    const std::string prefix = withLabel ? "Attenuation = " : "";
    const int64_t m = std::abs(int64_t(code));
    if (m == 0) return prefix + "infinite";
    double a = -20 * std::log10(std::max(m / 16383.0, 1e-100)) - offset;
    if (code < 0) a = -a;
    const double res = Sweep.SigGenAmpRes;
    return prefix + FloatToStr(SafeRound(a * res) / res) + " dB";
}

// The transmit level text of a code: attenuation, or the output level in dBm.
static std::string TXLevelText(int32_t code) {
    if (Instrument.ShowAttenuation) return "TX Att.  = " + FormatAttenuation(code, false, 0);
    return "TX Level = " + FormatAttenuation(-code, false, Instrument.MaxTX_Power) + "m";
}

TTXLevelLabels BuildTXLevelLabels(bool sigGenPanelVisible) {
    TTXLevelLabels labels;
    labels.TXLabelVisible = App.PowerLevelsAvailable && Instrument.ShowLevel && !sigGenPanelVisible;
    labels.QF6TLabelVisible =
        IsQF6TFamily(App.InstrumentType) && Instrument.QF6TAtten >= 0 && Instrument.QF6TInterface != 0;
    labels.QF6TFamily = IsQF6TFamily(App.InstrumentType);
    if (labels.QF6TFamily) {
        labels.QF6TCaption = "TX Att. = " + IntToStr(int64_t(Instrument.QF6TAtten) * 10) + " dB";
        return labels;
    }
    labels.TXCaption = TXLevelText(Core.DDS2Amp);
    labels.TXHint = "LO Atten. = " + FormatAttenuation(Core.DDS1Amp, false, 0);
    labels.SigGenLevelCaption = TXLevelText(Sweep.SigGenAmp);
    labels.SigGenCodeCaption = "Level = " + Format("%.4x", {Sweep.SigGenAmp});
    return labels;
}

static std::function<void()>& PowerSweepLevelHandler() {
    static std::function<void()> handler;
    return handler;
}

void SetPowerSweepLevelHandler(std::function<void()> handler) { PowerSweepLevelHandler() = std::move(handler); }

void UpdateTXLevelLabels() {
    if (TMainWindowView* view = MainWindowView()) view->ShowTXLevelLabels(BuildTXLevelLabels(view->SigGenPanelVisible()));
    if (PowerSweepLevelHandler()) PowerSweepLevelHandler()();
}

void UpdateAMDepth() {
    const double x = Sweep.ModAMi / 100;
    const double depth = 100 * 2 * x / (x + 1);
    if (std::isfinite(depth)) Sweep.AMDepth = depth;
}

std::string GetTemperatureText() {
    if (App.InstrumentType != BuiltInModel3 || !Instrument.USBDeviceOpen ||
        Instrument.TemperatureOffset <= -1e99)
        return {};
    TDDSHardware* hardware = DDSHardware();
    if (!hardware) return {};
    return FloatToStr(SafeRound(hardware->GetUSBTemperature() * 10) / 10.0);
}

bool LoadCalibratorDLL() {
    if (Instrument.LinuxWineDetected) return false;
    UnloadZentrimDLL();
    if (LoadZentrimDLL(ProgramFolder() + ZentrimLibraryName) != 0) return false;
    const bool mounted = ZentrimMounted();
    if (!mounted) UnloadZentrimDLL();
    return mounted;
}

bool MountCalibrator() {
    bool result = false;
    if (!Instrument.LinuxWineDetected) result = ZentrimLoaded() ? ZentrimMounted() : LoadCalibratorDLL();
    // Level -50 logs the calibrator alone, without the lines of the general levels.
    if (Core.DebugLevel >= 0 || Core.DebugLevel == -50) {
        WriteDebugLog(std::string("Loading Zentrim dll: result=") + (ZentrimLoaded() ? "true" : "false"));
        WriteDebugLog(std::string("Mounting Zentrim: result=") + (result ? "true" : "false"));
    }
    return result;
}

}  // namespace quib
