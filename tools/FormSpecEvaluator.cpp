// tools/FormSpecEvaluator.cpp
// The specification tester's measurements: a single one or a timed series through the main
// window's single sweep, the evaluation of every line when the sweep is done, the results list
// with its verdicts, the log, the export, dropped measurement files and the remote commands.
#include "tools/FormSpec.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/TextFiles.h"
#include "core/gui/WindowHelpers.h"
#include "files/DataFileReader.h"
#include "measure/DataSpaces.h"
#include "measure/RemoteSweepView.h"
#include "measure/SweepControl.h"
#include "measure/SweepProcessing.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tools/SpecFitTool.h"
#include "tools/SpecHostView.h"
#include "tools/SpecLibrary.h"
#include "tools/SpecLog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace quib {

namespace {

// A built-in analyzer under USB control must have its device open to measure.
bool BuiltInUSBDeviceClosed() {
    // Built-in instruments are told apart by number alone: a type at or above BuiltInModelFirst
    // counts as built in. Other instruments, and built-in ones not under USB control, give false
    // here whatever USBDeviceOpen says.
    const bool builtIn = App.InstrumentType >= BuiltInModelFirst;
    const bool usbControl = IsUSBControl(App.ControlMode);
    return builtIn && usbControl && !Instrument.USBDeviceOpen;
}

std::string ShortDateText(const QDate& date) {
    return QStringToAnsi(QLocale::system().toString(date, QLocale::ShortFormat));
}

void RefreshMainWindowLabels() {
    if (TSpecHostView* host = SpecHostView()) host->UpdateLabels();
}

}  // namespace

// ---- Starting and ending measurements ---------------------------------------------------------

void TFormSpec::BeginMeasurement() {
    // Disables the whole window for the sweep; WMSweepDone or EndMeasurement enables it again. The
    // new serial makes a settling delay still running from the measurement before leave
    // MeasuringFlag alone.
    ShowStatus("");
    Tools.SpecStartTime = NowAsDayCount();
    MeasuringFlag = true;
    ++MeasurementSerial;
    setEnabled(false);
}

void TFormSpec::EndMeasurement(bool /*continueScript*/) {
    // Ends a timed series as well as a single measurement, because the repetition timer stops with
    // it. Can be called when nothing is running: it just puts the controls back to their idle
    // state.
    Timer->stop();
    MeasuringFlag = false;
    ReleaseMeasureButton();
    SetMeasureControlsEnabled(true);
    ShowStatus("");
    setEnabled(true);
    // A measurement that ended without its evaluation answers a remote command with a failure:
    // the verdict shown is still that of the measurement before.
    AnswerRemote(1);
}

void TFormSpec::StopMeasurement() {
    // Only the tester's own sweep is stopped.
    if (MeasuringFlag && SweepButtonIsDown()) {
        SetSweepButton(false);
        SpeedButtonSweepClick();
    }
    // Runs even when there was no sweep to stop, so that the timer, the button and the controls
    // are always reset.
    EndMeasurement(false);
}

void TFormSpec::SetMeasureControlsEnabled(bool enabled) {
    File1->setEnabled(enabled);
    TabSpec->setEnabled(enabled);
}

void TFormSpec::ReleaseMeasureButton() {
    // Signals are blocked so that popping the button up does not look like a change made by the
    // user to anything connected to it.
    const QSignalBlocker blocker(BMeas);
    BMeas->setChecked(false);
}

void TFormSpec::BMeasClick() {
    ShowStatus("");
    if (!Timed->isChecked()) {
        // Checked before BeginMeasurement, while the window is still enabled. A waiting remote
        // command gets its failure answer here, since no sweep will follow to bring one.
        if (!CheckDeviceOnline() || BuiltInUSBDeviceClosed()) {
            ShowStatus("Error: Driver or connection problem!");
            ReleaseMeasureButton();
            AnswerRemote(1);
            return;
        }
        // Must come before the sweep starts: it disables the window, and the test after the start
        // takes an enabled window as the sign that EndMeasurement has already run.
        BeginMeasurement();
        SetSweepButton(true);
        SpeedButtonSweepClick();
        // The sweep did not start: its end came at once and gave the window back.
        if (isEnabled()) ShowStatus("Sweep error: See main window status line for details.");
        return;
    }
    // In timed mode the button is checkable: pressed starts the series, released stops it. The
    // File menu and the table page stay locked during the series.
    if (BMeas->isChecked()) {
        SetMeasureControlsEnabled(false);
        Tools.SpecStartTime = NowAsDayCount();
        // A short first wait of 40 ms, so the first sweep starts almost at once. TimerTimer then
        // sets the real period.
        Timer->setInterval(40);
        Timer->start();
    } else {
        Timer->stop();
        StopMeasurement();
        SetMeasureControlsEnabled(true);
    }
}

void TFormSpec::TimerTimer() {
    if (MeasuringFlag) {
        // The measurement before still runs: look again in twice the capture buffer's time.
        Timer->setInterval(int(std::lround(2 * App.NormBufferSize * 1000)));
        return;
    }
    // Set again on every sweep start, because the waiting branch above may have replaced the
    // period.
    Timer->setInterval(RepetitionPeriodMs());
    // Flag and serial are set directly and not through BeginMeasurement, so this step neither
    // restarts SpecStartTime, which BMeasClick set for the whole series, nor disables the button
    // that stops it.
    MeasuringFlag = true;
    ++MeasurementSerial;
    SetSweepButton(true);
    SpeedButtonSweepClick();
}

void TFormSpec::SpecSweepDone() {
    // The sweep engine finishes its own work first, as when its message was posted here.
    QMetaObject::invokeMethod(this, [this] { WMSweepDone(); }, Qt::QueuedConnection);
}

void TFormSpec::WMSweepDone() {
    // An empty component name marks the row as measured, not read from a dropped file.
    const bool evaluated = Evaluate("");
    setEnabled(true);
    if (!evaluated) {
        // A line that could not be evaluated ends a timed series too, and a waiting remote command
        // is answered with a failure.
        EndMeasurement(false);
        return;
    }
    // Sent for every completed evaluation, whether the verdict was PASS or FAIL; the verdict
    // itself is read through PassCaption.
    AnswerRemote(8);
    SettleAfterSweep();
}

void TFormSpec::SettleAfterSweep() {
    // The capture needs twice its buffer's time before the next sweep; a measurement begun
    // meanwhile keeps its flag.
    const uint64_t serial = MeasurementSerial;
    // If the serial was 5 here and a new measurement has made it 6 when the delay ends, the flag
    // now belongs to that measurement and stays set. Until the flag falls, TimerTimer starts no
    // sweep.
    QTimer::singleShot(int(std::lround(2 * App.NormBufferSize * 1000)), this, [this, serial] {
        if (MeasurementSerial == serial) MeasuringFlag = false;
    });
}

// Takes the same path as a finished sweep, but on the data already there: it adds a further row
// and, with logging on, a further log entry.
void TFormSpec::est1Click() { WMSweepDone(); }

void TFormSpec::AnswerRemote(int32_t status) {
    // The first answer wins: once one is queued, later calls for the same command are dropped, and
    // without a waiting command nothing is sent.
    if (!RemotePending || AnswerQueued) return;
    AnswerQueued = true;
    // Answered after the current call chain: the sweep engine, still inside it, must see that
    // the answer is the tester's.
    QMetaObject::invokeMethod(
        this,
        [this, status] {
            // RemotePending stays set until this point so that SpecAnswersSweepEnd reports true
            // meanwhile. Both flags are cleared before the script continues, because it may start
            // the next measurement at once.
            RemotePending = false;
            AnswerQueued = false;
            Scripting.RemoteStatus = status;
            if (TRemoteSweepView* remote = RemoteSweepView()) remote->ContinueScript();
        },
        Qt::QueuedConnection);
}

// ---- Evaluation and results -------------------------------------------------------------------

bool TFormSpec::Evaluate(const std::string& componentName) {
    const int32_t number = LV->rowCount() + 1;
    const size_t count = Tools.SpecLines.size();
    std::vector<std::string> results(count);
    // Element 0 is the overall verdict and element k + 1 that of line k. It starts as true and one
    // failed line turns it false, so an empty table passes.
    std::vector<bool> flags(count + 1, true);
    Evaluator->NewMeasurement();
    // Lines are evaluated in table order, which matters to commands such as DRMAX that refer to an
    // earlier line's result. The first error returns before anything is stored, so no partial row
    // appears.
    for (size_t k = 0; k < count; ++k) {
        bool pass = false;
        std::string error;
        if (!Evaluator->EvaluateSpecLine(int32_t(k), pass, results[k], error)) {
            ShowStatus(error);
            MessageDlg(error, mtError, {mbOK});
            return false;
        }
        flags[k + 1] = pass;
        flags[0] = flags[0] && pass;
    }
    const bool passed = flags[0];
    Tools.SpecLegendText = BuildSpecLegend(results);
    Tools.SpecResultText = BuildSpecDataLine(passed, number, results);
    // Must precede AddResultRow, which takes the colours of the new row from PassFlags.back().
    PassFlags.push_back(flags);
    AddResultRow(results, componentName);
    ShowStatus("Component " + IntToStr(number) + " " + (passed ? "pass" : "fail") + "ed.");
    ShowPass(passed);
    if (!passed && StopTimeronFAIL->isChecked() && Timed->isChecked()) {
        // With the button released first, BMeasClick takes its stop branch and ends the series,
        // just as if the user had released it.
        ReleaseMeasureButton();
        BMeasClick();
    }
    RefreshMainWindowLabels();
    if (CLog->isChecked()) LogMeasurement(passed, number, results);
    return true;
}

void TFormSpec::ShowPass(bool passed) {
    // The label's text is also the state that PassCaption reports to the remote client.
    LPASS->setVisible(true);
    LPASS->setText(passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
    LPASS->setStyleSheet(passed ? QStringLiteral("color: green") : QStringLiteral("color: red"));
    QApplication::beep();
}

// In Qt a widget is visible only if its parents are, so the caption is empty before the first
// verdict and also while another page covers the evaluator.
std::string TFormSpec::PassCaption() const { return LPASS->isVisible() ? QStringToAnsi(LPASS->text()) : std::string(); }

void TFormSpec::AddResultRow(const std::vector<std::string>& results, const std::string& componentName) {
    const int row = LV->rowCount();
    LV->insertRow(row);
    // Brings the list to exactly one name per existing row before adding the new one. With 0 rows
    // and 5 names left over, all 5 are dropped and the new name gets index 0.
    ComponentNames.resize(size_t(row));
    ComponentNames.push_back(componentName);
    const std::vector<bool>& flags = PassFlags.back();
    auto* first = new QTableWidgetItem(QString::number(row + 1));
    if (!flags[0]) first->setForeground(Qt::red);
    LV->setItem(row, 0, first);
    // Column 0 holds the row number, so line k goes to column k + 1. Results beyond the last
    // column are not shown.
    for (size_t k = 0; k < results.size() && int(k) + 1 < LV->columnCount(); ++k) {
        auto* item = new QTableWidgetItem(AnsiToQString(results[k]));
        if (!flags[k + 1]) item->setForeground(Qt::red);
        LV->setItem(row, int(k) + 1, item);
    }
    LV->scrollToItem(first);
}

std::vector<TSpecResultRow> TFormSpec::ResultRows() const {
    std::vector<TSpecResultRow> rows;
    for (int r = 0; r < LV->rowCount(); ++r) {
        TSpecResultRow row;
        if (const QTableWidgetItem* first = LV->item(r, 0)) {
            row.Number = QStringToAnsi(first->text());
        }
        if (size_t(r) < ComponentNames.size()) row.ComponentName = ComponentNames[size_t(r)];
        // A missing cell becomes an empty string, so every row has the same number of results and
        // the columns stay aligned.
        for (int c = 1; c < LV->columnCount(); ++c) {
            const QTableWidgetItem* item = LV->item(r, c);
            row.Results.push_back(item ? QStringToAnsi(item->text()) : std::string());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void TFormSpec::LogMeasurement(bool passed, int32_t number, const std::vector<std::string>& results) {
    // The clock is read once, so that date and time in the log entry belong to the same moment
    // even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    TSpecLogHead head;
    head.ProgramVersion = App.ProgramVersion;
    head.DateText = ShortDateText(now.date());
    head.Hour = now.time().hour();
    head.Minute = now.time().minute();
    head.Second = now.time().second();
    head.Millisecond = now.time().msec();
    // Taken from the controls as they are now, so title and comments edited since the last save
    // are logged too.
    const TSpecDocument doc = Document();
    head.Title = doc.Title;
    head.Identifier = doc.Identifier;
    head.Comments = doc.Comments;
    for (const TOptimizerDataSet& set : doc.DataSets) head.DataSetDescriptions.push_back(set.Description);
    const TSpecLogWrite w = WriteSpecLog(Tools.SpecLogPath, SpecLogFileName, head, passed, number, results);
    if (!w.Status.empty()) ShowStatus(w.Status);
    if (!w.Error.empty()) MessageDlg("The log could not be written:\r\n" + w.Error, mtError, {mbOK});
}

// The list is cleared by compiling the table again, so edits made to the table take effect at the
// same time.
void TFormSpec::ClearScreen1Click() { CompileSpec(); }

void TFormSpec::SaveScreentoFile1Click() {
    TSaveDialog SaveCSV;
    SaveCSV.Filter = "csv file  (*.csv)|*.csv";
    SaveCSV.DefaultExt = "csv";
    if (!SaveCSV.Execute()) return;
    const std::string name = SaveCSV.FileName;
    if (CheckFileExists(name) &&
        MessageBox("File " + name + " already exists!\rOverwrite it?", "Warning", MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    std::string why;
    if (!WriteFileAtomically(name, SpecResultsCsv(ResultRows()), &why))
        MessageDlg("The results could not be saved:\r\n" + name + ": " + why, mtError, {mbOK});
}

// ---- Timed repetition and logging settings ----------------------------------------------------

void TFormSpec::TimedClick() {
    // The handler toggles the mark itself. Code that wants a certain mode must set the opposite
    // mark before calling it, as StartRemoteMeasurement does.
    Timed->setChecked(!Timed->isChecked());
    const bool timed = Timed->isChecked();
    Tools.SpecTimed = timed;
    // Released while the button is still checkable, since Qt ignores setChecked on a button that
    // is not.
    if (!timed) ReleaseMeasureButton();
    BMeas->setCheckable(timed);
    L1->setVisible(timed);
    ET->setVisible(timed);
    CTU->setVisible(timed);
    if (!timed && !Creating) StopMeasurement();
}

void TFormSpec::StopTimeronFAILClick() {
    StopTimeronFAIL->setChecked(!StopTimeronFAIL->isChecked());
    Tools.SpecStopTimer = StopTimeronFAIL->isChecked();
}

void TFormSpec::ETChange() {
    double value = 0;
    // Text that is no number, as while typing, keeps the last valid time and period.
    if (!TryStrToFloat(QStringToAnsi(ET->text()), value)) return;
    Tools.SpecTime = value;
    Timer->setInterval(RepetitionPeriodMs());
}

void TFormSpec::CTUChange() {
    if (Loading) return;
    Tools.SpecTU = CTU->currentIndex();
    Timer->setInterval(RepetitionPeriodMs());
}

void TFormSpec::CLogClick() { Tools.SpecLog = CLog->isChecked(); }

void TFormSpec::LPathClick() {
    std::string folder;
    BrowseForFolder("Select folder!", Tools.SpecLogPath, false, folder);
    if (folder.empty()) return;
    // The log path is kept with a closing slash: "/data/logs" becomes "/data/logs/", while "/"
    // stays as it is.
    if (folder.back() != '/') folder += '/';
    Tools.SpecLogPath = folder;
    LPath->setText(AnsiToQString("File Path = " + folder));
}

// ---- Dropped files ------------------------------------------------------------------------------

void TFormSpec::DropFiles(const std::vector<std::string>& files, bool ontoResults) {
    if (!ontoResults) {
        // Only the first file counts when dropped on the window, and its extension must be exactly
        // ".spec" in lower case.
        if (!files.empty() && ExtractFileExt(files.front()) == ".spec") LoadSpecAndModel(files.front());
        return;
    }
    int32_t n = 0;
    for (const std::string& file : files) {
        // Counts skipped files too: if the second of three cannot be read, the status shows 1 and
        // then 3.
        ++n;
        std::string name = file;
        if (!LoadDataFile(OnePortFile, 1, name)) continue;
        ShowStatus(IntToStr(n) + ". Processing " + file);
        // An evaluation error ends the whole batch, so the user does not get the error box once
        // for each remaining file.
        if (!Evaluate(ExtractFileName(file))) break;
        setEnabled(true);
    }
    RefreshMainWindowLabels();
}

// ---- Remote control -------------------------------------------------------------------------------

bool TFormSpec::LoadSpecFromRemote(const std::string& fileName) {
    show();
    raise();
    if (!LoadSpec(fileName)) return false;
    // A table that does not compile would measure only its first lines: the client is told.
    int32_t lines = 0;
    // Counts table rows up to the first one with an empty command cell. With five commands and an
    // error in the third, SpecLines holds 2 lines, 2 differs from 5, and the client gets false.
    while (lines < SpecLineCount && !QStringToAnsi(SG->item(lines, 1) ? SG->item(lines, 1)->text() : QString()).empty())
        ++lines;
    return int32_t(Tools.SpecLines.size()) == lines;
}

void TFormSpec::StartRemoteMeasurement() {
    // Marks the command as unanswered until AnswerRemote puts in the final status.
    Scripting.RemoteStatus = -1;
    show();
    raise();
    PageControl1->setCurrentWidget(TabEval);
    // As the menu does it: the mark set, then its handler, which toggles it, so the measurement
    // is a single one.
    Timed->setChecked(true);
    TimedClick();
    // Set after TimedClick, whose StopMeasurement would otherwise answer this new command with a
    // failure, and before BMeasClick, which may have to answer at once when the device is not
    // ready.
    RemotePending = true;
    BMeasClick();
}

}  // namespace quib
