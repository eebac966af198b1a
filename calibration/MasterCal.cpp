#include "calibration/MasterCal.h"

#include "calibration/CalibrationMath.h"
#include "calibration/CalibrationView.h"
#include "calibration/ErrorCorrection.h"
#include "calibration/OnePortTerms.h"
#include "core/FileUtils.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <system_error>

namespace quib {

namespace {

using TSlotArrays = std::array<TComplexArray, 4>;
using TMasterArrays = std::array<TComplexArray, 2>;

// The six readings of a slot and their master counterparts, in the order open, short, load,
// isolation, thru, thru match.
struct TReadingPair {
    TSlotArrays* Slots;
    TMasterArrays* Master;
};
const std::array<TReadingPair, 6> ReadingPairs{{
    {&Calibration.MeasOpen, &Calibration.MasterOpen},
    {&Calibration.MeasShort, &Calibration.MasterShort},
    {&Calibration.MeasLoad, &Calibration.MasterLoad},
    {&Calibration.MeasIsolation, &Calibration.MasterIsolation},
    {&Calibration.MeasThru, &Calibration.MasterThru},
    {&Calibration.MeasThruMatch, &Calibration.MasterThruMatch},
}};

const std::array<const char*, 6> ReservedCalFileNames{"quib.cal", "quiv.cal", "queb.cal",
                                                      "qu2b.cal", "sa.cal",   "qf6t.cal"};

TComplex At(const TComplexArray& a, size_t i) { return i < a.size() ? a[i] : TComplex{0, 0}; }

// The master's point pair for frequency F: the first master frequency not below F (the last one
// when all are below), and the one before it; the first pair for F at or below the first. On an
// ascending master grid (the usual case) a binary search finds the same point.
size_t UpperMasterPoint(double f, bool ascending) {
    const TFloatArray& grid = Calibration.MasterCalFreqs;
    size_t j = 0;
    if (ascending) j = static_cast<size_t>(std::lower_bound(grid.begin(), grid.end() - 1, f) - grid.begin());
    else
        while (j + 1 < grid.size() && f > grid[j]) ++j;
    return std::max<size_t>(1, j);
}

void UpdateSourcesAndLabel() {
    UpdateCalSourceCodes();
    if (TCalibrationView* view = CalibrationView()) view->RefreshCalibrationWindow();
    UpdateCalLabel();
}

}  // namespace

int32_t MasterCalKindIndex() {
    const int32_t type = App.InstrumentType;
    if (IsInstrumentLibrary(type)) return 0;
    if (IsQF6TFamily(type)) return 1;
    if (IsBuiltInModel(type) && App.OperationMode >= OperationModeNetworkAnalyzer &&
        App.OperationMode < OperationModeCount)
        return 2 + App.OperationMode;
    return -1;
}

bool IsReservedCalFileName(const std::string& path) {
    const std::string name = LowerCaseAscii(ExtractFileName(path));
    return std::find(ReservedCalFileNames.begin(), ReservedCalFileNames.end(), name) != ReservedCalFileNames.end();
}

bool IsInProgramFolder(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string folder = ExtractFilePath(path);
    std::error_code error;
    const fs::path dir = folder.empty() ? fs::current_path(error) : fs::path(folder);
    return fs::equivalent(dir, fs::path(ProgramFolder()), error) && !error;
}

bool HasCalibrationToCapture() {
    return ((Calibration.MeasuredStandards[0] | Calibration.MeasuredStandards[2]) & 0xFFFF) != 0;
}

void CopyCalToMasterCal() {
    Calibration.MasterCalStoredStatus = {Calibration.CalStatus[0] & 0xFFFF, Calibration.CalStatus[2] & 0xFFFF};
    Calibration.MasterCalStoredMeasured = {Calibration.MeasuredStandards[0] & 0xFFFF, Calibration.MeasuredStandards[2] & 0xFFFF};
    const size_t n = Sweep.Frequencies.size();
    const size_t points = std::min(n, static_cast<size_t>(std::max(Sweep.NumPoints, 0)));
    Calibration.MasterCalFreqs.assign(n, 0);
    std::copy_n(Sweep.Frequencies.begin(), points, Calibration.MasterCalFreqs.begin());
    for (const TReadingPair& pair : ReadingPairs) {
        for (size_t d = 0; d < 2; ++d) {
            const TComplexArray& slot = (*pair.Slots)[2 * d];
            TComplexArray& master = (*pair.Master)[d];
            master.assign(n, {0, 0});
            for (size_t i = 0; i < points; ++i) master[i] = At(slot, i);
        }
    }
}

void ActivateMasterCal() {
    TFloatArray& grid = Calibration.MasterCalFreqs;
    if (grid.empty()) return;
    if (grid.size() == 1) {
        MessageBox("Master cal with only 1 frequency point is meaningless!\r\nMaster cal activation aborted!", "Error",
                   MB_OK | MB_ICONERROR);
        grid.clear();
        return;
    }
    // Master slots carry no LLC bits, so their LLC arrays only keep the current slots' sizes.
    for (size_t d = 0; d < 2; ++d)
        for (size_t k = 0; k < 8; ++k)
            Calibration.LLCMeasured[2 * d + 1][k].resize(Calibration.LLCMeasured[2 * d][k].size());

    const size_t n = static_cast<size_t>(std::max(Sweep.NumPoints, 0));
    const bool ascending = std::is_sorted(grid.begin(), grid.end());
    for (const TReadingPair& pair : ReadingPairs)
        for (size_t d = 0; d < 2; ++d) (*pair.Slots)[2 * d + 1].resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double f = i < Sweep.Frequencies.size() ? Sweep.Frequencies[i] : 0;
        const size_t upper = UpperMasterPoint(f, ascending);
        for (const TReadingPair& pair : ReadingPairs) {
            for (size_t d = 0; d < 2; ++d) {
                const TComplexArray& master = (*pair.Master)[d];
                InterpolateComplexLinear(At(master, upper - 1), At(master, upper), (*pair.Slots)[2 * d + 1][i],
                                         grid[upper - 1], grid[upper], f);
            }
        }
    }
    Calibration.MeasuredStandards[1] = Calibration.MasterCalStoredMeasured[0];
    Calibration.MeasuredStandards[3] = Calibration.MasterCalStoredMeasured[1];
    Calibration.CalStatus[1] = Calibration.MasterCalStoredStatus[0];
    Calibration.CalStatus[3] = Calibration.MasterCalStoredStatus[1];

    const int32_t direction = Sweep.MeasDirection;
    for (int32_t slot : {1, 3}) {
        Sweep.MeasDirection = slot;
        if (Calibration.IdealStandards) ComputeOnePortErrorTerms();
        else ComputeExtendedCalParams();
    }
    Sweep.MeasDirection = direction;

    Calibration.MasterCalActive = true;
    UpdateCalSourceCodes();
}

void MasterCalibrationOff() {
    Calibration.MasterCalActive = false;
    Calibration.MasterCalStoredStatus = {0, 0};
    Calibration.MasterCalStoredMeasured = {0, 0};
    Calibration.MasterCalFreqs.clear();
    Calibration.CalStatus[1] = Calibration.CalStatus[3] = 0;
    Calibration.MeasuredStandards[1] = Calibration.MeasuredStandards[3] = 0;
    UpdateSourcesAndLabel();
}

TCalLabel GetCalLabel() {
    TCalLabel label;
    const uint32_t forward = Calibration.CalStatus[0], reverse = Calibration.CalStatus[2];
    auto current = [](uint32_t w) { return (w & CalReflect) == CalReflect || (w & (CalIsolation | CalThru)) != 0; };
    if (current(forward) || current(reverse)) {
        const uint32_t w = forward | reverse;
        label.Visible = true;
        label.Text = "Cal";
        if ((w & CalReflect) == CalReflect) label.Hint += "Reflect  ";
        if (w & CalIsolation) label.Hint += "Isolation  ";
        if (w & CalThru) label.Hint += "Thru  ";
        label.MasterCalOffVisible = false;
    } else if (Calibration.MasterCalActive) {
        label.Visible = true;
        label.Text = "MC";
        label.Hint = "Mastercal file \"" + Calibration.MasterCalFileName + "\" loaded";
        label.MasterCalOffVisible = true;
    }
    return label;
}

}  // namespace quib
