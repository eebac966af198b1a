// tools/UPSweepSequence.cpp
// The power sweep's sequence: the analysis expressions, one sweep per level through the main
// window, the results, the stop, the measurement files, the level calibration and the analysis
// library.
#include "tools/UPSweep.h"

#include "core/FileUtils.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "files/SettingsFile.h"
#include "instrument/UUSB.h"
#include "measure/SweepControl.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tools/UTXLevel.h"
#include "tools/U_PSdll.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>

#include <filesystem>

namespace quib {

namespace {

// Runs the measurement: for each entry of the level table it sets the transmit level, starts a
// sweep in the main window and stores the evaluated result in that entry. SweepClick prepares the
// table and launches step 0; PowerSweepDone queues WMSweepDone, which records the result and
// launches the next step until the table ends. PSweepRunning marks a finished sweep as part of the
// sequence, and StopSequence clears it and puts the saved level back. The rest lists and saves
// results, calibrates the level and binds the analysis library.
void SetResultCell(QTableWidget* grid, int row, int col, const std::string& text) {
    auto* item = new QTableWidgetItem(AnsiToQString(text));
    grid->setItem(row, col, item);
}

// Steps count from 0 and the total is the last index: five entries run from "0 of 4" to "4 of 4".
std::string LaunchText(int32_t step, size_t entries, double target) {
    return "Launching sweep: " + IntToStr(step) + " of " + IntToStr(int64_t(entries) - 1) + "  Att = " +
           FloatToStr(target) + " dB";
}

}  // namespace

// ---- Expressions -----------------------------------------------------------------------------

bool TFPSweep::CompileExpressions() {
    // Compiles the analysis first and the guide second, and stops at the first error. Each
    // expression reaches the settings only after it has compiled, so a bad guide still leaves a
    // new valid analysis stored, although the method returns false.
    LErr1->clear();
    LErr2->clear();
    TPowerSweepAnalysis::TCompileError error;
    const auto fail = [&](QLineEdit* edit) {
        LErr1->setText(AnsiToQString(error.Before));
        LErr2->setText(AnsiToQString(error.Message));
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, Qt::red);
        edit->setPalette(palette);
        return false;
    };
    const std::string expression = QStringToAnsi(EExpr->text());
    if (!Analysis.CompileAnalysis(expression, error)) return fail(EExpr);
    LErr2->setText("no Errors");
    // A default palette removes the red background left by an earlier error.
    EExpr->setPalette(QPalette());
    Tools.PSweepExpr = expression;
    const std::string guide = QStringToAnsi(EGuide->text());
    if (!Analysis.CompileGuide(guide, error)) return fail(EGuide);
    EGuide->setPalette(QPalette());
    Tools.PSweepGExpr = guide;
    return true;
}

// ---- Sequence --------------------------------------------------------------------------------

void TFPSweep::SweepClick() {
    Graph.Unzoom();
    Tools.PSweepLastResult = -1;
    // The table must be rebuilt from the grid before the test for an empty list, because grid
    // edits do not reach it by themselves.
    GridToLevels();
    ClearResults();
    if (Tools.PSweepLevels.empty()) {
        ShowStatus("Attenuation list empty. Nothing to sweep.");
        return;
    }
    if (!CompileExpressions()) {
        PageControl->setCurrentWidget(TabAnalysis);
        ShowStatus("Error in analysis function!");
        return;
    }
    PSweepStep = 0;
    Sweep1->setEnabled(false);
    ShowStatus(LaunchText(0, Tools.PSweepLevels.size(), Tools.PSweepLevels[0].Target));
    LaunchStep(0);
}

void TFPSweep::LaunchStep(int32_t step) {
    if (step < 0 || size_t(step) >= Tools.PSweepLevels.size()) return;
    Progress->setValue(0);
    // The code of this level replaces the current transmit level; StopSequence later puts
    // SavedTXLevel back.
    Core.DDS2Amp = Tools.PSweepLevels[size_t(step)].Code;
    if (!MainSweepButtonDown()) SendUSBPowerLevels();
    // The library may prepare its reading before the sweep.
    if (Analysis.ExpressionUses("dll") && PSDllLoaded()) ProcessPSDll(0);
    // Set before the sweep starts, because WMSweepDone and ShowProgress ignore anything that
    // arrives while it is false.
    PSweepRunning = true;
    Sweep1->setEnabled(false);
    SetSweepButton(true);
    SpeedButtonSweepClick();
}

TComplex TFPSweep::EvaluateAnalysis() {
    // Stays empty when the expression does not use "dll" or no library is loaded; in the second
    // case the status says so and the evaluation still goes ahead.
    std::optional<TComplex> dll;
    if (Analysis.ExpressionUses("dll")) {
        if (PSDllLoaded())
            dll = ProcessPSDll(Tools.PS_dll_chan);
        else
            ShowStatus("Error: No custom dll loaded!");
    }
    const TLevelAy& levels = Tools.PSweepLevels;
    const double actual = size_t(PSweepStep) < levels.size() ? levels[size_t(PSweepStep)].Actual : 0;
    return Analysis.Evaluate(actual, Tools.PSweepPhaseRemove, dll);
}

void TFPSweep::WMSweepDone() {
    // The call was queued, so the sequence may have been stopped since; its late result must not
    // be stored or start another level.
    if (!PSweepRunning) return;
    TLevelAy& levels = Tools.PSweepLevels;
    // The table can change while a sweep runs, for instance by loading a file, so the step is
    // checked again before it is used as an index.
    if (size_t(PSweepStep) >= levels.size()) {
        StopSequence(0);
        return;
    }
    TComplex result;
    try {
        result = EvaluateAnalysis();
    } catch (const EParserError& e) {
        // The sequence ends here: left running, the next ordinary sweep would go on with it and
        // change the attenuator behind the user's back.
        StopSequence(0);
        // Comes after StopSequence, which writes a status text of its own that would otherwise
        // hide the error.
        ShowStatus(std::string("Error in analysis function: ") + e.what());
        return;
    }
    levels[size_t(PSweepStep)].Re = result.Re;
    levels[size_t(PSweepStep)].Im = result.Im;
    ShowResult(PSweepStep);
    // Has to move forward before the repaint, since the plot draws entries only up to this index.
    Tools.PSweepLastResult = PSweepStep;
    Repaint();
    ++PSweepStep;
    // The step already points to the next level here: with three levels, finishing step 2 makes it
    // 3 and ends the sequence.
    if (size_t(PSweepStep) >= levels.size()) {
        Progress->setValue(0);
        PSweepRunning = false;
        Sweep1->setEnabled(true);
        ShowStatus("Sweeps done!");
    } else {
        ShowStatus(LaunchText(PSweepStep, levels.size(), levels[size_t(PSweepStep)].Target));
        LaunchStep(PSweepStep);
    }
    QCoreApplication::processEvents();
}

void TFPSweep::PowerSweepDone() {
    // Queuing lets the caller finish before the next sweep is launched, so sweeps do not nest
    // inside one another. With this window as context, Qt drops the call if the window is
    // destroyed first.
    QMetaObject::invokeMethod(this, [this] { WMSweepDone(); }, Qt::QueuedConnection);
}

void TFPSweep::StopSequence(int32_t reason) {
    if (!isVisible()) return;
    // Esc also stops the main window's sweep; its stop reports back here first.
    if (reason == 0 && PSweepRunning && MainSweepButtonDown()) {
        // Cleared before the main sweep is stopped, so the stop it reports back cannot enter this
        // branch again. The text set by that inner call is replaced at the end by the one for Esc.
        PSweepRunning = false;
        SetSweepButton(false);
        SpeedButtonSweepClick();
    }
    PSweepRunning = false;
    Progress->setValue(0);
    Sweep1->setEnabled(true);
    Core.DDS2Amp = SavedTXLevel;
    if (SavedSampleRate) {
        App.SampleRate = *SavedSampleRate;
        // Emptying the optional ensures that the saved rate is put back once and does not
        // overwrite a later one.
        SavedSampleRate.reset();
    }
    if (!MainSweepButtonDown()) SendUSBPowerLevels();
    UpdateTXLevelLabels();
    static const char* const texts[5] = {"Sweep sequence stopped via esc!", "Error: Driver or Hardware Problem!",
                                         "Sweep stopped manually!", "Fast sweep stopped manually!",
                                         "Nothing to sweep!"};
    // Other reasons still restore the state above but leave the status text alone.
    if (reason >= 0 && reason <= 4) ShowStatus(texts[reason]);
}

void TFPSweep::ShowProgress(int32_t done, int32_t total) {
    if (!PSweepRunning || total <= 0) return;
    // Multiplying in 64 bits avoids overflow: 30,000,000 points times 100 exceeds the 32-bit
    // range. A done of 50 out of 200 gives 25. The check above keeps total positive, as the
    // clamp's upper limit needs.
    Progress->setValue(int(int64_t(100) * std::clamp(done, 0, total) / total));
}

// ---- Results ---------------------------------------------------------------------------------

void TFPSweep::UpdateResultColumns() {
    const bool complex = Tools.PSweepResult == PSweepComplexResult;
    SR->setColumnCount(complex ? 4 : 3);
    QStringList header{"#", "Atten./dB", "Re(Result)"};
    if (complex) header << "Im(Result)";
    SR->setHorizontalHeaderLabels(header);
    SR->setMaximumWidth(complex ? 265 : 185);
    SR->setMinimumWidth(complex ? 265 : 185);
}

void TFPSweep::ClearResults() {
    SR->setRowCount(1000);
    SR->clearContents();
    // Rows are numbered from 0 here, like the steps in the status text, while the attenuation grid
    // counts from 1.
    for (int r = 0; r < SR->rowCount(); ++r) SetResultCell(SR, r, 0, IntToStr(r));
}

void TFPSweep::ShowResult(int32_t index) {
    const TLevelAy& levels = Tools.PSweepLevels;
    if (index < 0 || size_t(index) >= levels.size()) return;
    // Makes room when the table has more levels than the rows set up by ClearResults.
    if (SR->rowCount() < index + 1) SR->setRowCount(index + 1);
    const TLevelEntry& e = levels[size_t(index)];
    SetResultCell(SR, index, 0, IntToStr(index));
    // Rounding affects the display only; the level table keeps the full values for plotting and
    // saving.
    SetResultCell(SR, index, 1, FloatToStr(RoundTo5Decimals(e.Actual)));
    SetResultCell(SR, index, 2, FloatToStr(RoundTo5Decimals(e.Re)));
    if (Tools.PSweepResult == PSweepComplexResult) SetResultCell(SR, index, 3, FloatToStr(RoundTo5Decimals(e.Im)));
}

void TFPSweep::SaveMeasurementDataClick() {
    if (Tools.PSweepLastResult < 0) {
        ShowStatus("No easurement data to save!");
        return;
    }
    TSaveDialog save;
    save.Filter = "(*.dat)|*.dat|(*.txt)|*.txt|(*.csv)|*.csv";
    save.DefaultExt = "dat";
    if (!save.Execute()) return;
    const TMeasurementFileKind kind = MeasurementFileKind(save.FileName);
    // Another extension would leave an empty file that claims to hold the data.
    if (kind == TMeasurementFileKind::None) {
        ShowStatus("Unknown file type: save as .dat, .txt or .csv. Nothing saved.");
        return;
    }
    if (!ConfirmOverwrite(save.FileName)) return;
    const std::string text = FormatMeasurementFile(kind, Tools.PSweepLevels, Tools.PSweepLastResult,
                                                   Instrument.MaxTX_Power, Instrument.ShowAttenuation);
    std::string error;
    if (!WriteFileAtomically(save.FileName, text, &error))
        MessageDlg("File " + save.FileName + " could not be written: " + error, mtError, {mbOK});
}

// ---- Level calibration -----------------------------------------------------------------------

void TFPSweep::CalibrateLevelClick() {
    if (MainSweepButtonDown()) {
        ShowStatus("QUIB sweeping, cannot set to maximum level, aborting.");
        return;
    }
    Core.DDS2Amp = 16383;
    SendUSBPowerLevels();
    UpdateTXLevelLabels();
    ShowStatus("QUIB set to maximum output level.");
    // The level is already at its maximum by now; without the level window only the entry of a
    // measured value is left out.
    if (!FTXLevel) return;
    // Puts the level window directly above the label: with this window at y = 300, the label 400
    // below its top and a height of 150, it lands at 550. Positions above the screen's top edge
    // become 0.
    FTXLevel->move(x(), std::max(0, y() + LLevel->mapTo(this, QPoint(0, 0)).y() - FTXLevel->height()));
    FTXLevel->show();
    FTXLevel->raise();
    FTXLevel->activateWindow();
}

// ---- Analysis library ------------------------------------------------------------------------

void TFPSweep::EdllEnter() {
    UnloadPSDll();
    Tools.PS_dll = QStringToAnsi(Edll->text());
    // The user named it: a bare name is looked for in the plug-in folders.
    const std::string path = Tools.PS_dll.find('/') == std::string::npos ? FindPlugin(Tools.PS_dll) : Tools.PS_dll;
    LoadPSDll(path);
}

void TFPSweep::BdllClick() {
    // The old library is released before the dialog opens, so cancelling leaves none loaded while
    // its name stays in the settings.
    UnloadPSDll();
    TOpenDialog open;
    open.Filter = "plug-in libraries (*.so)|*.so";
    open.DefaultExt = "so";
    open.InitialDir = ProgramFolder();
    if (!open.Execute()) return;
    Tools.PS_dll = open.FileName;
    Filling = true;
    Edll->setText(AnsiToQString(Tools.PS_dll));
    Filling = false;
    LoadPSDll(open.FileName);
}

void TFPSweep::BindSettingsLibrary() {
    if (Tools.PS_dll.empty() || PSDllLoaded()) return;
    const std::string inFolders = FindPlugin(Tools.PS_dll);
    if (!inFolders.empty()) {
        LoadPSDll(inFolders);
        return;
    }
    // A library from anywhere else runs only when the user says so: the settings file may not be
    // the user's own.
    std::error_code ec;
    // Only an absolute path to an existing file leads to the question; any other name not found in
    // the plug-in folders is passed over silently. The error code keeps an inaccessible path from
    // throwing.
    if (Tools.PS_dll[0] != '/' || !std::filesystem::is_regular_file(Tools.PS_dll, ec)) return;
    if (MessageDlg("The power sweep's analysis library " + Tools.PS_dll +
                       " lies outside the plug-in folders.\rLoad it and run its code?",
                   mtConfirmation, {mbYes, mbNo}) == mrYes)
        LoadPSDll(Tools.PS_dll);
}

}  // namespace quib
