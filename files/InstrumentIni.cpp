#include "files/InstrumentIni.h"

#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "instrument/DLLDevices.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quib {

namespace {

// Names of the DDS types 0, 1 and 2.
constexpr std::array<const char*, 3> DDSTypeNames{"AD9850", "AD9851", "AD9951"};
// A capture buffer the program can work with: at least one block of 8 frames, at most 16 M.
constexpr int64_t MaxCaptureBufferSamples = 16 * 1024 * 1024;
// More names on the instrument list than any folder of libraries holds come from no writer.
constexpr int32_t MaxListedLibraries = 999;

// The reading of one file: whether a required key was missing so far.
class TInstrumentKeys {
public:
    explicit TInstrumentKeys(TSettingsIO& io) : Io(io) {}

    void Run();
    bool Complete = true;

private:
    // A required key: its absence makes the file incomplete.
    bool Required(bool found) {
        if (Io.Reading() && !found) Complete = false;
        return found;
    }
    void InstrumentKey();
    void DDSKeys(int dds);
    void SoundKeys();
    void SweepKeys();
    void SignalGeneratorKeys();
    void AuxAudioKeys();
    void LibraryListKeys();
    // A master calibration file name: only a plain name of the program folder is taken.
    void MasterCalKey(const char* key, size_t kind);

    TSettingsIO& Io;
};

void TInstrumentKeys::InstrumentKey() {
    // A library by its file name; a library position without a library stays a number.
    std::string text = App.InstrumentType >= InstrumentTypeQF6T || Instrument.DLLDevicePath.empty()
                           ? IntToStr(App.InstrumentType)
                           : ExtractFileName(Instrument.DLLDevicePath);
    const bool found = Io.Text("QUIB=", text);
    if (!Io.Reading()) return;
    Complete = found;
    // An instrument chosen from the menu during this run stands, once.
    const bool keep = App.KeepInstrumentOnce;
    App.KeepInstrumentOnce = false;
    if (!found || keep) return;
    if (IsIntegerText(text)) {
        int32_t type = 0;
        if (TryStrToInt(text, type))
            App.InstrumentType = std::max(type, InstrumentTypeLibraryFirst);
        else
            Complete = false;
        return;
    }
    // An instrument library by its file name among those the scan found in "dll_devices".
    App.InstrumentType = CheckDLLDeviceExists(text);
    const int32_t k = SelectedDLLDeviceIndex();
    Instrument.DLLDevicePath = k >= 0 ? Instrument.DLLDevices[size_t(k)].FileName : std::string();
}

void TInstrumentKeys::DDSKeys(int dds) {
    const std::string n = IntToStr(dds);
    uint8_t& type = dds == 1 ? Core.DDS1Type : Core.DDS2Type;
    double& clock = dds == 1 ? Core.DDS1Clock : Core.DDS2Clock;
    int32_t& mult = dds == 1 ? Core.DDS1Mult : Core.DDS2Mult;
    double& freq = dds == 1 ? Core.DDS1Freq : Core.DDS2Freq;
    int32_t& amp = dds == 1 ? Core.DDS1Amp : Core.DDS2Amp;
    int32_t& unit = dds == 1 ? Core.DDS1FU : Core.DDS2FU;
    bool& xout = dds == 1 ? Core.DDS1XOut : Core.DDS2XOut;

    // A type without a name is not written at all.
    std::string typeName = type < DDSTypeNames.size() ? DDSTypeNames[type] : "";
    if (Io.Reading() || !typeName.empty()) {
        bool found = Io.Text("DDS" + n + "Type=", typeName);
        if (found) {
            const auto it = std::find(DDSTypeNames.begin(), DDSTypeNames.end(), typeName);
            found = it != DDSTypeNames.end();
            if (found) type = static_cast<uint8_t>(it - DDSTypeNames.begin());
        }
        Required(found);
    }
    Required(Io.Exp("DDS" + n + "Clock=", clock));
    Required(Io.Int("DDS" + n + "Mult=", mult));
    // The frequency is kept in units of the unit factor, which comes later in the file.
    double stored = freq / (unit != 0 ? unit : 1);
    const bool freqFound = Required(Io.Exp("DDS" + n + "Freq=", stored));
    Io.Int("DDS" + n + "Amp=", amp);
    if (dds == 2) {
        Io.Real("MaxTX_Power=", Instrument.MaxTX_Power);
        Io.Flag("Atten=", Instrument.ShowAttenuation);
        Io.Flag("ShowLevel=", Instrument.ShowLevel);
    }
    Required(Io.Int("DDS" + n + "FU=", unit));
    if (freqFound) freq = stored * unit;
    Required(Io.Flag("DDS" + n + "XOut=", xout));
}

void TInstrumentKeys::SoundKeys() {
    Required(Io.Text("SoundDevice=", Instrument.SoundDevice));
    Required(Io.Int("QUIB_SampleRate=", App.QUIBSampleRate));
    Required(Io.Int("SA_SampleRate=", App.SASampleRate));
    // A missing factor is 1: the rate is taken as nominal.
    double factor = Io.Reading() ? 1 : App.FrameRateFactor;
    Required(Io.Exp("FrameRateFactor=", factor));
    App.FrameRateFactor = factor;
    factor = Io.Reading() ? 1 : App.AuxFrameRateFactor;
    Io.Exp("AuxFrameRateFactor=", factor);
    App.AuxFrameRateFactor = factor;
    if (Io.Reading()) {
        App.NominalSampleRate =
            App.OperationMode == OperationModeSpectrumAnalyzer ? App.SASampleRate : App.QUIBSampleRate;
        App.SampleRate = App.NominalSampleRate * App.FrameRateFactor;
        App.AuxSampleRate = App.NominalSampleRate * App.AuxFrameRateFactor;
    }
    bool calibrated = !App.SampleRateUncalibrated;
    if (Required(Io.Flag("SampleRateCalibrated=", calibrated))) App.SampleRateUncalibrated = !calibrated;
    Required(Io.Int("Resolution=", App.Resolution));
    Required(Io.Text("RecSource=", Instrument.RecSource));
    Required(Io.Text("RecDest=", Instrument.RecDest));
    Required(Io.Int("RecLevelLeft=", Instrument.RecLevelLeft));
    Required(Io.Int("RecLevelRight=", Instrument.RecLevelRight));
    Required(Io.Int("CoreLevel=", Instrument.CoreLevel));
    Required(Io.Int("CoreAuxLevel=", Instrument.CoreAuxLevel));
    if (!Io.Reading()) Io.Int("AudioBuffers=", App.AudioBuffers);

    // Written as the normalised length, read by its shorter name, which that line contains.
    if (!Io.Reading()) {
        Io.Real("NormBufferSize=", App.NormBufferSize);
    } else {
        double seconds = App.NormBufferSize;
        bool found = Io.Real("BufferSize=", seconds);
        if (found) {
            const double samples = std::round(App.NominalSampleRate * seconds);
            found = std::isfinite(samples) && samples >= 8 && samples <= double(MaxCaptureBufferSamples);
            if (found) {
                App.NormBufferSize = seconds;
                App.CaptureBufferSamples = static_cast<int32_t>(samples) / 8 * 8;
            }
        }
        Required(found);
    }
}

void TInstrumentKeys::SweepKeys() {
    // Samples per period divide; a count below 1 is no setting.
    const auto positive = [this](const char* key, int32_t& value) {
        int32_t v = value;
        const bool found = Io.Int(key, v) && v >= 1;
        if (found) value = v;
        return Required(found);
    };
    positive("QUIB_SamplesPerPeriod=", Sweep.QUIBSamplesPerPeriod);
    if (positive("SA_SamplesPerPeriod=", Sweep.SASamplesPerPeriod))
        Sweep.SamplesPerPeriod = App.OperationMode == OperationModeSpectrumAnalyzer
                                     ? Sweep.SASamplesPerPeriod
                                     : Sweep.QUIBSamplesPerPeriod;
    Required(Io.Int("Presamples=", Sweep.Presamples));
    Required(Io.Int("Postsamples=", Sweep.Postsamples));
    Required(Io.Int("QUIB_MillisecsPerPoint=", Sweep.QUIBMillisecsPerPoint));
    Io.Flag("NumericTimeInput=", Sweep.NumericTimeInput);
    Io.Real("FastSweepTime=", Sweep.FastSweepTime);
    Io.Real("SlowSweepTime=", Sweep.SlowSweepTime);
    Io.Flag("OfsSweepVis=", Sweep.OfsSweepVis);
    Io.Int("OfsSweepMode=", Sweep.OfsSweepMode);
    if (Required(Io.Int("SA_MillisecsPerPoint=", Sweep.SAMillisecsPerPoint)))
        Sweep.MillisecsPerPoint = App.OperationMode == OperationModeSpectrumAnalyzer
                                      ? Sweep.SAMillisecsPerPoint
                                      : Sweep.QUIBMillisecsPerPoint;
    Required(Io.Int("AudioDelay=", Sweep.AudioDelay));
    Required(Io.Int("DeadZone=", Sweep.DeadZone));
    Required(Io.Flag("LeftChannel=", Sweep.LeftChannel));
    Io.Int("AnalysisWindowing=", Sweep.AnalysisWindowing);
    Io.Int("AnalysisWindow=", Sweep.AnalysisWindow);
    Required(Io.Int("PhaseCalInt=", Sweep.PhaseCalInt));
    if (!Io.Reading()) Io.Exp("DeltaF=", App.IFOffset);
    Required(Io.Exp("Delta=", Sweep.Delta));
    Required(Io.Int("LOInjection=", Core.LOInjection));

    // Two flags in one number each: A + 2 B.
    int32_t bits = (Sweep.RestartOnNosync ? 1 : 0) | (Sweep.SilentNoSync ? 2 : 0);
    if (Required(Io.Int("RestartOnNosync=", bits))) {
        Sweep.RestartOnNosync = bits & 1;
        Sweep.SilentNoSync = bits & 2;
    }
    Required(Io.Flag("StopOnNosync=", Sweep.StopOnNosync));
    bits = (Sweep.StopOnOvld ? 1 : 0) | (Sweep.StopAtOnceOnOverload ? 2 : 0);
    if (Required(Io.Int("StopOnOvld=", bits))) {
        Sweep.StopOnOvld = bits & 1;
        Sweep.StopAtOnceOnOverload = bits & 2;
    }

    Required(Io.Flag("TestSetAvailable=", App.TestSetAvailable));
    if (Required(Io.Flag("ControlTestSet=", App.ControlTestSet))) {
        // The direction lines' levels: forward low when controlled, else reverse low.
        const int32_t a = App.ControlTestSet ? 1 : 0;
        const int32_t b = 1 - a;
        App.ForwardSwitchBit = 2 - 2 * a;
        App.ReverseSwitchBit = 2 - 2 * b;
    }
    Required(Io.Flag("TestSetAuto=", App.TestSetAuto));
    Required(Io.Int("TestSetDelay=", App.SwitchDelayMs));
    MasterCalKey("DLL_MasterCal=", 0);
    MasterCalKey("QUIB_MasterCal=", 2);
    MasterCalKey("QUEB_MasterCal=", 3);
    MasterCalKey("QUIV_MasterCal=", 4);
    MasterCalKey("SA_MasterCal=", 5);
    Required(Io.Int("QUIB_NPoints=", Sweep.QUIBNPoints));
    Required(Io.Int("SA_NPoints=", Sweep.SANPoints));
    if (Required(Io.Real("SA_Offset_dB=", Sweep.SA_Offset_dB))) Sweep.SALevelFactor = std::pow(10.0, Sweep.SA_Offset_dB / 20);
    Required(Io.Real("SA_F_Offset=", Sweep.SA_F_Offset));
    Required(Io.Flag("Debug=", Sweep.Debug));
}

void TInstrumentKeys::MasterCalKey(const char* key, size_t kind) {
    std::string name = Calibration.MasterCalFileNames[kind];
    const bool found = Io.Text(key, name) && IsBareFileName(name);
    if (found) Calibration.MasterCalFileNames[kind] = name;
    Required(found);
}

void TInstrumentKeys::SignalGeneratorKeys() {
    Io.Flag("SigGen=", Sweep.SigGenShown);
    Io.Real("SigGenFreq=", Sweep.SigGenFreq);
    Io.Real("SigGenFreqLO=", Sweep.SigGenFreqLO);
    Io.Int("SigGenAmp=", Sweep.SigGenAmp);
    Io.Real("SigGenAmpRes=", Sweep.SigGenAmpRes);
    int32_t port = Sweep.SigGenPort;
    if (Io.Int("SigGenPort=", port) && (port == 0 || port == 1)) Sweep.SigGenPort = port;
    Io.Int("ModMode=", Sweep.ModMode);
    Io.Real("ModFreq=", Sweep.ModFreq);
    if (Io.Real("ModAMi=", Sweep.ModAMi)) UpdateAMDepth();
    Io.Real("ModFM=", Sweep.ModFM);
    // A slider the file does not place: the rate at 500, the duty cycle in its middle.
    int32_t position = Io.Reading() ? 500 : Sweep.ModPRate;
    Io.Int("ModPRate=", position);
    Sweep.ModPRate = position;
    position = Io.Reading() ? -1 : Sweep.ModPDC;
    Io.Int("ModPDC=", position);
    Sweep.ModPDC = position;
    Io.Flag("ModPDMon=", Sweep.ModPDMon);
    Io.Int("ModPN_Low=", Sweep.ModPN_Low);
    Io.Int("ModStack=", Sweep.ModStack);
    Io.Int("ModDelay=", Sweep.ModDelay);

    // Only the models from 2 on have the frequency meter.
    bool meter = Sweep.FreqMeterOn;
    Io.Flag("FreqMeter=", meter);
    Sweep.FreqMeterOn = meter && App.InstrumentType >= BuiltInModel2;
    Io.Int("FreqDisp=", Sweep.FreqDisp);
    Io.Int("FreqUnit=", Sweep.FreqUnit);
    Io.Int("FreqSource=", Sweep.FreqSource);
    Io.Flag("FreqLog=", Sweep.FreqLog);
    std::string logFile = Io.Reading() ? "" : Sweep.FreqLogFile;
    Io.Text("FreqLogFile=", logFile);
    Sweep.FreqLogFile = logFile;
    Io.Flag("FreqDLLLoaded=", Instrument.FreqDLLLoaded);
    Io.Text("FreqDLL=", Instrument.FreqDLL);
    LibraryListKeys();
}

void TInstrumentKeys::LibraryListKeys() {
    // The instrument libraries the user put on the instrument list, by their file names.
    int32_t count = int32_t(Instrument.ListedDLLNames.size());
    if (!Io.Int("VD_count=", count)) return;
    if (Io.Reading()) {
        Instrument.ListedDLLNames.clear();
        count = std::clamp(count, 0, MaxListedLibraries);
    }
    for (int32_t n = 0; n < count; ++n) {
        std::string name = Io.Reading() ? std::string() : Instrument.ListedDLLNames[size_t(n)];
        if (Io.Text("VD" + IntToStr(n) + "_activated=", name) && Io.Reading() && IsBareFileName(name))
            Instrument.ListedDLLNames.push_back(name);
    }
}

void TInstrumentKeys::AuxAudioKeys() {
    if (!Io.Reading()) {
        Io.Flag("AuxAudio=", App.AuxAudio);
        if (!App.AuxAudio) return;
    } else {
        App.AuxAudio = true;
    }
    Required(Io.Flag("AuxLeftChannel=", Sweep.AuxLeftChannel));
    Required(Io.Flag("AuxAudioAvailable=", App.AuxAudioAvailable));
    bool codec = Io.Reading() ? App.AuxAudioAvailable : App.AuxCodecAvailable;
    Io.Flag("AuxCodecAvailable=", codec);
    App.AuxCodecAvailable = codec;
    Required(Io.Text("AuxSoundDevice=", Instrument.AuxSoundDevice));
    Required(Io.Int("AuxResolution=", App.AuxResolution));
    Required(Io.Text("AuxRecSource=", Instrument.AuxRecSource));
    Required(Io.Text("AuxRecDest=", Instrument.AuxRecDest));
    Required(Io.Int("AuxRecLevelLeft=", Instrument.AuxRecLevelLeft));
    Required(Io.Int("AuxRecLevelRight=", Instrument.AuxRecLevelRight));
    Required(Io.Flag("AuxSelectIsMute=", Instrument.AuxSelectIsMute));
    Io.Int("EvalAllCodecs=", App.EvalAllCodecs);
    Io.Flag("AutoCheckAudioOnProgramStart=", App.AutoCheckAudioOnProgramStart);
}

void TInstrumentKeys::Run() {
    InstrumentKey();
    // The second family is not offered without its files: the built-in analyzer instead.
    if (Io.Reading() && IsQF6TFamily(App.InstrumentType) && !App.SecondFamilyOption) {
        App.InstrumentType = BuiltInModel0;
        Complete = false;
    }
    if (!Io.Reading()) {
        // The library's identifier, unsigned; 0 for the built-in models and the second family.
        std::string id = IntToStr(App.InstrumentType >= InstrumentTypeQF6T ? 0 : Instrument.DLLDeviceId);
        Io.Text("DLL_ID=", id);
    }
    int32_t mode = App.SASubMode * 256 + App.OperationMode;
    if (Required(Io.Int("QUIB_Mode=", mode))) {
        App.OperationMode = mode & 255;
        App.SASubMode = mode >> 8;
    }
    Io.Text("USBDEV_WEB=", Instrument.USBManufacturer);
    Io.Text("QUIB_ID=", Instrument.USBProduct);
    int32_t devNum = Instrument.USBDevNum;
    if (Io.Int("QUIB_NO=", devNum) && devNum >= 0 && devNum <= 255) Instrument.USBDevNum = static_cast<uint8_t>(devNum);
    Io.Flag("ShowCalWarning=", App.ShowCalWarning);
    Io.Text("QUIB_Serial=", Instrument.USBSerial);
    Io.Flag("EnableReset=", App.EnableReset);
    Io.Int("HelpByExe=", Core.HelpByExe);
    Io.Text("HelpViewer=", Core.HelpViewer);
    Io.Text("HelpPDF=", Core.HelpPDF);
    bool mixer = App.MixerOn != 0;
    if (Required(Io.Flag("MixerOn=", mixer))) App.MixerOn = mixer ? 1 : 0;
    Required(Io.Flag("SelectIsMute=", App.SelectIsMute));
    Required(Io.Int("CaptureDelay=", App.CaptureDelay));
    Required(Io.Flag("NoRef=", Sweep.NoRef));
    Io.Flag("DispTemp=", App.DispTemp);
    Required(Io.Int("ControlMode=", App.ControlMode));
    // The first model has no USB.
    if (Io.Reading() && App.InstrumentType == BuiltInModel0)
        App.ControlMode = std::min(App.ControlMode, ControlModeLPT1);
    int32_t rfOff = (Core.DDS2Off ? 1 : 0) | (Core.DDS1Off ? 2 : 0);
    if (Required(Io.Int("RF_off=", rfOff))) {
        Core.DDS2Off = rfOff & 1;
        Core.DDS1Off = rfOff & 2;
    }
    if (Required(Io.Flag("ControlS11S21=", App.ControlS11S21))) SetReflectionSwitchCodes();
    std::string lpt = IntToHex(static_cast<uint32_t>(Core.LPTAddress), 3);
    int32_t address = 0;
    if (Required(Io.Text("LPTAdress=", lpt) && TryTextToInt(lpt, 0, address))) Core.LPTAddress = address;

    DDSKeys(1);
    DDSKeys(2);
    Required(Io.Flag("DDSAutoMult=", Sweep.DDSAutoMult));
    // Only model 3 has a premultiplier; index 10 is the automatic one.
    if (!Io.Reading()) {
        Io.Int("DDSPreMultN=", Core.PremultiplierIndex);
    } else if (App.InstrumentType == BuiltInModel3) {
        int32_t index = Core.PremultiplierIndex;
        const bool found = Io.Int("DDSPreMultN=", index) && index >= 0 && index <= 10;
        if (Required(found)) {
            Core.PremultiplierIndex = index;
            Core.Premultiplier = Core.PremultiplierTable[size_t(index)];
            Core.AutoPremultiplier = index == 10;
        }
    } else {
        Core.Premultiplier = 1;
        Core.AutoPremultiplier = false;
    }
    // The offset plan: RF = A F + B + C IF and LO likewise; a missing coefficient is the plain
    // plan's.
    static const std::array<std::pair<const char*, size_t>, 6> Plan{
        {{"DDS_RF_A=", 3}, {"DDS_RF_B=", 4}, {"DDS_RF_C=", 5}, {"DDS_LO_A=", 0}, {"DDS_LO_B=", 1}, {"DDS_LO_C=", 2}}};
    const TCoreState plain;
    for (const auto& [key, index] : Plan)
        if (!Required(Io.Real(key, Core.OffsetPlan[index])) && Io.Reading()) Core.OffsetPlan[index] = plain.OffsetPlan[index];
    // The reference clocks default to the second DDS's clock.
    double clock = Io.Reading() ? Core.DDS2Clock : App.QUIB_IntClock;
    Io.Real("QUIB_IntClock=", clock);
    App.QUIB_IntClock = clock;
    clock = Io.Reading() ? Core.DDS2Clock : App.QUIB_ExtClock;
    Io.Real("QUIB_ExtClock=", clock);
    App.QUIB_ExtClock = clock;

    SoundKeys();
    SweepKeys();
    SignalGeneratorKeys();
    AuxAudioKeys();

    const bool energy = Required(Io.Int("USB_EnergyMode=", Instrument.USB_EnergyMode));
    int32_t minTimerMult = Io.Reading() ? Instrument.USBMinTimerMult : 30;
    const bool timerMult = Required(Io.Int("USB_MinTimermult=", minTimerMult) && minTimerMult >= 0 && minTimerMult <= 255);
    if (timerMult) Instrument.USBMinTimerMult = static_cast<uint8_t>(minTimerMult);
    // Without these two the interface start applies the model's defaults.
    if (Io.Reading() && (!energy || !timerMult)) App.InstrumentSettingsValid = false;
    Io.Flag("USB_LockDisabled=", Instrument.USB_LockDisabled);
    if (!Io.Reading()) {
        std::string firmware = IntToStr(Instrument.FirmwareVersion[0]) + " " + IntToStr(Instrument.FirmwareVersion[1]);
        Io.Text("Firmware=", firmware);
    }
}

std::string InstrumentIniPath(const std::string& fileName) {
    return fileName.empty() ? ProgramFolder() + InstrumentIniName : fileName;
}

}  // namespace

void InstrumentIniKeys(TSettingsIO& io) {
    TInstrumentKeys keys(io);
    keys.Run();
    if (io.Reading()) Files.InstrumentIniComplete = keys.Complete;
}

std::string FormatInstrumentIni() {
    TSettingsWriter writer;
    InstrumentIniKeys(writer);
    return writer.Bytes();
}

bool WriteInstrumentIni(const std::string& fileName, std::string* error) {
    if (Core.DebugLevel >= 6) WriteDebugLog("Writing File QUIB.ini");
    return WriteFileAtomically(InstrumentIniPath(fileName), FormatInstrumentIni(), error);
}

bool ReadInstrumentIni(const std::string& fileName) {
    Files.InstrumentIniComplete = false;
    if (!OpenTextFile(SettingsTextFile, InstrumentIniPath(fileName))) return false;
    TSettingsReader reader(SettingsTextFile);
    InstrumentIniKeys(reader);
    SettingsTextFile.Close();
    return true;
}

int32_t SetPositionByValue(int32_t wanted, int32_t min, int32_t max, const std::function<int32_t(int32_t)>& countAt) {
    int32_t next = (max + min) / 2;
    int32_t step = (max - min) / 2;
    int32_t position = next;
    for (int i = 0; i < 16; ++i) {
        // A slider keeps its position within its range.
        position = std::clamp(next, min, max);
        const int32_t count = countAt(position);
        if (count == wanted) break;
        next = count < wanted ? position + step : position - step;
        step = std::max(step / 2, 1);
    }
    return position;
}

}  // namespace quib
