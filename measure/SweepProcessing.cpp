#include "measure/SweepProcessing.h"

#include "calibration/CalibrationView.h"
#include "calibration/ErrorCorrection.h"
#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "instrument/USBMaintenance.h"
#include "measure/CaptureTiming.h"
#include "measure/SweepView.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quib {

namespace {

constexpr uint32_t OnePortBits = CalReflect;  // short, open, load
// One-port complete with thru and thru match.
constexpr uint32_t OnePortThruBits = CalReflect | CalThru | CalThruMatch;

void ShowStatus(const std::string& text) {
    if (TSweepView* view = SweepView()) view->ShowStatus(text);
}

void CopyPoints(TComplexArray& target, const TComplexArray& source) {
    const size_t n = static_cast<size_t>(std::max(Sweep.NumPoints, 0));
    target.assign(n, TComplex{});
    std::copy_n(source.begin(), std::min(n, source.size()), target.begin());
}

// Stores the standard of the running calibration step for direction Target from the readings of
// direction Source and updates Target's status words. False when the step keeps the status (the
// sliding load) or stores nothing.
bool StoreStandard(int32_t target, int32_t source) {
    const size_t t = static_cast<size_t>(target);
    const TComplexArray& transmission = Sweep.MeasS[static_cast<size_t>(source)];
    const TComplexArray& reflection = Sweep.MeasS[static_cast<size_t>(source) + 1];
    uint32_t& measured = Calibration.MeasuredStandards[t];
    uint32_t& status = Calibration.CalStatus[t];
    auto has = [&measured](uint32_t bits) { return (measured & bits) == bits; };
    auto reflect = [&](TComplexArray& standard, uint32_t bit) {
        CopyPoints(standard, reflection);
        measured |= bit;
        if (has(OnePortBits)) status |= OnePortBits;
        if (has(OnePortThruBits)) status |= OnePortThruBits;
    };

    switch (Sweep.SweepRequester) {
        case RequesterIsolation:
            CopyPoints(Calibration.MeasIsolation[t], transmission);
            measured |= CalIsolation;
            status |= CalIsolation;
            break;
        case RequesterThru:
            CopyPoints(Calibration.MeasThru[t], transmission);
            measured |= CalThru;
            status |= CalThru;
            if (has(CalThruMatch) && has(OnePortBits)) status |= CalThruMatch | OnePortBits;
            break;
        case RequesterShort:
            reflect(Calibration.MeasShort[t], CalShort);
            break;
        case RequesterOpen:
            reflect(Calibration.MeasOpen[t], CalOpen);
            break;
        case RequesterLoad:
            reflect(Calibration.MeasLoad[t], CalLoad);
            break;
        case RequesterSlidingLoad:
            CopyPoints(Calibration.SlidingLoadCentre, reflection);
            return false;
        case RequesterThruMatch:
            CopyPoints(Calibration.MeasThruMatch[t], reflection);
            measured |= CalThruMatch;
            if (has(OnePortBits)) {
                status |= OnePortBits;
                if (has(CalThru)) status |= CalThruMatch | CalThru;
            }
            break;
        case RequesterLowLossCapacitor: {
            const int32_t k = Calibration.SelectedLLCStandard;
            if (k < 0 || k > 7) return false;
            CopyPoints(Calibration.LLCMeasured[t][static_cast<size_t>(k)], reflection);
            const uint32_t bit = CalLLCFirst << k;
            measured |= bit;
            if (has(OnePortBits)) status |= OnePortBits | bit;
            break;
        }
        default: return false;
    }
    // The correction follows the status words at once.
    UpdateCalSourceCodes();
    if (TCalibrationSweepView* view = CalibrationSweepView()) view->ShowCalibrationState(true);
    return true;
}

// A folder as the settings give it (perhaps with backslashes), with a final separator.
std::string FolderWithSeparator(std::string folder) {
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder;
}

// A file moves beside the logged data unless something already has the new name there.
void MoveRawFile(const std::string& from, const std::string& to) {
    std::error_code error;
    if (!std::filesystem::exists(from, error) || std::filesystem::exists(to, error)) return;
    std::filesystem::rename(from, to, error);
}

std::string TimeStampText(const QDateTime& when) {
    const QTime t = when.time();
    return LogDataFileName(QLocale::system().toString(when.date(), QLocale::ShortFormat).toLocal8Bit().toStdString(),
                           t.hour(), t.minute(), t.second(), t.msec())
        .substr(8);  // without "LogData_"
}

void StartPostProcessing(double temperature, double timeStamp) {
    TPostProcessor* processor = PostProcessor();
    if (!processor || !processor->StartPostProcessing(2, temperature, timeStamp)) {
        ShowStatus("Warning: Post-processing not available!");
        return;
    }
    if (TSweepView* view = SweepView())
        view->ShowPostProcessingLabel("PostProcessing activated! #Threads=" + IntToStr(processor->RunningJobs()) + " ");
}

void LogToDisk(const QDateTime& when, double timeStamp, double temperature) {
    const std::string folder = FolderWithSeparator(App.DataLoggingPath);
    if (folder.empty() || !FolderExists(folder)) {
        ShowStatus("Warning: Data logging directory does not exist, no data logged!");
        return;
    }
    TSweepLogWriter* writer = SweepLogWriter();
    if (!writer) {
        ShowStatus("Warning: Data logging not available, no data logged!");
        return;
    }
    if (Core.DebugLevel >= 1) WriteDebugLog("Logging data to disk");
    const std::string stamp = TimeStampText(when);
    const std::string name = "LogData_" + stamp;
    const bool twoPort = App.DataLogging >= 5;
    const bool binary = App.DataLoggingMode != 0;
    const std::string file = name + (twoPort ? (binary ? ".v2b" : ".s2p") : (binary ? ".v1b" : ".s1p"));
    const int32_t selector = twoPort ? (binary ? 200 : 5) : App.DataLogging;
    const bool written = binary ? writer->WriteBinaryLog(folder + file, selector, timeStamp, temperature)
                                : writer->WriteTouchstoneLog(folder + file, selector);
    if (!written) {
        ShowStatus("Warning: " + file + " could not be written!");
        return;
    }
    std::string status = "Saving " + file;
    if (Instrument.TemperatureSensor) status += "   QUIB Temp. = " + FloatToStr(temperature) + " deg C";
    ShowStatus(status);
    if (Sweep.Debug) {
        MoveRawFile(ProgramFolder() + "out.dat", folder + "out_____" + stamp + ".dat");
        MoveRawFile(ProgramFolder() + "timef.dat", folder + "timef____" + stamp + ".dat");
    }
    if (Core.DebugLevel >= 1) WriteDebugLog("Data logged to disk.");
}

void AutosaveForTools() {
    for (size_t n = 1; n <= 4; ++n) {
        const TToolsState::TExternalTool& tool = Tools.ToolTable[n];
        if (!tool.On || !tool.AutoSave || tool.Path.empty()) continue;
        if (Core.DebugLevel >= 1) WriteDebugLog("Autosaving Data to disk");
        if (TSweepLogWriter* writer = SweepLogWriter())
            writer->WriteS2PToFolder(FolderWithSeparator(ExtractFilePath(tool.Path)), "default.s2p");
        if (Core.DebugLevel >= 1) WriteDebugLog("Data autosaved to disk.");
    }
}

}  // namespace

void StoreCalibrationSweep() {
    if (Sweep.OverloadFlag && (Sweep.StopAtOnceOnOverload || Sweep.StopOnOvld || Sweep.StopAfterSweep)) return;
    if (Sweep.NoSyncFlag) return;
    const int32_t d = Sweep.MeasDirection;
    if (IsCalibrationRequester(Sweep.SweepRequester) && (d == 0 || d == 2)) {
        const bool stored = StoreStandard(d, d);
        // An instrument without test set measures one direction for both.
        if (stored && IsForwardOnly()) StoreStandard(2 - d, d);
    }
    UpdateCalLabel();
}

void LogSweepData() {
    const int64_t now = ReadPerfCounter();
    Sweep.SeriesSweepCount += 1;
    Sweep.MeanSweepTime = TicksToMs(now - Sweep.SeriesStartCounter) / Sweep.SeriesSweepCount;
    const double temperature = Instrument.TemperatureSensor ? GetUSBTemperature() : -1e30;
    const QDateTime when = QDateTime::currentDateTime();
    const double timeStamp = DateTimeToDays(when);
    if (Instrument.PostProcessingMode > 0) StartPostProcessing(temperature, timeStamp);
    if (App.DataLogging > 0) LogToDisk(when, timeStamp, temperature);
    AutosaveForTools();
}

std::string LogDataFileName(const std::string& shortDate, int hour, int minute, int second, int msec) {
    return MakeIdentifier("LogData_" + shortDate + "_" +
                          Format("%.2d:%.2d:%.2d %.3d", {hour, minute, second, msec}));
}

double NowAsDayCount() { return DateTimeToDays(QDateTime::currentDateTime()); }

}  // namespace quib
