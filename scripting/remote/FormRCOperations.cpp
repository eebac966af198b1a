// The operations every remote command ends in: each records its outcome in
// Scripting.RemoteStatus and posts WM_USER+1 to the script window, except those that start a
// measurement, whose end reports.
#include "scripting/remote/FormRC.h"

#include "calibration/CalKitFile.h"
#include "calibration/MasterCal.h"
#include "calibration/UDeembed.h"
#include "calibration/ZentrimModels.h"
#include "calibration/gui/FormCalFull.h"
#include "calibration/gui/FormCalSettings.h"
#include "core/CalibratorLibrary.h"
#include "core/FileUtils.h"
#include "core/FrequencyPlan.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "files/CalFile.h"
#include "files/DataFileReader.h"
#include "instrument/DLLDevices.h"
#include "instrument/UUSB.h"
#include "measure/FrequencyAxis.h"
#include "measure/FrequencyGrid.h"
#include "measure/CustomTraceEvaluation.h"
#include "measure/SweepControl.h"
#include "measure/SweepSettings.h"
#include "measure/SweepView.h"
#include "measure/gui/FormAx.h"
#include "measure/gui/SweepSetupView.h"
#include "display/traces/TraceModel.h"
#include "platform/AnsiText.h"
#include "scripting/FParser.h"
#include "scripting/remote/RemoteMainView.h"
#include "scripting/remote/RemoteProtocol.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tools/SpecRemote.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

double UnitFactor() { return FreqUnitFactors[std::clamp(Core.fUnit, 0, 3)]; }

// The file a remote command names. A client sees this computer through the file server, whose
// names lie below the program folder: a relative name is taken there (the program's current
// folder means nothing to a client), with "\" separating folders as on the client's side, so a
// file written by one command is the file the client then downloads. An absolute name is
// taken as it is.
std::string RemoteFilePath(const std::string& fileName) {
    std::string name = DecodeSpaces(fileName);
    if (name.empty() || name[0] == '/') return name;
    for (char& c : name)
        if (c == '\\') c = '/';
    return ProgramFolder() + name;
}

void SelectSweepTypeCombo(int32_t index) {
    if (!FormAx) return;
    FormAx->ComboSType->setCurrentIndex(index);
    FormAx->ComboSTypeChange();
}

}  // namespace

void TFormRC::SetAxisFrequency(int32_t field, double hz) {
    if (FormAx) FormAx->SetAxisField(field, FloatToStr(hz / UnitFactor()));
}

void TFormRC::SetNumPoints(int32_t n) { SetNumPointsThroughDialogs(n); }

void TFormRC::AddReadFileChar(uint32_t code) {
    if (code > 255) return Finish(1);
    if (code == 0) Scripting.RemoteReadFile.clear();
    else Scripting.RemoteReadFile += char(code);
    UpdateLabels();
    Finish(0);
}

void TFormRC::AddWriteFileChar(uint32_t code) {
    if (code > 255) return Finish(1);
    if (code == 0) Scripting.RemoteWriteFile.clear();
    else Scripting.RemoteWriteFile += char(code);
    UpdateLabels();
    Finish(0);
}

void TFormRC::SetStartFrequency(uint32_t f) {
    if (!SweepFrequencyAccepted(f)) {
        ShowRefusal(SweepFrequencyRefusal);
        return Finish(1);
    }
    SetAxisFrequency(1, f);
    Finish(0);
}

void TFormRC::SetStopFrequency(uint32_t f) {
    if (!SweepFrequencyAccepted(f)) {
        ShowRefusal(SweepFrequencyRefusal);
        return Finish(1);
    }
    SetAxisFrequency(2, f);
    Finish(0);
}

void TFormRC::SetRFDDSFrequency(uint32_t f) {
    Core.DDS2Freq = f;
    SelectClockMultipliers(Core.DDS2Freq);
    SetDDSFrequencies();
    Finish(0);
}

void TFormRC::SetLODDSFrequency(uint32_t f) {
    Core.DDS1Freq = f;
    SelectClockMultipliers(Core.DDS2Freq);
    SetDDSFrequencies();
    Finish(0);
}

void TFormRC::SetSignalFrequency(uint32_t f) {
    const double ifFreq = GetIFFrequency();
    Core.DDS2Freq = CalcRFFrequency(f, ifFreq);
    Core.DDS1Freq = CalcLOFrequency(f, ifFreq);
    SelectClockMultipliers(Core.DDS2Freq);
    SetDDSFrequencies();
    Finish(0);
}

void TFormRC::SetPointCount(int64_t n) {
    SetNumPointsThroughDialogs(int32_t(std::clamp<int64_t>(n, 1, GetMaxDataPoints())));
    Finish(0);
}

void TFormRC::SetTXPower(int32_t level) {
    if (App.PowerLevelsAvailable) {
        Core.DDS2Amp = level;
        SendUSBPowerLevels();
        UpdateTXLevelLabels();
    }
    Finish(0);
}

void TFormRC::SetTimePerPoint(uint32_t us) {
    const double t = us / 1000.0;
    // An instrument library takes the time into its settings record, when it takes one at all;
    // the second family has no time per point.
    if (IsInstrumentLibrary(App.InstrumentType)) return Finish(SetDLLSettingsValue(t) ? 0 : 1);
    if (IsQF6TFamily(App.InstrumentType)) return Finish(1);
    const TTimeSliderResult r = ApplyTimeSliderPosition(TimePerPointToSlider(t), TSweepDialogKind::Network);
    ShowStatus("Time per Data Point = " + FloatToStr(TruncToSignificant(2, SliderToTimePerPoint(r.Position))) + " ms");
    Finish(0);
}

void TFormRC::SetSweepScale(uint32_t log) {
    SelectSweepTypeCombo(log == 0 ? 0 : 1);
    Finish(0);
}

void TFormRC::RunScriptFile() {
    const std::string name = RemoteFilePath(Scripting.RemoteReadFile);
    if (!LoadScript(name)) return Finish(1);
    Scripting.ScriptFileName = name;
    UpdateLabels();
    Finish(0);
}

bool TFormRC::LoadCalibration(const std::string& fileName) {
    const std::string name = RemoteFilePath(fileName);
    // A file the reader refuses (its message says why) is a failure the client must learn of,
    // not a success because the file was there.
    const bool ok = CheckFileExists(name) && ReadCalFile(name);
    Finish(ok ? 0 : 1);
    return ok;
}

bool TFormRC::LoadCalKit(const std::string& fileName) {
    const std::string name = RemoteFilePath(fileName);
    const bool ok = LoadCalKitFile(name);
    if (!ok) ShowRefusal("The calibration kit " + name + " could not be read.");
    Finish(ok ? 0 : 2);
    return ok;
}

bool TFormRC::SetZentrimState(int32_t state) {
    const bool ok = LoadCalibratorDLL() && state >= 0 && state <= 3 && ZentrimSetSOLT(state);
    Finish(ok ? 0 : 1);
    return ok;
}

bool TFormRC::DownloadZentrimModels() {
    if (!LoadCalibratorDLL()) {
        Finish(1);
        return false;
    }
    // Through the kit window when it is there, so that it shows what came.
    const std::string status = FormCalSettings ? FormCalSettings->LoadZentrimModel() : DownloadZentrimModel().Status;
    const bool ok = status.find("success") != std::string::npos;
    Finish(ok ? 0 : 1);
    return ok;
}

bool TFormRC::SaveCalibration(const std::string& fileName, const std::string& comment) {
    const bool ok = WriteCalFile(RemoteFilePath(fileName), comment);
    Finish(ok ? 0 : 1);
    return ok;
}

bool TFormRC::LoadMasterCalibration(const std::string& fileName) {
    const std::string name = RemoteFilePath(fileName);
    if (!CheckFileExists(name)) {
        Calibration.MasterCalFreqs.clear();
        Finish(1);
        return false;
    }
    // A refused file leaves the master calibration as it was.
    if (!ReadCalFile(name)) {
        Finish(1);
        return false;
    }
    CopyCalToMasterCal();
    Calibration.MasterCalFileName = DecodeSpaces(fileName);
    Finish(0);
    return true;
}

bool TFormRC::ReadSnpFile(int32_t kind, int32_t target, const std::string& fileName) {
    std::string name = RemoteFilePath(fileName);
    const bool ok = LoadDataFile(kind, target, name);
    if (TSweepView* view = SweepView()) view->RepaintMainWindow();
    Finish(ok ? 0 : 1);
    return ok;
}

bool TFormRC::LoadState(const std::string& fileName, bool full) {
    // An unpacked state proper is the file beside the name with the extension "bck_qucom"; a
    // packed one (".zis") goes whole to the main window's loader, which unpacks and checks it.
    const std::string name = RemoteFilePath(fileName);
    const bool packed = LowerCaseAscii(ExtractFileExt(name)) == ".zis";
    const std::string state = packed ? name : ReplaceFileExt(name, "bck_qucom");
    TRemoteMainView* main = RemoteMainView();
    const bool ok = CheckFileExists(state) && main && main->LoadInstrumentState(state, full);
    Finish(ok ? 0 : 1);
    return ok;
}

void TFormRC::SaveState(const std::string& fileName) {
    TRemoteMainView* main = RemoteMainView();
    // A state that could not be written is reported as such.
    Finish(main && main->SaveInstrumentState(RemoteFilePath(fileName)) ? 0 : 1);
}

void TFormRC::StopSweep(bool stopNow) {
    if (TRemoteMainView* main = RemoteMainView()) main->ShowSweepTraces(Sweep.SweepMask & 2, Sweep.SweepMask & 1,
                                                                        Sweep.SweepMask & 8, Sweep.SweepMask & 4);
    TSweepView* view = SweepView();
    if (view) view->SetContButtonDown(false);
    SpeedButtonContClick();
    if (stopNow) {
        if (view) view->SetSweepButtonDown(false);
        SpeedButtonSweepClick();
    }
    Finish(0);
}

void TFormRC::SetDirection(bool reverse) {
    if (TSweepView* view = SweepView()) {
        if (reverse) view->BackwdClick();
        else view->ForwdClick();
    }
    QThread::msleep(uint32_t(std::clamp(App.SwitchDelayMs, 0, 10000)));
    Finish(0);
}

void TFormRC::StartCalSweep(int32_t step, bool interactive) {
    if (step < 0 || step > 5 || !FormCalFull || !FormCalFull->RunCalStep(step, interactive)) Finish(100);
}

void TFormRC::StartSweep(bool s21, bool s11, bool s12, bool s22, bool continuous) {
    if (TRemoteMainView* main = RemoteMainView()) main->ShowSweepTraces(s21, s11, s12, s22);
    TSweepView* view = SweepView();
    if (continuous) {
        if (view) view->SetContButtonDown(true);
        SpeedButtonContClick();
    } else {
        if (view) view->SetSweepButtonDown(true);
        SpeedButtonSweepClick();
    }
}

bool TFormRC::LoadSpecFile(const std::string& fileName) {
    const int32_t status = LoadSpecFileStatus(DecodeSpaces(fileName));
    Finish(status);
    return status == 0;
}

void TFormRC::StartSpecMeasurement(bool s21, bool s11, bool s12, bool s22) {
    Scripting.RemoteStatus = -1;
    if (TRemoteMainView* main = RemoteMainView()) {
        main->ShowSweepTraces(s21, s11, s12, s22);
        Traces.TraceEnabled[5] = false;
        Traces.TraceEnabled[6] = false;
        main->ShowTraceBoxes();
    }
    // The tester answers when its measurement ends; without it nothing is measured.
    if (!quib::StartSpecMeasurement()) Finish(1);
}

void TFormRC::ReadSpecResult() { Finish(SpecResultStatus()); }

bool TFormRC::WriteCustomExpression(const std::string& expression, const std::string& fileName) {
    if (expression.empty()) {
        Scripting.RemoteStatus = 2;
        return false;
    }
    Scripting.RemoteStatus = 3;
    // Trace 6 shows custom trace 6, which makes it the expression editor's trace.
    ChangeTraceSource(6, 38);
    Traces.TraceEnabled[6] = true;
    if (TRemoteMainView* main = RemoteMainView()) main->ShowTraceBoxes();
    if (!FParser) return false;
    FParser->EExpr->setPlainText(AnsiToQString(expression));
    if (!FParser->CompileAndStore()) return false;
    QCoreApplication::processEvents();
    const std::string name = DecodeSpaces(fileName);
    if (IsBlank(name)) {
        Scripting.RemoteStatus = 4;
        return false;
    }
    Scripting.RemoteWriteFile = name;
    UpdateLabels();
    // The values are computed here: the file must not depend on a repaint having run.
    EvaluateCustomTrace(6);
    const bool ok = WriteS1PList(name, 38);
    SetRemoteStatus(ok ? 0 : 5);
    return ok;
}

bool TFormRC::WriteS2PList(const std::string& fileName) { return WriteS1PList(fileName, -1); }

bool TFormRC::WriteS1PList(const std::string& fileName, int32_t space) {
    const std::string name = RemoteFilePath(fileName);
    const std::string folder = ExtractFilePath(name);
    if (!folder.empty() && !FolderExists(folder)) {
        Finish(1);
        return false;
    }
    const bool ok = WriteFileAtomically(name, RemoteListFile(space));
    Finish(ok ? 0 : 2);
    return ok;
}

void TFormRC::SetFrequencyGrid(int32_t gridType, const std::vector<TGridSegment>& segments) {
    if (segments.empty()) return;
    if (gridType == 1 || gridType == 2) {
        SetAxisFrequency(1, segments[0].Start);
        SetAxisFrequency(2, segments[0].Stop);
        SetNumPointsThroughDialogs(segments[0].Points);
        SelectSweepTypeCombo(gridType - 1);
        return;
    }
    if (gridType != 3) return;
    TAFList list;
    std::vector<int32_t> ends;
    int32_t total = 0;
    for (const TGridSegment& s : segments) {
        list.push_back({s.Start / 1e6, s.Stop / 1e6, s.Points, 1e6});
        total += s.Points;
        ends.push_back(total - 1);
    }
    ends.pop_back();
    Sweep.ListSegments = list;
    Sweep.ListSegmentEnds = ends;
    SetNumPointsThroughDialogs(total);
    TFloatArray freqs;
    for (const TGridSegment& s : segments)
        for (int32_t m = 0; m < s.Points; ++m) freqs.push_back(s.Start + (s.Stop - s.Start) * m / std::max(s.Points - 1, 1));
    Sweep.ListFreqs = freqs;
    Sweep.FStart = freqs.front();
    Sweep.FStop = freqs.back();
    Display.DispFStart = Sweep.FStart;
    Display.DispFStop = Sweep.FStop;
    // The type is taken as a change even when the sweep was listed before.
    Sweep.SweepType = -1;
    SelectSweepTypeCombo(2);
    FillFrequencyGrid();
    UpdateDeembedding();
    if (!Calibration.MasterCalFreqs.empty()) ActivateMasterCal();
}

}  // namespace quib
