// instrument/AnalyzerDLLInterface.cpp
#include "instrument/AnalyzerDLLInterface.h"

#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/LibraryFiles.h"
#include "instrument/PluginBinding.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace quib {

static_assert(sizeof(TComplex) == sizeof(TPluginComplex) && offsetof(TPluginComplex, Im) == sizeof(double),
              "the library writes the program's complex values as they lie in memory");

namespace {

struct TBinding {
    void* Handle = nullptr;
    std::string FileName;
    TInstrumentDLLInterface Fn;
    TInstrumentDLLRecord* Record = nullptr;
    TInstrumentDLLInfo Info;
    std::string Title;
    bool Loaded = false;
};

TBinding Binding;
std::string LastError;
TLibraryGridHandler GridHandler;
// Counts the loads and unloads; the library's messages and grid requests carry the count of their
// load as their context, so that those of a library that is gone are told apart.
std::atomic<uint32_t> Generation{1};
// The record of the loaded library as the posting threads see it (null while none is loaded).
std::atomic<TInstrumentDLLRecord*> PostingRecord{nullptr};

void* GenerationContext(uint32_t generation) { return reinterpret_cast<void*>(uintptr_t(generation)); }
uint32_t ContextGeneration(void* context) { return uint32_t(reinterpret_cast<uintptr_t>(context)); }

// A text array of the record: its bytes up to the first NUL, at most Size - 1 of them.
template <size_t Size>
std::string RecordText(const char (&text)[Size]) {
    return std::string(text, strnlen(text, Size - 1));
}

// Any thread of the library.
void PostFromLibrary(void* context, int32_t message, int32_t wParam, int32_t lParam) {
    const uint32_t generation = ContextGeneration(context);
    if (generation != Generation.load()) return;
    if (message != DLLSweepDoneMessage && message != DLLStatusMessage && message != DLLInstrumentPointMessage) return;
    TLibraryMessage block;
    block.Generation = generation;
    if (message == DLLStatusMessage)
        if (const TInstrumentDLLRecord* record = PostingRecord.load()) block.StatusText = RecordText(record->StatusText);
    PostMessage(App.MainWindowHandle, uint32_t(message), wParam, lParam, MakeMessageBlock(std::move(block)));
}

TPluginComplex* GridFromLibrary(void* context, const TDLLFGrid* grid, int32_t mode) {
    // Only inside a call of the program into the library, on its thread.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
        return nullptr;
    if (ContextGeneration(context) != Generation.load() || !Binding.Loaded || !GridHandler) return nullptr;
    TLibraryGrid copy;
    if (!CopyLibraryGrid(grid, copy)) {
        WriteDebugLog("Instrument library " + ExtractFileName(Binding.FileName) + ": grid refused");
        return nullptr;
    }
    return GridHandler(copy, mode);
}

void ClearBinding() {
    Binding = TBinding{};
    PostingRecord.store(nullptr);
    Instrument.AnalyzerDLLLoaded = false;
}

template <class T>
T Bind(const char* name) {
    return PluginExport<T>(Binding.Handle, name);
}

bool Has(const char* name) { return Bind<void*>(name) != nullptr; }

}  // namespace

std::string CheckDLLRecord(const TInstrumentDLLRecord* record, TInstrumentDLLInfo& info) {
    if (!record) return "it gave no interface record";
    if (record->StructSize < sizeof(TInstrumentDLLRecord))
        return "its interface record has " + std::to_string(record->StructSize) + " bytes, not " +
               std::to_string(sizeof(TInstrumentDLLRecord));
    if (record->Version != InstrumentDLLVersion)
        return "its interface record is of version " + std::to_string(record->Version) + ", not " +
               std::to_string(int(InstrumentDLLVersion));
    if (record->DLLID < 0) return "its identifier is negative";
    if (!std::isfinite(record->FreqMin) || !std::isfinite(record->FreqMax))
        return "its frequency range is no number";
    if (record->SweepControl == 2 && (record->Points < 1 || record->Points > MaxLibraryPoints))
        return "it asks for " + std::to_string(record->Points) + " points";
    if (record->DataMode == 2)
        for (int32_t block : {record->Port1Block, record->Port2Block, record->ForwardRefBlock, record->ReverseRefBlock})
            if (block < 0 || block > 7) return "its wave block " + std::to_string(block) + " lies outside 0..7";
    TInstrumentDLLInfo copy;
    copy.Name = RecordText(record->Name);
    copy.FreqMin = record->FreqMin;
    copy.FreqMax = record->FreqMax;
    copy.SweepControl = record->SweepControl;
    copy.HasTransmission = record->HasTransmission != 0;
    copy.HasReflection = record->HasReflection != 0;
    copy.PairedReadings = record->PairedReadings != 0;
    copy.DataMode = record->DataMode;
    copy.AutoDirection = record->AutoDirection != 0;
    copy.Title = RecordText(record->Title);
    copy.Port2Block = record->Port2Block;
    copy.Port1Block = record->Port1Block;
    copy.ForwardRefBlock = record->ForwardRefBlock;
    copy.ReverseRefBlock = record->ReverseRefBlock;
    copy.Points = record->Points;
    copy.DLLID = record->DLLID;
    info = std::move(copy);
    return {};
}

int32_t LoadAnalyzerDLL(const std::string& fileName, bool infoOnly, int32_t& id) {
    if (Binding.Handle) UnloadAnalyzerDLL(!Binding.Loaded);
    LastError.clear();
    const std::string name = ExtractFileName(fileName);
    void* handle = nullptr;
    const int32_t opened = OpenPluginLibrary(fileName, handle);
    if (opened != 0) {
        LastError = opened == LibraryRefused ? name + " could have been written by another user"
                                             : name + " cannot be loaded";
        return -1;
    }
    Binding.Handle = handle;
    Binding.FileName = fileName;
    TInstrumentDLLInterface& f = Binding.Fn;
    f.Init = Bind<TDLLInit>("_Init");
    f.Close = Bind<TDLLClose>("_Close");
    f.SaveState = Bind<TDLLSaveState>("_SaveState");
    f.Sweep = Bind<TDLLSweep>("_Sweep");
    f.StopSweep = Bind<TDLLStopSweep>("_StopSweep");
    f.CanStopSweep = Bind<TDLLCanStopSweep>("_CanStopSweep");
    f.SweepProgress = Bind<TDLLSweepProgress>("_SweepProgress");
    f.SweepDir = Bind<TDLLSweepDir>("_SweepDir");
    f.OpenSettings = Bind<TDLLOpenSettings>("_OpenSettings");
    f.Settings = Bind<TDLLSettings>("_Settings");
    f.SetUp = Bind<TDLLSetUp>("_SetUp");
    f.DeviceOnline = Bind<TDLLDeviceOnline>("_DeviceOnline");
    f.InterfaceInfo = Bind<TDLLInterfaceInfo>("_QX7MRL_QUIB_Interface_Info");
    f.BuildSpline = Bind<TDLLBuildSpline>("_BuildSpline");
    f.HasCalcSpline = Has("_CalcSpline");
    f.HasReconnect = Has("_Reconnect");
    f.SetCalibrator = Bind<TDLLSetCalibrator>("_SetCalibrator");
    f.ReadSplineHeader = Bind<TDLLReadSplineHeader>("_ReadSplineHeader");
    f.ReadSplinePoints = Bind<TDLLReadSplinePoints>("_ReadSplinePoints");
    f.HasSetSerialNo = Has("_Set_serial_no");
    f.HasGetVersions = Has("_GetVersions");
    f.HasGetDiagnostics = Has("_GetDiagnostics");

    // The last missing one in this order decides; the information export is checked last.
    const char* missing = nullptr;
    const std::pair<bool, const char*> required[] = {
        {f.Init != nullptr, "_Init"},           {f.Close != nullptr, "_Close"},
        {f.SaveState != nullptr, "_SaveState"}, {f.Sweep != nullptr, "_Sweep"},
        {f.StopSweep != nullptr, "_StopSweep"}, {f.SweepProgress != nullptr, "_SweepProgress"},
        {f.SweepDir != nullptr, "_SweepDir"},   {f.Settings != nullptr, "_Settings"},
        {f.SetUp != nullptr, "_SetUp"},         {f.DeviceOnline != nullptr, "_DeviceOnline"},
        {f.InterfaceInfo != nullptr, "_QX7MRL_QUIB_Interface_Info"}};
    for (const auto& [bound, exportName] : required)
        if (!bound) missing = exportName;
    if (missing) {
        const bool info = f.InterfaceInfo == nullptr;
        LastError = name + " lacks the export " + missing;
        ClosePluginLibrary(Binding.Handle);
        ClearBinding();
        return info ? -3 : -2;
    }

    LogPluginCall(fileName, "_QX7MRL_QUIB_Interface_Info");
    const std::string problem = CheckDLLRecord(f.InterfaceInfo(1), Binding.Info);
    if (!problem.empty()) {
        LastError = name + " refused: " + problem;
        ClosePluginLibrary(Binding.Handle);
        ClearBinding();
        return -3;
    }
    id = Binding.Info.DLLID;
    if (infoOnly) return 0;

    // A new load: what the previous one posted is no longer taken.
    const uint32_t generation = Generation.fetch_add(1) + 1;
    LogPluginCall(fileName, "_Init");
    TInstrumentDLLRecord* record = f.Init();
    TInstrumentDLLInfo initInfo;
    if (const std::string why = CheckDLLRecord(record, initInfo); !why.empty()) {
        LastError = name + " refused: " + why;
        LogPluginCall(fileName, "_Close");
        f.Close();
        ClosePluginLibrary(Binding.Handle);
        ClearBinding();
        Generation.fetch_add(1);
        return -3;
    }
    record->PostMessage = &PostFromLibrary;
    record->PostContext = GenerationContext(generation);
    record->GridCallback = &GridFromLibrary;
    record->GridContext = GenerationContext(generation);
    record->SweepDoneMessage = DLLSweepDoneMessage;
    record->StatusMessage = DLLStatusMessage;
    Binding.Record = record;
    Binding.Title = initInfo.Title;
    Binding.Loaded = true;
    PostingRecord.store(record);
    Instrument.AnalyzerDLLLoaded = true;
    return 0;
}

void UnloadAnalyzerDLL(bool skipClose) {
    Instrument.AnalyzerDLLLoaded = false;
    Binding.Loaded = false;
    Binding.Title.clear();
    if (!Binding.Handle) {
        ClearBinding();
        return;
    }
    // From here on nothing the library posts is taken, nor what it posted before.
    Generation.fetch_add(1);
    PostingRecord.store(nullptr);
    if (!skipClose && Binding.Fn.Close) {
        LogPluginCall(Binding.FileName, "_Close");
        Binding.Fn.Close();
    }
    ClosePluginLibrary(Binding.Handle);
    ClearBinding();
}

std::string AnalyzerDLLError() { return LastError; }

bool AnalyzerDLLLoaded() { return Binding.Loaded; }

const TInstrumentDLLInterface& AnalyzerDLL() { return Binding.Fn; }

TInstrumentDLLRecord* InstrumentDLL() { return Binding.Loaded ? Binding.Record : nullptr; }

const TInstrumentDLLInfo& AnalyzerDLLInfo() { return Binding.Info; }

bool ReadDLLInterfaceInfo(int32_t arg, TInstrumentDLLInfo& info) {
    if (!Binding.Handle || !Binding.Fn.InterfaceInfo) return false;
    LogPluginCall(Binding.FileName, "_QX7MRL_QUIB_Interface_Info");
    const std::string problem = CheckDLLRecord(Binding.Fn.InterfaceInfo(arg), info);
    if (problem.empty()) return true;
    LastError = ExtractFileName(Binding.FileName) + " refused: " + problem;
    WriteDebugLog(LastError);
    return false;
}

std::string AnalyzerDLLTitle() { return Binding.Title; }

bool DLLDeviceOnline() {
    if (!Binding.Loaded || !Binding.Fn.DeviceOnline) return false;
    LogPluginCall(Binding.FileName, "_DeviceOnline");
    return Binding.Fn.DeviceOnline() != 0;
}

bool DLLHasCalibrator() { return Binding.Loaded && Binding.Fn.SetCalibrator; }

bool SetDLLCalibrator(uint8_t code) {
    if (!DLLHasCalibrator()) return false;
    LogPluginCall(Binding.FileName, "_SetCalibrator");
    Binding.Fn.SetCalibrator(code);
    return true;
}

bool ReadDLLSpline(int32_t calibrator, int32_t standard, TSPL& spline, double& created) {
    const TInstrumentDLLInterface& f = Binding.Fn;
    if (!Binding.Loaded || !f.ReadSplineHeader || !f.ReadSplinePoints) return false;
    if (standard < 0 || standard > 255) return false;
    TDLLSPL record{};
    record.StructSize = sizeof(TDLLSPL);
    double date = 0;
    LogPluginCall(Binding.FileName, "_ReadSplineHeader");
    if (!f.ReadSplineHeader(calibrator, uint8_t(standard), &record, &date)) return false;
    if (record.Count <= 0 || record.Count > MaxDLLSplinePoints) return false;
    // Only the header is taken; arrays the library may have pointed at are not the program's.
    TAP points1(size_t(record.Count)), points2(size_t(record.Count));
    std::vector<TDLLSplinePoint> p1(size_t(record.Count)), p2(size_t(record.Count));
    TDLLSPL read = record;
    read.StructSize = sizeof(TDLLSPL);
    read.Points1 = p1.data();
    read.Points1Length = record.Count;
    read.Points2 = p2.data();
    read.Points2Length = record.Count;
    read.Coeffs1 = read.Coeffs2 = nullptr;
    read.Coeffs1Length = read.Coeffs2Length = 0;
    LogPluginCall(Binding.FileName, "_ReadSplinePoints");
    if (!f.ReadSplinePoints(calibrator, uint8_t(standard), &read)) return false;
    for (size_t i = 0; i < size_t(record.Count); ++i) {
        points1[i] = {p1[i].X, p1[i].Y};
        points2[i] = {p2[i].X, p2[i].Y};
    }
    spline.Count = record.Count;
    spline.Mode = record.Mode;
    spline.Order = record.Order;
    spline.Changed = record.Changed;
    spline.Start1 = record.Start1;
    spline.End1 = record.End1;
    spline.Start2 = record.Start2;
    spline.End2 = record.End2;
    spline.Points1 = std::move(points1);
    spline.Points2 = std::move(points2);
    spline.Alias = std::string(record.Alias, strnlen(record.Alias, sizeof record.Alias - 1));
    created = date;
    return true;
}

bool BuildDLLSpline(int32_t calibrator, int32_t standard, const TSPL& spline, double created) {
    if (!Binding.Loaded || !Binding.Fn.BuildSpline) return false;
    std::vector<TDLLSplinePoint> p1, p2;
    std::vector<TDLLSplineCoeffs> k1, k2;
    for (const TSplinePoint& p : spline.Points1) p1.push_back({p.X, p.Y});
    for (const TSplinePoint& p : spline.Points2) p2.push_back({p.X, p.Y});
    for (const TSplineCoeffs& k : spline.Coeffs1) k1.push_back({k.C0, k.C1, k.C2, k.C3});
    for (const TSplineCoeffs& k : spline.Coeffs2) k2.push_back({k.C0, k.C1, k.C2, k.C3});
    TDLLSPL model{};
    model.StructSize = sizeof(TDLLSPL);
    model.Count = spline.Count;
    model.Mode = spline.Mode;
    model.Order = spline.Order;
    model.Changed = spline.Changed;
    model.Points1 = p1.empty() ? nullptr : p1.data();
    model.Points1Length = int32_t(p1.size());
    model.Start1 = spline.Start1;
    model.End1 = spline.End1;
    model.Points2 = p2.empty() ? nullptr : p2.data();
    model.Points2Length = int32_t(p2.size());
    model.Start2 = spline.Start2;
    model.End2 = spline.End2;
    model.Coeffs1 = k1.empty() ? nullptr : k1.data();
    model.Coeffs1Length = int32_t(k1.size());
    model.Coeffs2 = k2.empty() ? nullptr : k2.data();
    model.Coeffs2Length = int32_t(k2.size());
    std::strncpy(model.Alias, spline.Alias.c_str(), sizeof model.Alias - 1);
    LogPluginCall(Binding.FileName, "_BuildSpline");
    return Binding.Fn.BuildSpline(calibrator, standard, &model, created) != 0;
}

bool IsCurrentLibraryMessage(const TMessage& message) {
    const TLibraryMessage* block = message.BlockValue<TLibraryMessage>();
    if (!block) return true;
    return Binding.Loaded && block->Generation == Generation.load();
}

bool CopyLibraryGrid(const TDLLFGrid* grid, TLibraryGrid& out) {
    if (!grid || grid->StructSize < sizeof(TDLLFGrid)) return false;
    if (grid->GridType < 1 || grid->GridType > 3) return false;
    if (grid->Count < 1 || grid->Count > MaxLibraryPoints) return false;
    if (!std::isfinite(grid->Start) || !std::isfinite(grid->Stop)) return false;
    if (grid->SegmentCount < 0 || grid->SegmentCount > grid->Count) return false;
    if (grid->SegmentCount > 0 && !grid->Segments) return false;
    if (grid->GridType == 3 && grid->SegmentCount == 0) return false;
    TLibraryGrid copy;
    copy.GridType = grid->GridType;
    copy.Count = grid->Count;
    copy.Start = grid->Start;
    copy.Stop = grid->Stop;
    int64_t total = 0;
    for (int32_t k = 0; k < grid->SegmentCount; ++k) {
        const TDLLFSegment& s = grid->Segments[k];
        if (s.Count < 1 || !std::isfinite(s.Start) || !std::isfinite(s.Stop)) return false;
        total += s.Count;
        copy.Segments.push_back({s.Start, s.Stop, s.Count});
    }
    if (!copy.Segments.empty() && total != grid->Count) return false;
    out = std::move(copy);
    return true;
}

void SetLibraryGridHandler(TLibraryGridHandler handler) { GridHandler = std::move(handler); }

}  // namespace quib
