// instrument/DLLDevices.cpp
#include "instrument/DLLDevices.h"

#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "instrument/AnalyzerDLLInterface.h"
#include "instrument/PluginBinding.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace quib {

namespace {

// The "*.so" files of Folder, ordered by the bytes of their names.
std::vector<std::string> LibraryFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0 && it->is_regular_file(ec))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::string DLLDeviceFolder() { return ProgramFolder() + "dll_devices/"; }

std::string DataClientLibrarySource() {
    for (const std::string& folder : PluginFolders()) {
        const std::string file = folder + "dll_devices/" + DataClientLibraryName;
        if (CheckFileExists(file)) return file;
    }
    return {};
}

int32_t ScanDLLDevices() {
    if (AnalyzerDLLLoaded()) UnloadAnalyzerDLL(false);
    const std::string folder = DLLDeviceFolder();
    Instrument.DLLDevices.clear();
    Instrument.DataClientDLLFound = false;
    for (const std::string& name : LibraryFiles(folder)) {
        int32_t id = 0;
        if (LoadAnalyzerDLL(folder + name, true, id) != 0) {
            WriteDebugLog("Instrument library left out: " + AnalyzerDLLError());
            continue;
        }
        const bool dataClient = id == DLLIDDataClient;
        if (dataClient) Instrument.DataClientDLLFound = true;
        if (!App.DataClientMode || dataClient) {
            T_VD_Devices entry;
            entry.Info = AnalyzerDLLInfo();
            entry.FileName = folder + name;
            entry.Listed = IsDLLDeviceListed(name);
            Instrument.DLLDevices.push_back(std::move(entry));
            if (App.DataClientMode)
                App.InstrumentType = InstrumentTypeLibraryFirst - int32_t(Instrument.DLLDevices.size() - 1);
        }
        UnloadAnalyzerDLL(true);
    }
    Instrument.DLLDeviceCount = int32_t(Instrument.DLLDevices.size());
    return Instrument.DLLDeviceCount;
}

bool IsDLLDeviceListed(const std::string& fileName) {
    return std::find(Instrument.ListedDLLNames.begin(), Instrument.ListedDLLNames.end(), fileName) !=
           Instrument.ListedDLLNames.end();
}

void CollectListedDLLNames() {
    Instrument.ListedDLLNames.clear();
    for (const T_VD_Devices& d : Instrument.DLLDevices)
        if (d.Listed) Instrument.ListedDLLNames.push_back(ExtractFileName(d.FileName));
}

std::string GetDLLDeviceName() { return GetFileBaseName(Instrument.DLLDevicePath); }

int32_t CheckDLLDeviceExists(const std::string& fileName) {
    int32_t code = 0;
    for (size_t k = 0; k < Instrument.DLLDevices.size(); ++k)
        if (ExtractFileName(Instrument.DLLDevices[k].FileName) == fileName) code = InstrumentTypeLibraryFirst - int32_t(k);
    if (code != 0) return code;
    MessageBox("Module \"" + fileName + "\" does not exist. Switching to QUIB mode", "Warning", MB_OK | MB_ICONWARNING);
    return BuiltInModel3;
}

int32_t SelectedDLLDeviceIndex() {
    if (!IsInstrumentLibrary(App.InstrumentType) || Instrument.DLLDevices.empty()) return -1;
    const int32_t index = InstrumentTypeLibraryFirst - App.InstrumentType;
    return std::min(index, int32_t(Instrument.DLLDevices.size()) - 1);
}

void ApplyDLLDeviceInfo(const TInstrumentDLLInfo& info) {
    Instrument.DLLDeviceName = info.Name;
    Instrument.DLLFreqMin = info.FreqMin;
    Instrument.DLLFreqMax = info.FreqMax;
    Instrument.DLLSweepControl = info.SweepControl;
    Instrument.DLLHasTransmission = info.HasTransmission;
    Instrument.DLLHasReflection = info.HasReflection;
    Instrument.DLLPairedReadings = info.PairedReadings;
    // DataMode 0 measures the forward direction only.
    Instrument.DLLTestSetAvailable = info.DataMode != 0;
    Instrument.DLLTestSetAuto = info.DataMode != 0 && info.AutoDirection;
    Instrument.DLLDeviceId = uint32_t(info.DLLID);
    Instrument.DLLHasOpenSettings = AnalyzerDLL().OpenSettings != nullptr;
}

bool RefreshDLLDeviceInfo(int32_t index, int32_t arg) {
    TInstrumentDLLInfo info;
    if (!ReadDLLInterfaceInfo(arg, info)) return false;
    if (index >= 0 && size_t(index) < Instrument.DLLDevices.size()) Instrument.DLLDevices[size_t(index)].Info = info;
    ApplyDLLDeviceInfo(info);
    return true;
}

bool CanStopDLLSweep() {
    const TInstrumentDLLInterface& f = AnalyzerDLL();
    if (!AnalyzerDLLLoaded() || !f.CanStopSweep) return true;
    LogPluginCall(Instrument.DLLDevicePath, "_CanStopSweep");
    return f.CanStopSweep() != 0;
}

void StopDLLSweep() {
    Instrument.DLLSweepPosition = DLLSweepIdle;
    if (!AnalyzerDLLLoaded()) return;
    LogPluginCall(Instrument.DLLDevicePath, "_StopSweep");
    AnalyzerDLL().StopSweep();
}

bool StartDLLSweep(int32_t sweepMask) {
    Instrument.DLLSweepResult = 0;
    Instrument.DLLReflectionValid = Instrument.DLLTransmissionValid = false;
    if (!AnalyzerDLLLoaded()) return false;
    TInstrumentDLLInfo info;
    if (const std::string why = CheckDLLRecord(InstrumentDLL(), info); !why.empty()) {
        WriteDebugLog("Instrument library " + Instrument.DLLDeviceName + ": " + why);
        return false;
    }
    Instrument.DLLSweepInfo = info;
    const int32_t n = Sweep.NumPoints;
    // The library reads NumPoints frequencies.
    if (n < 1 || Sweep.Frequencies.size() < size_t(n)) return false;
    Instrument.DLLData.assign(size_t(8) * size_t(n), TComplex{});
    Instrument.DLLSweepPosition = 0;
    const std::vector<int32_t>& ends = Sweep.ListSegmentEnds;
    LogPluginCall(Instrument.DLLDevicePath, "_Sweep");
    const int32_t result = AnalyzerDLL().Sweep(sweepMask, n, Sweep.Frequencies.data(),
                                               reinterpret_cast<TPluginComplex*>(Instrument.DLLData.data()),
                                               Sweep.SweepType, ends.empty() ? nullptr : ends.data(), int32_t(ends.size()));
    Instrument.DLLSweepResult = result;
    Instrument.DLLReflectionValid = (result & 5) != 0;
    Instrument.DLLTransmissionValid = (result & 10) != 0;
    return result != 0;
}

void SetDLLSweepDirection(int32_t direction) {
    if (!AnalyzerDLLLoaded()) return;
    const TInstrumentDLLRecord* record = InstrumentDLL();
    if (!record || record->DataMode == 0) return;
    LogPluginCall(Instrument.DLLDevicePath, "_SweepDir");
    AnalyzerDLL().SweepDir(direction);
}

bool SetDLLSettingsValue(double x) {
    if (!AnalyzerDLLLoaded()) return false;
    LogPluginCall(Instrument.DLLDevicePath, "_Settings");
    TDLLSettingsRecord* settings = AnalyzerDLL().Settings();
    // A record shorter than the program's is not written into.
    if (!settings || settings->StructSize < sizeof(TDLLSettingsRecord)) return false;
    if (settings->TimePerPointTag != DLLTimePerPointTag || !std::isfinite(x)) return false;
    settings->TimePerPoint = x;
    return true;
}

}  // namespace quib
