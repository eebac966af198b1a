#include "measure/DataSpaces.h"

#include "calibration/CalibrationView.h"
#include "calibration/ErrorCorrection.h"
#include "calibration/UDeembed.h"
#include "core/FileUtils.h"
#include "core/ProgramFolder.h"
#include "measure/FrequencyGrid.h"
#include "measure/PlotSpaces.h"
#include "measure/SweepView.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace quib {

namespace {

TPointCountView* PointCountView = nullptr;
void (*MasterCalActivator)() = nullptr;

size_t Points() { return static_cast<size_t>(Sweep.NumPoints); }

void SizeSlots(std::array<TComplexArray, 4>& perSlot, size_t n) {
    for (TComplexArray& a : perSlot) a.resize(n);
}

}  // namespace

TComplex* DataSpaceBlock(int32_t block) {
    if (block < 0 || block >= DataSpaceCount || Sweep.NumPoints <= 0) return nullptr;
    const size_t first = static_cast<size_t>(block) * Points();
    if (Sweep.DataSpaces.size() < first + Points()) return nullptr;
    return Sweep.DataSpaces.data() + first;
}

void AllocatePointArrays() {
    Sweep.NumPoints = std::clamp(Sweep.NumPoints, 1, MaxPointCount);
    const size_t n = Points();
    // Data spaces made anew hold a zero accumulator: the average starts again from no sweep,
    // else the next sweep would be divided by the sweeps summed before.
    if (Sweep.DataSpaces.size() != static_cast<size_t>(DataSpaceCount) * n) {
        Traces.AveragingCount = 0;
        if (TSweepView* view = SweepView()) view->ShowAveragingCount(0);
    }
    Sweep.DataSpaces.resize(static_cast<size_t>(DataSpaceCount) * n);
    const uint64_t noiseFills = NoiseFillCount();
    Sweep.Frequencies.resize(n);
    Sweep.ListFreqs.resize(n);
    FillFrequencyGrid();
    Sweep.S2PForward.resize(2 * n);
    Sweep.S2PReverse.resize(2 * n);
    SizeSlots(Calibration.UndeembeddedS, n);
    SizeSlots(Sweep.MeasS, n);
    for (auto* perSlot : {&Calibration.MeasThru, &Calibration.MeasIsolation, &Calibration.MeasThruMatch,
                        &Calibration.MeasOpen, &Calibration.MeasShort, &Calibration.MeasLoad, &Calibration.OnePortB,
                        &Calibration.OnePortC, &Calibration.OnePortA})
        SizeSlots(*perSlot, n);
    Calibration.DelayPhaseTable.resize(n);
    UpdateDeembedding();
    SizeDisplayArrays();
    // The all-point de-embedding of the ideal delays fills the noise anew: once is enough
    // (nothing above reads the block). Other modes leave it to this.
    if (NoiseFillCount() == noiseFills) FillNoiseBlock();
}

void SizeDisplayArrays() {
    Sweep.DispValues.resize(Points());
    Sweep.DispPointsA.resize(Points());
    Sweep.DispPointsB.resize(Points());
}

void ClearMeasuredData() {
    const size_t memoriesFirst = 4 * Points(), memoriesEnd = 8 * Points();
    for (size_t k = 0; k < Sweep.DataSpaces.size(); ++k)
        if (k < memoriesFirst || k >= memoriesEnd) Sweep.DataSpaces[k] = {0, 0};
}

void ClearDataSpacesExceptPlotSpaces() {
    const size_t plotFirst = size_t(FirstPlotDataSpace) * Points();
    const size_t plotEnd = size_t(FirstPlotDataSpace + PlotSpacesWithDataSpace) * Points();
    for (size_t k = 0; k < Sweep.DataSpaces.size(); ++k)
        if (k < plotFirst || k >= plotEnd) Sweep.DataSpaces[k] = {0, 0};
    Display.RedrawRequested = true;
}

void SetPointCountView(TPointCountView* view) { PointCountView = view; }

void SetMasterCalActivator(void (*activator)()) { MasterCalActivator = activator; }

bool SetNumberOfPoints(int32_t n) {
    if (n == Sweep.NumPoints) return true;
    if (n < 1 || n > MaxPointCount) return false;
    Sweep.S2PBufferValid = false;
    Sweep.S3PBufferValid = false;
    if (PointCountView) PointCountView->LeaveZoomKeepScales();
    if (PointCountView) PointCountView->StopDisplayTimer();
    Sweep.NumPoints = n;
    Display.DispPoints = n;
    Sweep.DataSpaces.clear();
    AllocatePointArrays();
    Calibration.CalStatus[0] = 0;
    Calibration.CalStatus[2] = 0;
    Calibration.MeasuredStandards[0] = 0;
    Calibration.MeasuredStandards[2] = 0;
    UpdateCalSourceCodes();
    if (!App.StartingUp && PointCountView) PointCountView->ShowCalibrationState(false);
    if (!Calibration.MasterCalFreqs.empty() && MasterCalActivator) MasterCalActivator();
    if (PointCountView) PointCountView->StartDisplayTimer();
    for (int32_t row = 0; row < PlotSpacesWithDataSpace; ++row) {
        if (!Sweep.PlotSpaces[static_cast<size_t>(row)].empty()) {
            ResamplePlotSpace(row);
            Display.RedrawRequested = true;
        }
    }
    if (PointCountView) PointCountView->RelayoutMainWindow();
    return true;
}

bool GetThreePortPoint(int32_t i, int32_t row, int32_t col, TComplex& z) {
    if (row < 1 || row > 3 || col < 1 || col > 3 || i < 0 || i >= Sweep.NumPoints) return false;
    const TComplex* block = DataSpaceBlock(10 + 3 * row + col);
    if (!block) return false;
    z = block[i];
    return true;
}

bool SetThreePortPoint(int32_t i, int32_t row, int32_t col, const TComplex& z) {
    if (row < 1 || row > 3 || col < 1 || col > 3 || i < 0 || i >= Sweep.NumPoints) return false;
    TComplex* block = DataSpaceBlock(10 + 3 * row + col);
    if (!block) return false;
    block[i] = z;
    return true;
}

bool DeleteMasterCalibration() {
    bool ok = true;
    const std::string& name = Calibration.MasterCalFileName;
    if (!IsBareFileName(name)) {
        ok = name.empty();  // no file named is no fault; a name with a folder part is refused
    } else {
        namespace fs = std::filesystem;
        const fs::path file = ProgramFolder() + name;
        std::error_code error;
        if (fs::is_regular_file(fs::symlink_status(file, error))) {
            const std::string backupName = name.substr(0, name.size() - std::min<size_t>(3, name.size())) + "bak";
            if (backupName != name) {
                const fs::path backup = ProgramFolder() + backupName;
                fs::remove(backup, error);
                fs::rename(file, backup, error);
                ok = !error;
            }
        }
    }
    Calibration.MasterCalActive = false;
    Calibration.MasterCalStoredStatus = {0, 0};
    Calibration.MasterCalStoredMeasured = {0, 0};
    Calibration.MasterCalFreqs.clear();
    // The source codes read the master words: without this the transmission would still be
    // normalised with the discarded master's thru.
    UpdateCalSourceCodes();
    UpdateCalLabel();
    return ok;
}

bool DiscardAllCalibrations() {
    InvalidateCalibration();
    return DeleteMasterCalibration();
}

void SetReflectionSwitchCodes() {
    bool inverted = App.ControlS11S21;
    if (App.OperationMode == OperationModeExternalBridge) inverted = !inverted;
    Sweep.ReflectionControlBits = inverted ? 0 : 16;
    Sweep.TransmissionControlBits = inverted ? 16 : 0;
    Sweep.TransmissionSwitchBit = inverted ? 0 : 1;
    Sweep.ReflectionSwitchBit = inverted ? 1 : 0;
}

int32_t FindSampleRateIndex(int32_t rate) {
    const auto it = std::find(SampleRates.begin(), SampleRates.end(), rate);
    return it == SampleRates.end() ? -1 : static_cast<int32_t>(it - SampleRates.begin());
}

double ScaleRateTo40k(double x) { return x / 48000 * 40000; }

}  // namespace quib
