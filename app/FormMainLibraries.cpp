// Instrument libraries as instruments of the main window: the items the folder scan adds to
// "Select Instrument" and "Add to / Remove from Select List", selecting and leaving a library,
// taking over the sweep range a library dictates, its settings and setup, its files saved with
// the calibration, and the grid a library asks for.
#include "app/FormMain.h"

#include "calibration/CalibrationView.h"
#include "calibration/ErrorCorrection.h"
#include "calibration/MasterCal.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "core/TextFiles.h"
#include "core/InstrumentLevels.h"
#include "files/CalFile.h"
#include "files/MasterCalFiles.h"
#include "instrument/AnalyzerDLLInterface.h"
#include "instrument/DLLDevices.h"
#include "instrument/PluginBinding.h"
#include "instrument/PostProcessLibrary.h"
#include "instrument/ProcessLibraries.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "measure/gui/FormAx.h"
#include "measure/SweepView.h"
#include "measure/gui/SweepSetupView.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "scripting/remote/FormRC.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

constexpr const char* CaptionStart = "QX7MRL  -  Vector Network Analyzer Software - ";

// The sweep logging's post-processing: each job a thread on copies of the sweep.
class TPostProcessJobs final : public TPostProcessor {
public:
    bool StartPostProcessing(int32_t /*kind*/, double temperature, double timeStamp) override {
        return StartPostProcessUser(TPostProcessUser::Create(timeStamp, temperature));
    }
    int32_t RunningJobs() const override { return PostProcessThreadCount(); }
};

TPostProcessJobs PostProcessJobs;

// The instrument code of library K of the list.
int32_t LibraryCode(size_t k) { return InstrumentTypeLibraryFirst - int32_t(k); }

}  // namespace

// ---- The list and its menu items ---------------------------------------------------------------

int32_t TFormMain::ScanDLLDeviceMenus(bool insertItems) {
    const int32_t count = ScanDLLDevices();
    const size_t n = size_t(count);
    // Items of libraries no longer there go; the others are reused.
    while (DLLSelectItems.size() > n) {
        delete DLLSelectItems.back();
        DLLSelectItems.pop_back();
    }
    while (DLLListItems.size() > n) {
        delete DLLListItems.back();
        DLLListItems.pop_back();
    }
    for (size_t k = 0; k < n; ++k) {
        const T_VD_Devices& entry = Instrument.DLLDevices[k];
        const QString caption = AnsiToQString(entry.Info.Name.empty() ? ExtractFileName(entry.FileName) : entry.Info.Name);
        if (k >= DLLListItems.size()) {
            QAction* item = new QAction(this);
            item->setCheckable(true);
            connect(item, &QAction::triggered, this, [this, k] { ToggleDLLDeviceListed(int32_t(k)); });
            DLLListItems.push_back(item);
        }
        if (k >= DLLSelectItems.size()) {
            QAction* item = new QAction(this);
            item->setCheckable(true);
            connect(item, &QAction::triggered, this, [this, k] { SelectDLLDeviceClick(int32_t(k)); });
            DLLSelectItems.push_back(item);
        }
        DLLListItems[k]->setText(caption);
        DLLListItems[k]->setChecked(entry.Listed);
        DLLSelectItems[k]->setText(caption);
        DLLSelectItems[k]->setVisible(entry.Listed);
        DLLSelectItems[k]->setChecked(IsInstrumentLibrary(App.InstrumentType) && SelectedDLLDeviceIndex() == int32_t(k) &&
                                      AnalyzerDLLLoaded());
        // After the two built-in entries, in the order of the list.
        if (insertItems) {
            ConfigureInstruments->insertAction(SelectAll1, DLLListItems[k]);
            SelectInstrument1->addAction(DLLSelectItems[k]);
        }
    }
    DataClientMain->menuAction()->setVisible(!App.DataClientMode && (Instrument.DataClientDLLFound || !DataClientLibrarySource().empty()));
    return count;
}

void TFormMain::ToggleDLLDeviceListed(int32_t k) {
    if (k < 0 || size_t(k) >= DLLListItems.size() || size_t(k) >= Instrument.DLLDevices.size()) return;
    // The item has toggled its own check mark.
    const bool checked = DLLListItems[size_t(k)]->isChecked();
    DLLSelectItems[size_t(k)]->setVisible(checked);
    Instrument.DLLDevices[size_t(k)].Listed = checked;
    CollectListedDLLNames();
    EnableSweepControls(true);
}

void TFormMain::SetDLLDeviceMenuItems(bool checked) {
    for (size_t k = 0; k < DLLListItems.size() && k < Instrument.DLLDevices.size(); ++k) {
        DLLListItems[k]->setChecked(checked);
        DLLSelectItems[k]->setVisible(checked);
        Instrument.DLLDevices[k].Listed = checked;
    }
    CollectListedDLLNames();
}

void TFormMain::CheckDLLDeviceItem(int32_t k) {
    QUIB1->setChecked(false);
    QF6TVNA1->setChecked(false);
    for (size_t i = 0; i < DLLSelectItems.size(); ++i) DLLSelectItems[i]->setChecked(int32_t(i) == k);
}

// ---- Selecting and leaving a library -------------------------------------------------------------

void TFormMain::SelectDLLDeviceClick(int32_t k) {
    if (k < 0 || size_t(k) >= Instrument.DLLDevices.size()) return;
    const T_VD_Devices entry = Instrument.DLLDevices[size_t(k)];
    if (App.InstrumentType == LibraryCode(size_t(k)) && AnalyzerDLLLoaded()) {
        CheckDLLDeviceItem(k);
        return;
    }
    Sweep.OverloadFlag = false;
    Sweep.NoSyncFlag = false;
    HideOverloadAndNoSyncLabels();
    if (App.InstrumentType > BuiltInModel0 && App.OperationMode != OperationModeNetworkAnalyzer) MenuQUIBClick();
    // The calibration of the instrument being left; a library is let go with it.
    AutosaveCalOnModeChange();
    if (SigGenPanelVisible()) RG_OFFClick();
    if (GroupFMeter) GroupFMeter->hide();
    FrequencyMeter->setChecked(false);
    ShowStatus(entry.Info.Name + " selected.");

    int32_t id = 0;
    const int32_t result = LoadAnalyzerDLL(entry.FileName, false, id);
    if (result != 0) {
        CheckDLLDeviceItem(-1);
        MessageBox("Instrument library not loaded (" + IntToStr(result) + "): " + AnalyzerDLLError(), "Error",
                   MB_OK | MB_ICONERROR);
        ShowStatus("Error: " + AnalyzerDLLError());
        return;
    }
    Instrument.DLLDevicePath = entry.FileName;
    App.InstrumentType = LibraryCode(size_t(k));
    App.KeepInstrumentOnce = true;
    ApplyDLLDeviceInfo(entry.Info);
    RefreshDLLDeviceInfo(k, 1);
    CheckDLLDeviceItem(k);
    Sweep.USBReloadNeeded = true;

    InvalidateCalibration();
    MasterCalibrationOff();
    UpdateCalSourceCodes();
    Calibration.MasterCalFileName = Calibration.MasterCalFileNames[0];
    if (AnalyzerDLLInfo().DLLID != DLLIDKeepCalibration) ReloadCalibrationState();
    if (Instrument.DLLSweepControl == 2) ApplyDLLSweepRange();
    ShowDLLDeviceCaption(k);
    ShowSweepRange();
    EnableSweepControls(true);
}

void TFormMain::DeselectDLLDevice() {
    Instrument.DLLSweepPosition = DLLSweepIdle;
    UnloadAnalyzerDLL(false);
    for (QAction* item : DLLSelectItems) item->setChecked(false);
}

void TFormMain::SelectDLLDevice() {
    if (!IsInstrumentLibrary(App.InstrumentType)) return;
    const int32_t k = SelectedDLLDeviceIndex();
    if (k < 0) {
        // The settings name a library the folder no longer holds: the built-in analyzer instead.
        App.InstrumentType = BuiltInModel3;
        Instrument.DLLDevicePath.clear();
        ShowStatus("No instrument library found. Switching to QUIB mode");
        return;
    }
    App.InstrumentType = LibraryCode(size_t(k));
    const T_VD_Devices entry = Instrument.DLLDevices[size_t(k)];
    ShowStatus(entry.Info.Name + " selected.");
    int32_t id = 0;
    if (LoadAnalyzerDLL(entry.FileName, false, id) != 0) {
        Instrument.DLLDevicePath = entry.FileName;
        Instrument.DLLDeviceName = entry.Info.Name;
        CheckDLLDeviceItem(-1);
        ShowStatus("Error: " + AnalyzerDLLError());
        return;
    }
    Instrument.DLLDevicePath = entry.FileName;
    ApplyDLLDeviceInfo(entry.Info);
    RefreshDLLDeviceInfo(k, 1);
    if (Instrument.DLLSweepControl == 2) ApplyDLLSweepRange();
    ShowDLLDeviceCaption(k);
    CheckDLLDeviceItem(k);
}

void TFormMain::ShowDLLDeviceCaption(int32_t k) {
    setWindowTitle(AnsiToQString(CaptionStart + Instrument.DLLDeviceName + " Mode"));
    if (k >= 0 && size_t(k) < DLLSelectItems.size()) DLLSelectItems[size_t(k)]->setText(AnsiToQString(Instrument.DLLDeviceName));
}

void TFormMain::ApplyDLLSweepRange() {
    TInstrumentDLLInfo info;
    if (const std::string why = CheckDLLRecord(InstrumentDLL(), info); !why.empty()) {
        ShowStatus("Error: " + Instrument.DLLDeviceName + ": " + why);
        return;
    }
    if (info.Points != Sweep.NumPoints) {
        if (Display.ZoomActive) Unzoom1Click();
        SetNumPointsThroughDialogs(info.Points);
    }
    Sweep.FStart = Display.DispFStart = info.FreqMin;
    Sweep.FStop = Display.DispFStop = info.FreqMax;
    if (FormAx) {
        linearsweepClick();
        const double factor = FreqUnitFactors[size_t(std::clamp(Core.fUnit, 0, 3))];
        FormAx->SetAxisField(1, FloatToStr(TruncToSignificant(10, Sweep.FStart / factor)));
        FormAx->SetAxisField(2, FloatToStr(TruncToSignificant(10, Sweep.FStop / factor)));
        FormAx->ComboFUChange();
    } else {
        Sweep.SweepType = 1;
        FillFrequencyGrid();
    }
}

// ---- The library's own dialogs -------------------------------------------------------------------

void TFormMain::RunDLLSetUp() {
    if (!AnalyzerDLLLoaded()) return;
    LogPluginCall(Instrument.DLLDevicePath, "_SetUp");
    AnalyzerDLL().SetUp();
    const int32_t k = SelectedDLLDeviceIndex();
    RefreshDLLDeviceInfo(k, 0);
    ShowDLLDeviceCaption(k);
    if (Instrument.DLLSweepControl == 2) ApplyDLLSweepRange();
    ShowSweepRange();
}

void TFormMain::OpenDLLSettings() {
    const TInstrumentDLLInterface& f = AnalyzerDLL();
    if (!AnalyzerDLLLoaded() || !f.OpenSettings) return;
    LogPluginCall(Instrument.DLLDevicePath, "_Settings");
    TDLLSettingsRecord* settings = f.Settings();
    // A record shorter than the program's is treated as none.
    if (settings && settings->StructSize < sizeof(TDLLSettingsRecord)) settings = nullptr;
    if (settings) {
        settings->Points = Sweep.NumPoints;
        settings->ProgressBarOn = Sweep.ProgressBarOn ? 1 : 0;
        settings->ProgressMode = Sweep.ProgressTextOn;
        settings->ProgressBarColor = int32_t(Display.ProgressBarColor);
        settings->SweepType = Sweep.SweepType;
    }
    LogPluginCall(Instrument.DLLDevicePath, "_OpenSettings");
    if (f.OpenSettings() != 1) return;
    if (settings) {
        Sweep.ProgressBarOn = settings->ProgressBarOn != 0;
        Sweep.ProgressTextOn = settings->ProgressMode;
        Display.ProgressBarColor = TColor(settings->ProgressBarColor);
        if (settings->Points != Sweep.NumPoints && settings->Points >= 1 && settings->Points <= GetMaxDataPoints())
            SetNumPointsThroughDialogs(settings->Points);
        return;
    }
    if (Instrument.DLLSweepControl == 2) ApplyDLLSweepRange();
    EnableSweepControls(true);
}

void TFormMain::SaveDLLDeviceState() {
    if (!AnalyzerDLLLoaded()) return;
    LogPluginCall(Instrument.DLLDevicePath, "_SaveState");
    AnalyzerDLL().SaveState();
    const std::string file = ProgramFolder() + GetDLLDeviceName() + ".cal";
    if (!WriteCalFile(file, "Autosave Mode Change")) ShowStatus("The calibration could not be saved to " + file + "!");
}

// ---- The grid a library asks for ---------------------------------------------------------------

TPluginComplex* TFormMain::DLLGridCallback(const TLibraryGrid& grid, int32_t mode) {
    if (mode == 0) {
        std::vector<TRemoteOperations::TGridSegment> segments;
        if (grid.GridType == 3) {
            for (const TLibraryGrid::TSegment& s : grid.Segments) segments.push_back({s.Start, s.Stop, s.Count});
        } else {
            segments.push_back({grid.Start, grid.Stop, grid.Count});
        }
        if (FormRC) FormRC->SetFrequencyGrid(grid.GridType, segments);
        Instrument.DLLData.assign(size_t(8) * size_t(std::max(Sweep.NumPoints, 1)), TComplex{});
    } else {
        const size_t count = size_t(grid.Count);
        std::vector<double> freqs;
        freqs.reserve(count);
        if (!grid.Segments.empty()) {
            for (const TLibraryGrid::TSegment& s : grid.Segments)
                for (int32_t k = 0; k < s.Count; ++k)
                    freqs.push_back(s.Start + (s.Stop - s.Start) * k / std::max(s.Count - 1, 1));
        } else if (grid.GridType == 1) {
            for (size_t c = 0; c < count; ++c)
                freqs.push_back(grid.Start + (grid.Stop - grid.Start) * double(c) / std::max<double>(double(count) - 1, 1));
        } else {
            const double ratio = std::pow(grid.Stop / std::max(1.0, grid.Start), 1.0 / std::max<double>(double(count) - 1, 1));
            double f = grid.Start;
            for (size_t c = 0; c < count; ++c) {
                freqs.push_back(f);
                f *= ratio;
            }
        }
        for (size_t space = 0; space < 4; ++space) {
            TMemArray& plot = Sweep.PlotSpaces[space];
            plot.resize(count);
            for (size_t c = 0; c < count; ++c) plot[c].Freq = freqs[c];
        }
        Instrument.DLLData.assign(size_t(8) * count, TComplex{});
    }
    QApplication::processEvents();
    return reinterpret_cast<TPluginComplex*>(Instrument.DLLData.data());
}

// ---- Creation and the libraries the settings name ------------------------------------------------

void TFormMain::CreateLibraryMenus() {
    DataClient1 = DataClientMain->addAction("Open");
    SendSijdatatoclient1 = DataClientMain->addAction("Send Sij-data to client");
    connect(DataClient1, &QAction::triggered, this, [this] { DataClient1Click(); });
    connect(SendSijdatatoclient1, &QAction::triggered, this, [this] { SendSijdatatoclient1Click(); });
    SetLibraryGridHandler([this](const TLibraryGrid& grid, int32_t mode) { return DLLGridCallback(grid, mode); });
    // Every logged sweep goes to the post-processing library in a thread of its own.
    SetPostProcessor(&PostProcessJobs);
}

bool TFormMain::ConfirmLibraryFromSettings(const std::string& fileName) {
    if (SettingsLibrariesAgreed || LibraryInPluginFolders(fileName)) return true;
    return MessageBox("The settings name the library\r\n" + fileName +
                          "\r\noutside the program's folders. A library runs as a part of this program.\r\n\r\nLoad it?",
                      "Warning", MB_YESNO | MB_ICONWARNING) == IDYES;
}

void TFormMain::LoadSettingsLibraries(bool agreed) {
    SettingsLibrariesAgreed = agreed;
    // The switch library follows every direction switch; a missing one is no error.
    const std::string switchLibrary = ProgramFolder() + SwitchLibraryName;
    if (!SwitchDLLLoaded() && CheckFileExists(switchLibrary)) {
        const int32_t result = LoadSwitchDLL(switchLibrary);
        if (result != 0) ShowStatus(std::string(SwitchLibraryName) + ": " + ProcessLibraryResultText(result));
    }
    if (Instrument.PostProcessingMode >= 1 && !Instrument.PostDLL.empty() && !PostProcessDLLLoaded()) {
        // A plain name lies in the program folder.
        const std::string file = IsBareFileName(Instrument.PostDLL) ? ProgramFolder() + Instrument.PostDLL : Instrument.PostDLL;
        const int32_t result = ConfirmLibraryFromSettings(file) ? LoadPostProcessDLL(file) : -1;
        if (result != 0) {
            Instrument.PostProcessingMode = 0;
            ShowStatus("Post-processing off: " + Instrument.PostDLL + ": " + ProcessLibraryResultText(result));
        }
    }
    if (Instrument.FreqDLLLoaded && !CounterDLLLoaded()) LoadPostProcessDLLFromSettings(Instrument.FreqDLL);
    SettingsLibrariesAgreed = false;
}

}  // namespace quib
