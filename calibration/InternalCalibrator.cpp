// calibration/InternalCalibrator.cpp
#include "calibration/InternalCalibrator.h"

#include "calibration/CalKitFile.h"
#include "calibration/CalKitModel.h"
#include "calibration/KitCommands.h"
#include "calibration/ZentrimModels.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "state/AppCodes.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"

#include <QDateTime>

#include <array>

namespace quib {

namespace {

TInstrumentCalibratorAccess* Access = nullptr;

constexpr const char* NoModelText = "Cannot save, no QUIB5 model";
constexpr int32_t MaxEditorPoints = 20;

// The kit orders OPEN, SHORT, LOAD; the instrument numbers SHORT 0, OPEN 1, LOAD 2.
constexpr std::array<int32_t, 3> StandardOfKitSpline{InternalOpen, InternalShort, InternalLoad};
constexpr std::array<const char*, 3> KitAliases{"sp_open", "sp_short", "sp_load"};

double Now() { return DateTimeToDays(QDateTime::currentDateTime()); }

void ResetKitQuietly() {
    try {
        ResetCalKit();
    } catch (const ECalibrationError&) {
        // The kit is reset; only the recalculation lacked a reading.
    }
}

}  // namespace

void SetInstrumentCalibratorAccess(TInstrumentCalibratorAccess* access) { Access = access; }

TInstrumentCalibratorAccess* InstrumentCalibratorAccess() {
    return IsInstrumentLibrary(App.InstrumentType) ? Access : nullptr;
}

bool InternalCalibratorModelsOffered() {
    TInstrumentCalibratorAccess* access = InstrumentCalibratorAccess();
    return access && access->DeviceCode() == DeviceCodeInternalCalibrator && access->DeviceOnline();
}

bool KitExportOffered() {
    TInstrumentCalibratorAccess* access = InstrumentCalibratorAccess();
    return access && access->DeviceCode() == DeviceCodeKitExport;
}

bool KitHasInternalCalibratorModels() {
    const TCalibrationState& c = Calibration;
    if (c.CalStandardModel != 2) return false;
    for (size_t i = 1; i <= 3; ++i) {
        if (c.CalExtModelType[i] != 0) return false;
        if (c.CalExtModelExpr[i] != "spline" + IntToStr(int32_t(i) - 1)) return false;
    }
    const TSplines& table = Core.SplineTable;
    if (table.size() != 3) return false;
    for (size_t n = 0; n < 3; ++n)
        if (table[n].Model.Alias != KitAliases[n]) return false;
    return true;
}

TInternalCalibratorResult LoadInternalCalibratorModels() {
    TInternalCalibratorResult result;
    TInstrumentCalibratorAccess* access = InstrumentCalibratorAccess();
    std::array<TSPL, 3> models;  // by the instrument's numbers
    double date = 0;
    bool read = access != nullptr;
    for (int32_t standard = InternalShort; read && standard <= InternalLoad; ++standard)
        read = access->ReadDLLSpline(0, standard, models[static_cast<size_t>(standard)], date);
    if (!read) {
        result.Status = "Error reading QUIB5 cal models, aborted.";
        return result;
    }
    ResetKitQuietly();
    for (const TSPL& model : models) {
        if (model.Count < 2 || model.Count > MaxEditorPoints || (model.Order != 2 && model.Order != 3) ||
            (model.Mode != 2 && model.Mode != 3) || model.Points1.size() < size_t(model.Count) ||
            model.Points2.size() < size_t(model.Count)) {
            ResetKitQuietly();
            result.Status = "Error: Corrupted model data in QUIB5 device";
            return result;
        }
    }
    TCalibrationState& c = Calibration;
    const QDateTime now = QDateTime::currentDateTime();
    result.NameLabel = std::string("Last loaded/saved: from QUIB5 Device at ") +
                       ZentrimDateText(DateTimeToDays(now), false);
    c.CalStdComment = "QUIB5 internal calibrator spline model created " + ZentrimDateText(date, false);
    try {
        ChangeCalStandardModel(2, false);
        for (size_t i = 1; i <= 3; ++i) {
            c.CalExtModelType[i] = 0;
            c.CalExtModelExpr[i] = "spline" + IntToStr(int32_t(i) - 1);
            c.CalExtModelDelay[i] = 0;
        }
        c.PendingSplineModels.clear();
        for (size_t n = 0; n < 3; ++n) {
            const TSPL& from = models[static_cast<size_t>(StandardOfKitSpline[n])];
            TSPL to;
            to.Alias = KitAliases[n];
            to.Count = from.Count;
            to.Mode = from.Mode;
            to.Order = from.Order;
            to.Start1 = from.Start1;
            to.End1 = from.End1;
            to.Start2 = from.Start2;
            to.End2 = from.End2;
            const size_t count = static_cast<size_t>(from.Count);
            to.Points1.assign(from.Points1.begin(), from.Points1.begin() + static_cast<ptrdiff_t>(count));
            to.Points2.resize(count);
            for (size_t k = 0; k < count; ++k) to.Points2[k] = {to.Points1[k].X, from.Points2[k].Y};
            to.Coeffs1.resize(count);
            to.Coeffs2.resize(count);
            to.Changed = 1;
            c.PendingSplineModels.push_back(std::move(to));
        }
        InstallPendingSplineModels();
    } catch (const ECalibrationError&) {
        // Installed; the recalculation after it had no reading.
    }
    if (TCalKitView* view = CalKitView()) view->CalKitChanged();
    result.Success = true;
    return result;
}

TInternalCalibratorResult SaveInternalCalibratorModels() {
    TInternalCalibratorResult result;
    result.Status = NoModelText;
    TInstrumentCalibratorAccess* access = InstrumentCalibratorAccess();
    if (!access || !access->HasBuildSpline() || !KitHasInternalCalibratorModels()) return result;
    for (size_t n = 0; n < 3; ++n)
        if (!access->BuildSpline(0, StandardOfKitSpline[n], Core.SplineTable[n].Model, Now())) return result;
    result.Success = true;
    result.Status = "Cal models successfully saved to QUIB5";
    return result;
}

TInternalCalibratorResult ClearInternalCalibratorModels() {
    TInternalCalibratorResult result;
    TInstrumentCalibratorAccess* access = InstrumentCalibratorAccess();
    if (!access || !access->HasBuildSpline()) {
        result.Status = "Error: models in QUIB5 could not be deleted.";
        return result;
    }
    TSPL empty;
    empty.Mode = 3;
    empty.Order = 2;
    // Every standard gets its write, whatever the one before did; the answer tells the truth.
    bool all = true;
    for (int32_t standard : StandardOfKitSpline) all = access->BuildSpline(0, standard, empty, 0) && all;
    result.Success = all;
    result.Status = all ? "Cal models deleted successfully from QUIB5." : "Error: models in QUIB5 could not be deleted.";
    return result;
}

}  // namespace quib
