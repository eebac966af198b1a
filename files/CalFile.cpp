// The calibration file between the program's state and the disk.
#include "files/CalFile.h"

#include "calibration/CalKitFile.h"
#include "calibration/CalKitModel.h"
#include "calibration/CalibrationView.h"
#include "calibration/ErrorCorrection.h"
#include "calibration/MasterCal.h"
#include "calibration/OnePortTerms.h"
#include "calibration/UDeembed.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "instrument/DLLDevices.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cstddef>

namespace quib {

namespace {

TCalFileView* View = nullptr;

const char* const ReadErrorTitle = "Error reading Cal file!";

// Names of the instrument kinds -2..3 and the operation modes 0..4 in the refusal message.
const char* TypeName(int32_t type) {
    static const char* const names[] = {"DLL VNA", "QF6T VNA", "QUIB1", "QUIB2.0", "QUIB2", "QUIB3"};
    return type >= InstrumentTypeLibraryFirst && type <= BuiltInModel3
               ? names[type - InstrumentTypeLibraryFirst]
               : nullptr;
}

const char* ModeName(int32_t mode) {
    static const char* const names[] = {"QUIB", "ext. bridge", "RF-IV", "SA", "int. + ext. bridge"};
    return mode >= OperationModeNetworkAnalyzer && mode < OperationModeCount ? names[mode] : nullptr;
}

// The running instrument adopts a file's point count: the instrument libraries, the QF6T family
// and the built-in models. Any other kind keeps its own.
bool AdoptsPointCount(int32_t type) {
    return type >= InstrumentTypeLibraryLast && type <= BuiltInModelLast;
}

void ShowReadFailure(const std::string& fileName, const std::string& why) {
    ShowMessage(std::string(ReadErrorTitle) + "\r\nFile = " + fileName + "\r\n" + why +
                "\r\nThe calibration was not changed.");
}

TComplexArray BlockOrZeros(const TComplexArray& block, size_t n) {
    TComplexArray a = block;
    a.resize(n, {0, 0});
    return a;
}

// The segments of a listed sweep from its border list: segment j ends at point Ends[j], the
// last one at the last point; every segment in MHz unless the file gives one unit per segment.
void RebuildListSegments(const TCalFile& f) {
    const TFloatArray& freqs = Sweep.ListFreqs;
    const std::vector<int32_t>& ends = f.ListSegmentEnds;
    const int32_t n = static_cast<int32_t>(freqs.size());
    Sweep.ListSegments.clear();
    int32_t first = 0;
    for (size_t j = 0; j <= ends.size(); ++j) {
        const int32_t last = j < ends.size() ? ends[j] : n - 1;
        if (first < 0 || last < first || last >= n) break;  // the reader let no such list through
        TAFListSegment s;
        s.Start = freqs[static_cast<size_t>(first)];
        s.Stop = freqs[static_cast<size_t>(last)];
        s.Points = last - first + 1;
        s.UnitFactor = f.SegmentUnits.size() == ends.size() + 1 ? f.SegmentUnits[j] : 1e6;
        Sweep.ListSegments.push_back(s);
        first = last + 1;
    }
}

void ApplySweep(const TCalFile& f) {
    App.TestSetAvailable = f.TestSetAvailable;
    Calibration.DisplayCalOption = f.DisplayCalOption;
    Calibration.AcquisitionCalOption = f.AcquisitionCalOption;
    if (AdoptsPointCount(App.InstrumentType)) SetNumberOfPoints(f.NumPoints);

    // Everything measured on the old grid goes; the calibration arrays start from zero.
    const size_t n = static_cast<size_t>(Sweep.NumPoints);
    for (auto* perSlot : {&Sweep.MeasS, &Calibration.UndeembeddedS, &Calibration.MeasShort, &Calibration.MeasOpen,
                          &Calibration.MeasLoad, &Calibration.MeasIsolation, &Calibration.MeasThru,
                          &Calibration.MeasThruMatch, &Calibration.OnePortA, &Calibration.OnePortB,
                          &Calibration.OnePortC})
        for (TComplexArray& a : *perSlot) a.assign(n, {0, 0});
    Sweep.S2PForward.assign(2 * n, {0, 0});
    Sweep.S2PReverse.assign(2 * n, {0, 0});
    Sweep.S2PBufferValid = false;

    Sweep.fUnit = f.fUnit;
    Sweep.FStart = Display.DispFStart = f.FStart;
    Sweep.FStop = Display.DispFStop = f.FStop;
    if (f.SweepType >= 1 && f.SweepType <= 3) Sweep.SweepType = f.SweepType;
    Sweep.ListFreqs = f.ListFreqs;
    Sweep.ListSegmentEnds = f.ListSegmentEnds;
    if (f.SweepType == 3) RebuildListSegments(f);
    FillFrequencyGrid();
}

void ApplyKit(const TCalFile& f) {
    TCalibrationState& c = Calibration;
    const TCalFileRecords has = CalFileRecords(f.Version);
    c.DelayOpen = f.DelayOpen;
    c.DelayShort = f.DelayShort;
    c.R_Load = f.R_Load;
    c.C_Load = f.C_Load;
    c.CalStandardModel = f.CalStandardModel;
    c.IdealStandards = f.CalStandardModel == 1;
    if (has.ReflectModels) {
        for (size_t k = 1; k <= 3; ++k) {
            c.CalExtModelExpr[k] = f.CalExtModelExpr[k - 1];
            c.CalExtModelType[k] = f.CalExtModelType[k - 1];
            c.CalExtModelDelay[k] = f.CalExtModelDelay[k - 1];
        }
    }
    Files.CalFileComment = f.Comment;
    if (has.CommentAndLLC) {
        c.LLCStandards.clear();
        for (size_t k = 0; k < f.LLCStandards.size(); ++k) {
            const TCalFileLLC& s = f.LLCStandards[k];
            T_LLC_Pars p;
            p.Name = s.Name;
            p.ESR = s.ESR;
            p.CNom = s.CNom;
            p.Delay = s.Delay;
            p.FFrom = s.FFrom;
            p.FTo = s.FTo;
            p.InUse = s.InUse;
            c.LLCStandards.push_back(p);
            for (size_t slot = 0; slot < 4; ++slot) c.LLCMeasured[slot][k] = s.Measured[slot];
        }
    }
    if (has.ThruModel) {
        c.CalDelThru = f.CalDelThru;
        c.CalTThru = f.CalTThru;
        c.CalExtModelExpr[4] = f.CalExtModelExpr[3];
        c.CalExtModelExpr[5] = f.CalExtModelExpr[4];
        c.CalExtModelDelay[4] = f.CalExtModelDelay[3];
        c.L_Load = f.L_Load;  // 0 unless the file has it
    }
    if (has.KitNames) {
        c.CalStdName = f.CalStdName;
        c.CalStdComment = f.CalStdComment;
    } else if (f.Version < 6) {
        c.CalStdName = "unknown";
        c.CalStdComment = "";
    }
    if (has.DelayLoad) c.DelayLoad = f.DelayLoad;

    // The kit's models follow the new texts. Compiling while the program starts up leaves out the
    // recalculation of the calibration that a kit edit does: the calibration comes with the file.
    const bool startingUp = App.StartingUp;
    App.StartingUp = true;
    // The spline models replace the kit's (a file without any leaves them), and they come first:
    // the models may name them by their aliases.
    if (has.Splines) {
        c.PendingSplineModels = f.Splines;
        InstallPendingSplineModels();
    }
    if (has.ReflectModels) CompileReflectModels();
    for (size_t k = 0; has.CommentAndLLC && k < c.LLCStandards.size(); ++k)
        CompileLLCStandard(static_cast<int32_t>(k), c.LLCStandards[k].ESR, false, false);
    if (has.ThruModel) {
        CompileThruModel(0, false);
        CompileThruModel(1, false);
    }
    App.StartingUp = startingUp;
}

void ApplyPortExtensions(const TCalFile& f) {
    TCalibrationState& c = Calibration;
    c.PortExtDelay1 = f.PortExtDelay1;
    c.PortExtDelay2 = f.PortExtDelay2;
    c.PortExtThruDelay = f.PortExtThruDelay;
    c.PortExtDelay3 = f.PortExtDelay3;
    c.PortExtTimeUnit = f.PortExtTimeUnit;
    c.PortExtOn = f.PortExtOn;
    c.PortExtMode = f.PortExtMode;
    c.PortExtEmbed = f.PortExtEmbed;
    if (!CalFileRecords(f.Version).Networks) return;
    c.TLineLength1 = f.TLineLength1;
    c.TLineLength2 = f.TLineLength2;
    c.TLineLengthUnit = f.TLineLengthUnit;
    c.TLineType = f.TLineType;
    c.TLineK0 = f.TLineK0;
    c.TLineK1 = f.TLineK1;
    c.TLineK2 = f.TLineK2;
    c.TLineZ0 = f.TLineZ0;
    c.TLineVF = f.TLineVF;
    c.TLineGdc = f.TLineGdc;
    c.TrafoZ1 = f.TrafoZ1;
    c.TrafoZ2 = f.TrafoZ2;
    c.NetworkAliases = f.NetworkAliases;
    c.NetworkExpressions = f.NetworkExpressions;
}

// The readings of both directions into slots 0 and 2, with their one-port terms.
void ApplyCalibration(const TCalFile& f) {
    const size_t n = static_cast<size_t>(Sweep.NumPoints);
    const int32_t direction = Sweep.MeasDirection;
    for (size_t d = 0; d < 2; ++d) {
        const TCalFileDirection& in = f.Directions[d];
        const size_t s = 2 * d;
        Sweep.MeasDirection = static_cast<int32_t>(s);
        Calibration.MeasIsolation[s] = BlockOrZeros(in.Isolation, n);
        Calibration.MeasThru[s] = BlockOrZeros(in.Thru, n);
        Calibration.MeasThruMatch[s] = BlockOrZeros(in.ThruMatch, n);
        Calibration.MeasShort[s] = BlockOrZeros(in.Short, n);
        Calibration.MeasOpen[s] = BlockOrZeros(in.Open, n);
        Calibration.MeasLoad[s] = BlockOrZeros(in.Load, n);
        // The words first: the model computation looks at which LLC standards the slot holds.
        Calibration.MeasuredStandards[s] = in.Measured;
        Calibration.CalStatus[s] = in.Status;
        if ((in.Measured & CalReflect) == CalReflect) {
            if (Calibration.IdealStandards) ComputeOnePortErrorTerms();
            else ComputeExtendedCalParams();
        }
    }
    Sweep.MeasDirection = direction;
    UpdateCalSourceCodes();
}

void ApplyCalFile(const TCalFile& f) {
    ApplySweep(f);
    ApplyKit(f);
    ApplyPortExtensions(f);
    ApplyCalibration(f);
    UpdateDeembedding();
    // The master follows the grid the file brought.
    if (!Calibration.MasterCalFreqs.empty()) ActivateMasterCal();
    if (TCalibrationView* view = CalibrationView()) view->RefreshCalibrationWindow();
    if (View) View->CalFileApplied();
    UpdateCalLabel();
    Display.RedrawRequested = true;
}

}  // namespace

void SetCalFileView(TCalFileView* view) { View = view; }

void CaptureCalFile(TCalFile& f, const std::string& comment) {
    const TCalibrationState& c = Calibration;
    const size_t n = static_cast<size_t>(std::max(Sweep.NumPoints, 1));
    f = TCalFile{};
    f.InstrumentType = App.InstrumentType;
    f.OperationMode = App.OperationMode;
    if (App.InstrumentType < InstrumentTypeQF6T) f.LibraryName = GetDLLDeviceName();
    f.TestSetAvailable = App.TestSetAvailable;
    f.DisplayCalOption = c.DisplayCalOption;
    f.AcquisitionCalOption = c.AcquisitionCalOption;
    f.NumPoints = static_cast<int32_t>(n);
    f.SweepType = Sweep.SweepType;
    f.fUnit = Sweep.fUnit;
    f.FStart = Sweep.FStart;
    f.FStop = Sweep.FStop;

    f.CalStandardModel = c.CalStandardModel;
    f.DelayOpen = c.DelayOpen;
    f.DelayShort = c.DelayShort;
    f.DelayLoad = c.DelayLoad;
    f.R_Load = c.R_Load;
    f.C_Load = c.C_Load;
    f.L_Load = c.L_Load;
    for (size_t k = 1; k <= 5; ++k) f.CalExtModelExpr[k - 1] = c.CalExtModelExpr[k];
    for (size_t k = 1; k <= 3; ++k) f.CalExtModelType[k - 1] = c.CalExtModelType[k];
    for (size_t k = 1; k <= 4; ++k) f.CalExtModelDelay[k - 1] = c.CalExtModelDelay[k];
    f.CalDelThru = c.CalDelThru;
    f.CalTThru = c.CalTThru;
    f.CalStdName = c.CalStdName;
    f.CalStdComment = c.CalStdComment;
    f.Comment = comment;
    for (size_t k = 0; k < c.LLCStandards.size() && k < static_cast<size_t>(MaxLLCStandards); ++k) {
        const T_LLC_Pars& p = c.LLCStandards[k];
        TCalFileLLC s{p.Name, p.ESR, p.CNom, p.Delay, p.FFrom, p.FTo, p.InUse, {}};
        for (size_t slot = 0; slot < 4; ++slot) s.Measured[slot] = c.LLCMeasured[slot][k];
        f.LLCStandards.push_back(std::move(s));
    }
    for (const TSpline& s : Core.SplineTable) f.Splines.push_back(s.Model);

    f.PortExtDelay1 = c.PortExtDelay1;
    f.PortExtDelay2 = c.PortExtDelay2;
    f.PortExtThruDelay = c.PortExtThruDelay;
    f.PortExtDelay3 = c.PortExtDelay3;
    f.PortExtTimeUnit = c.PortExtTimeUnit;
    f.PortExtOn = c.PortExtOn;
    f.PortExtMode = c.PortExtMode;
    f.PortExtEmbed = c.PortExtEmbed;
    f.TLineLength1 = c.TLineLength1;
    f.TLineLength2 = c.TLineLength2;
    f.TLineLengthUnit = c.TLineLengthUnit;
    f.TLineType = c.TLineType;
    f.TLineK0 = c.TLineK0;
    f.TLineK1 = c.TLineK1;
    f.TLineK2 = c.TLineK2;
    f.TLineZ0 = c.TLineZ0;
    f.TLineVF = c.TLineVF;
    f.TLineGdc = c.TLineGdc;
    f.TrafoZ1 = c.TrafoZ1;
    f.TrafoZ2 = c.TrafoZ2;
    f.NetworkAliases = c.NetworkAliases;
    f.NetworkExpressions = c.NetworkExpressions;

    for (size_t d = 0; d < 2; ++d) {
        const size_t s = 2 * d;
        TCalFileDirection& out = f.Directions[d];
        out.Measured = c.MeasuredStandards[s];
        out.Status = c.CalStatus[s];
        if (out.Measured & CalIsolation) out.Isolation = BlockOrZeros(c.MeasIsolation[s], n);
        if (out.Measured & CalThru) out.Thru = BlockOrZeros(c.MeasThru[s], n);
        if (out.Measured & CalThruMatch) out.ThruMatch = BlockOrZeros(c.MeasThruMatch[s], n);
        if ((out.Measured & CalReflect) == CalReflect) {
            out.Short = BlockOrZeros(c.MeasShort[s], n);
            out.Open = BlockOrZeros(c.MeasOpen[s], n);
            out.Load = BlockOrZeros(c.MeasLoad[s], n);
        }
    }
    f.ListFreqs = Sweep.ListFreqs;
    f.ListFreqs.resize(n, 0);
    f.ListSegmentEnds = Sweep.ListSegmentEnds;
    for (const TAFListSegment& s : Sweep.ListSegments) f.SegmentUnits.push_back(s.UnitFactor);
}

bool WriteCalFile(const std::string& fileName, const std::string& comment) {
    TCalFile f;
    CaptureCalFile(f, comment);
    return WriteFileAtomically(fileName, FormatCalFile(f));
}

std::string CalFileMismatchMessage(const TCalFile& file, const std::string& fileName, bool& fits) {
    // Every instrument library counts as the first one: the library's name tells them apart.
    const int32_t fileType = std::max(file.InstrumentType, InstrumentTypeLibraryFirst);
    const int32_t runningType = std::max(App.InstrumentType, InstrumentTypeLibraryFirst);
    fits = true;
    const std::string head = std::string(ReadErrorTitle) + "\r\nWrong VNA type or wrong mode indicated.\r\nFile = " +
                             fileName + " for ";
    if (fileType != runningType || file.OperationMode != App.OperationMode) {
        fits = false;
        const char* fileTypeName = TypeName(fileType);
        const char* runningTypeName = TypeName(runningType);
        const char* fileModeName =
            file.InstrumentType >= BuiltInModelFirst ? ModeName(file.OperationMode) : "";
        const char* runningModeName =
            App.InstrumentType >= BuiltInModelFirst ? ModeName(App.OperationMode) : "";
        if (!fileTypeName || !runningTypeName || !fileModeName || !runningModeName) return "";
        std::string text = head + fileTypeName;
        if (file.InstrumentType >= BuiltInModelFirst) text += std::string(",    Mode = ") + fileModeName;
        text += std::string("\r\nCurrently running: ") + runningTypeName;
        if (App.InstrumentType >= BuiltInModelFirst) text += std::string(",  Mode = ") + runningModeName;
        return text;
    }
    if (fileType == InstrumentTypeLibraryFirst && file.LibraryName != GetDLLDeviceName()) {
        fits = false;
        return head + file.LibraryName + "\r\nCurrently running: " + GetDLLDeviceName();
    }
    return "";
}

bool ReadCalFile(const std::string& fileName) {
    TCalFile file;
    const TCalFileReading reading = LoadCalFile(fileName, file);
    if (!reading.HeaderRead) {
        ShowReadFailure(fileName, "The file cannot be read: " + reading.Reason + ".");
        return false;
    }
    bool fits = true;
    const std::string refusal = CalFileMismatchMessage(file, fileName, fits);
    if (!fits) {
        if (!refusal.empty()) {
            ShowMessage(refusal);
            // An unfitting master calibration is not to be loaded at every start again.
            if (fileName == ProgramFolder() + Calibration.MasterCalFileName) ForgetMasterCalFile();
        }
        return false;
    }
    if (!reading.Complete) {
        ShowReadFailure(fileName, "The file is incomplete or damaged at line " + IntToStr(reading.Line) + ": " +
                                      reading.Reason + ".");
        return false;
    }
    if (!AdoptsPointCount(App.InstrumentType) && file.NumPoints != Sweep.NumPoints) {
        ShowReadFailure(fileName, "The running instrument cannot sweep its " + IntToStr(file.NumPoints) + " points.");
        return false;
    }
    ApplyCalFile(file);
    return true;
}

void ForgetMasterCalFile() {
    Calibration.MasterCalFileName.clear();
    const int32_t kind = MasterCalKindIndex();
    if (kind >= 0) Calibration.MasterCalFileNames[static_cast<size_t>(kind)].clear();
}

}  // namespace quib
