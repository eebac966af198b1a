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
//   DLLID=     the library kind its record names (ID= is the older spelling): 15728649 an
//              instrument with a built-in calibrator, 15728650 one that offers the kit export
// The built-in calibrator, which any kind of this library switches (_SetCalibrator):
//   Short=, Open=, Load= the one-port file (.s1p) each standard measures as, a plain name in the
//              program folder; without one the standard is ideal (-1, +1, 0). While a standard is
//              switched in (1 SHORT, 2 OPEN, 3 LOAD), both ports measure it instead of DUT=; 0
//              switches it off.
//   Model0=, Model1=, Model2= the spline model the instrument holds for SHORT, OPEN and LOAD at
//              _Init: "Mode Order Date" followed by one "X Y1 Y2" per point, all separated by
//              blanks. Without one that standard holds no model. Models written with _BuildSpline
//              are kept in memory until the next _Init.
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
#include <vector>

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

// The built-in calibrator: the standard switched in (0 none) and what each standard measures as.
int32_t CalibratorState = 0;
quib::TTouchstone StandardFiles[3];
bool StandardRead[3] = {false, false, false};

// A spline model the instrument holds: the header's scalars, the points of both components and
// its date. Count 0: none.
struct TStoredModel {
    int32_t Count = 0, Mode = 3, Order = 2;
    uint8_t Changed = 0;
    double Start1 = 0, End1 = 0, Start2 = 0, End2 = 0;
    std::vector<TDLLSplinePoint> Points1, Points2;
    std::string Alias;
    double Created = 0;
};
TStoredModel Models[3];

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
    // The calibrator's standards in the instrument's order: SHORT, OPEN, LOAD.
    const char* const standardKeys[3] = {"Short", "Open", "Load"};
    for (size_t k = 0; k < 3; ++k) {
        std::string file = Value(standardKeys[k], "");
        if (!file.empty() && file[0] != '/') file = folder + file;
        StandardRead[k] = !file.empty() && quib::ReadTouchstoneFile(file, StandardFiles[k], error);
    }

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
    Record.DLLID = int32_t(Number("DLLID", Number("ID", 0)));
    StepSize = int32_t(Number("Step", 0));

    std::memset(&Settings, 0, sizeof Settings);
    Settings.StructSize = sizeof Settings;
    Settings.TimePerPointTag = DLLTimePerPointTag;
}

// "Model<k>=": the model the instrument holds for standard k until something is written.
TStoredModel ModelFromConfig(size_t standard) {
    TStoredModel model;
    std::istringstream in(Value(("Model" + std::to_string(standard)).c_str(), ""));
    if (!(in >> model.Mode >> model.Order >> model.Created)) return {};
    model.Alias = "standard" + std::to_string(standard);
    for (TDLLSplinePoint p1{}, p2{}; in >> p1.X >> p1.Y >> p2.Y;) {
        p2.X = p1.X;
        model.Points1.push_back(p1);
        model.Points2.push_back(p2);
    }
    model.Count = int32_t(model.Points1.size());
    return model;
}

void SeedModels() {
    for (size_t k = 0; k < 3; ++k) Models[k] = ModelFromConfig(k);
}

// What both ports see: the standard switched in, or else the device file.
[[maybe_unused]] quib::TSParameters DeviceAt(double hz) {
    if (CalibratorState >= 1 && CalibratorState <= 3) {
        const size_t k = size_t(CalibratorState - 1);
        if (!StandardRead[k]) {
            const quib::TDutKind kinds[3] = {quib::TDutKind::Short, quib::TDutKind::Open, quib::TDutKind::Load};
            return quib::StandardSParameters(kinds[k]);
        }
        const quib::TSParameters file = quib::InterpolateTouchstone(StandardFiles[k], hz);
        return {file.S11, {}, {}, file.S11};
    }
    if (!DeviceRead) return {};
    quib::TSParameters s = quib::InterpolateTouchstone(Device, hz);
    if (Device.Ports == 1) s.S22 = s.S11;
    return s;
}

// The model of Standard of Calibrator 0, null for any other.
TStoredModel* ModelOf(int32_t calibrator, int32_t standard) {
    if (calibrator != 0 || standard < 0 || standard > 2) return nullptr;
    return &Models[standard];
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
    SeedModels();
    CalibratorState = 0;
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

void _SetCalibrator(uint8_t code) {
    Log("SetCalibrator " + std::to_string(code));
    if (code <= 3) CalibratorState = code;
}

uint8_t _BuildSpline(int32_t calibrator, int32_t standard, const TDLLSPL* model, double created) {
    const int32_t count = model ? model->Count : -1;
    Log("BuildSpline " + std::to_string(calibrator) + " " + std::to_string(standard) + " " + std::to_string(count));
    TStoredModel* stored = ModelOf(calibrator, standard);
    if (!stored || !model || model->StructSize < sizeof(TDLLSPL) || count < 0) return 0;
    if (count > 0 && (!model->Points1 || !model->Points2 || model->Points1Length < count ||
                      model->Points2Length < count))
        return 0;
    TStoredModel copy;
    copy.Count = count;
    copy.Mode = model->Mode;
    copy.Order = model->Order;
    copy.Changed = model->Changed;
    copy.Start1 = model->Start1;
    copy.End1 = model->End1;
    copy.Start2 = model->Start2;
    copy.End2 = model->End2;
    copy.Points1.assign(model->Points1, model->Points1 + count);
    copy.Points2.assign(model->Points2, model->Points2 + count);
    copy.Alias = std::string(model->Alias, strnlen(model->Alias, sizeof model->Alias));
    copy.Created = created;
    *stored = std::move(copy);
    return 1;
}

uint8_t _ReadSplineHeader(int32_t calibrator, uint8_t standard, TDLLSPL* model, double* created) {
    Log("ReadSplineHeader " + std::to_string(calibrator) + " " + std::to_string(standard));
    const TStoredModel* stored = ModelOf(calibrator, standard);
    if (!stored || !model || model->StructSize < sizeof(TDLLSPL) || !created) return 0;
    // The header only: the arrays are the caller's.
    model->Count = stored->Count;
    model->Mode = stored->Mode;
    model->Order = stored->Order;
    model->Changed = stored->Changed;
    model->Start1 = stored->Start1;
    model->End1 = stored->End1;
    model->Start2 = stored->Start2;
    model->End2 = stored->End2;
    std::snprintf(model->Alias, sizeof model->Alias, "%s", stored->Alias.c_str());
    *created = stored->Created;
    return 1;
}

uint8_t _ReadSplinePoints(int32_t calibrator, uint8_t standard, TDLLSPL* model) {
    Log("ReadSplinePoints " + std::to_string(calibrator) + " " + std::to_string(standard));
    const TStoredModel* stored = ModelOf(calibrator, standard);
    if (!stored || !model || model->StructSize < sizeof(TDLLSPL)) return 0;
    if (stored->Count > 0 && (!model->Points1 || !model->Points2)) return 0;
    const int32_t n1 = std::min(stored->Count, model->Points1Length);
    const int32_t n2 = std::min(stored->Count, model->Points2Length);
    std::copy(stored->Points1.begin(), stored->Points1.begin() + std::max(0, n1), model->Points1);
    std::copy(stored->Points2.begin(), stored->Points2.begin() + std::max(0, n2), model->Points2);
    return 1;
}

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
