// A test instrument library a user can load too: put into "dll_devices" of the program folder, it
// measures the Touchstone file its settings name, as an instrument with a test set would. Its
// settings are "<base>.ini" of the program folder ("<base>" its file name without extension):
//   Name=      the instrument's name
//   DUT=       the device file (.s1p or .s2p); a plain name lies in the program folder
//   DataMode=  9 ready values, 1 the current direction, 4 or 15 both directions (raw blocks)
//   FreqMin=, FreqMax= (Hz), SweepControl= (1 range check, 2 the library sets the sweep),
//   Points=    the points it dictates with SweepControl 2
//   Online=    0: the instrument does not answer
//   SweepResult= a fixed answer of _Sweep (0: it cannot sweep); default what was asked for
//   Fail=1     the sweep ends with the failure message
//   Step=      points made ready per progress query (0: all at once)
//   Settings=0 no settings record, so no time per point is taken
// Every call but the progress query is appended to "<base>.log" in the program folder, so that
// a test (or a user) sees what the program asked for.
#define QUIB_INSTRUMENT_DLL_SOURCE
#include "emulator/model/DeviceUnderTest.h"
#include "plugins/InstrumentDLL.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

TInstrumentDLLRecord Record;
TDLLSettingsRecord Settings;
std::map<std::string, std::string> Config;
quib::TTouchstone Device;
bool DeviceRead = false;
int32_t Direction = 0;
int32_t SweepPoints = 0;
int32_t Ready = -1;
int32_t StepSize = 0;
bool Running = false;

// The program folder (the parent of "dll_devices") and this library's base name.
void OwnPlace(std::string& folder, std::string& base) {
    Dl_info info{};
    std::string path;
    if (dladdr(reinterpret_cast<void*>(&OwnPlace), &info) && info.dli_fname) path = info.dli_fname;
    const size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    base = dot == std::string::npos ? name : name.substr(0, dot);
    const size_t up = dir.rfind('/');
    folder = (up == std::string::npos ? dir : dir.substr(0, up)) + "/";
}

void Log(const std::string& line) {
    std::string folder, base;
    OwnPlace(folder, base);
    std::ofstream out(folder + base + ".log", std::ios::app);
    out << line << "\n";
}

std::string Value(const char* key, const char* fallback) {
    const auto it = Config.find(key);
    return it == Config.end() ? fallback : it->second;
}
double Number(const char* key, double fallback) {
    const std::string text = Value(key, "");
    if (text.empty()) return fallback;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end && *end == 0 ? v : fallback;
}

void ReadConfig() {
    std::string folder, base;
    OwnPlace(folder, base);
    Config.clear();
    std::ifstream in(folder + base + ".ini");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        if (eq != std::string::npos) Config[line.substr(0, eq)] = line.substr(eq + 1);
    }
    std::string dut = Value("DUT", "");
    if (!dut.empty() && dut[0] != '/') dut = folder + dut;
    std::string error;
    DeviceRead = !dut.empty() && quib::ReadTouchstoneFile(dut, Device, error);

    std::memset(&Record, 0, sizeof Record);
    Record.StructSize = sizeof Record;
#ifdef EMU_INSTRUMENT_SHORT_RECORD
    Record.StructSize -= 8;
#endif
    Record.Version = InstrumentDLLVersion;
    std::snprintf(Record.Name, sizeof Record.Name, "%s", Value("Name", "Emulated Library VNA").c_str());
    std::snprintf(Record.Title, sizeof Record.Title, "%s", "emulated");
    Record.FreqMin = Number("FreqMin", 1e5);
    Record.FreqMax = Number("FreqMax", 200e6);
    Record.SweepControl = uint8_t(Number("SweepControl", 1));
    Record.HasReflection = 1;
    Record.HasTransmission = 1;
    Record.PairedReadings = 1;
    Record.DataMode = uint8_t(Number("DataMode", 9));
    Record.AutoDirection = 1;
    Record.Points = int32_t(Number("Points", 201));
    Record.DLLID = int32_t(Number("ID", 0));
    StepSize = int32_t(Number("Step", 0));

    std::memset(&Settings, 0, sizeof Settings);
    Settings.StructSize = sizeof Settings;
    Settings.TimePerPointTag = DLLTimePerPointTag;
}

[[maybe_unused]] quib::TSParameters DeviceAt(double hz) {
    if (!DeviceRead) return {};
    quib::TSParameters s = quib::InterpolateTouchstone(Device, hz);
    if (Device.Ports == 1) s.S22 = s.S11;
    return s;
}

[[maybe_unused]] void Put(TPluginComplex* data, int32_t block, int32_t n, const quib::TPhasor& v) {
    data[size_t(block) * size_t(SweepPoints) + size_t(n)] = {v.real(), v.imag()};
}

void Post(int32_t message, int32_t lParam) {
    if (Record.PostMessage) Record.PostMessage(Record.PostContext, message, 0, lParam);
}

}  // namespace

extern "C" {

TInstrumentDLLRecord* _Init(void) {
    ReadConfig();
    Log("Init");
    return &Record;
}

void _Close(void) { Log("Close"); }

void _SaveState(void) { Log("SaveState"); }

#ifndef EMU_INSTRUMENT_NO_SWEEP
int32_t _Sweep(int32_t sweepMask, int32_t numPoints, const double* frequencies, TPluginComplex* data,
               int32_t sweepType, const int32_t* /*segmentEnds*/, int32_t segmentCount) {
    std::ostringstream line;
    line << "Sweep " << sweepMask << " " << numPoints << " " << sweepType << " " << segmentCount;
    if (Settings.TimePerPoint != 0) line << " TimePerPoint=" << Settings.TimePerPoint;
    Log(line.str());
    if (Value("Online", "1") == "0" || numPoints < 1 || !frequencies || !data) return 0;
    const std::string fixed = Value("SweepResult", "");
    if (!fixed.empty() && std::atoi(fixed.c_str()) == 0) return 0;
    SweepPoints = numPoints;
    for (int32_t n = 0; n < numPoints; ++n) {
        const quib::TSParameters s = DeviceAt(frequencies[n]);
        switch (Record.DataMode) {
            case 0:
            case 1:
                Put(data, 0, n, Direction == 2 ? s.S22 : s.S11);
                Put(data, 1, n, Direction == 2 ? s.S12 : s.S21);
                break;
            case 9:
                Put(data, 0, n, s.S11);
                Put(data, 1, n, s.S21);
                Put(data, 2, n, s.S22);
                Put(data, 3, n, s.S12);
                break;
            default:  // 4 and 15: forward then reverse blocks
                Put(data, 0, n, s.S11);
                Put(data, 1, n, s.S21);
                Put(data, 2, n, s.S22);
                Put(data, 3, n, s.S12);
                break;
        }
    }
    Ready = StepSize > 0 ? -1 : numPoints - 1;
    Running = true;
    if (Value("Fail", "0") == "1") {
        Running = false;
        Post(Record.SweepDoneMessage, DLLSweepFailed);
    }
    return fixed.empty() ? (sweepMask & 15) : (std::atoi(fixed.c_str()) & 15);
}
#endif

void _StopSweep(void) {
    Log("StopSweep");
    Running = false;
}

uint8_t _CanStopSweep(void) { return 1; }

int32_t _SweepProgress(void) {
    if (!Running) return Ready;
    if (StepSize > 0) Ready = std::min(Ready + StepSize, SweepPoints - 1);
    if (Ready >= SweepPoints - 1) {
        Running = false;
        Post(Record.SweepDoneMessage, 0);
    }
    return Ready;
}

void _SweepDir(int32_t direction) {
    Log("SweepDir " + std::to_string(direction));
    Direction = direction;
}

TDLLSettingsRecord* _Settings(void) { return Value("Settings", "1") == "0" ? nullptr : &Settings; }

void _SetUp(void) {
    Log("SetUp");
    ReadConfig();
}

uint8_t _DeviceOnline(void) { return Value("Online", "1") == "0" ? 0 : 1; }

#ifndef EMU_INSTRUMENT_NO_INFO
TInstrumentDLLRecord* _QX7MRL_QUIB_Interface_Info(int32_t /*arg*/) {
    // No hardware and no threads: only the description; what the program filled in stays.
    const TInstrumentDLLRecord before = Record;
    ReadConfig();
    Record.PostMessage = before.PostMessage;
    Record.PostContext = before.PostContext;
    Record.SweepDoneMessage = before.SweepDoneMessage;
    Record.StatusMessage = before.StatusMessage;
    Record.GridCallback = before.GridCallback;
    Record.GridContext = before.GridContext;
    return &Record;
}
#endif

}  // extern "C"
