// calibration/KitCommands.cpp
#include "calibration/KitCommands.h"

#include "calibration/CalKitFile.h"
#include "calibration/CalKitModel.h"
#include "calibration/UDeembed.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>

namespace quib {

std::string FormatLengthText(double metres) {
    TSIValue v;
    SplitSIPrefix(v, metres);
    return FormatSIValueSpaced(v, 4) + "m";
}

std::string ReflectLengthText(double delay) {
    return "=>  one way mechanical length = " + FormatLengthText(delay * 0.5 * SpeedOfLight * Calibration.CVF);
}

std::string ThruLengthText(double delay) {
    return "=>  mechanical length = " + FormatLengthText(delay * SpeedOfLight * Calibration.CVF);
}

std::string ThruFactorDbText(double factor) { return Format("%7.4f", {-20 * std::log10(std::max(1e-20, factor))}); }

std::string SetThruFactorLinear(double factor) {
    Calibration.CalTThru = std::max(1e-20, factor);
    return ThruFactorDbText(Calibration.CalTThru);
}

std::string SetThruFactorDb(double db) {
    const double t = std::pow(10.0, -db / 20);
    Calibration.CalTThru = t;
    return FloatToStr(t);
}

std::string ThruDelayLabelText() {
    const TCalibrationState& c = Calibration;
    return "Delay S21=" + Format("%7f", {(c.PortExtDelay1 - c.PortExtThruDelay + c.PortExtDelay2) / 1e-12}) + "ps";
}

void SetPortExtThruDelay(double seconds) {
    Calibration.PortExtThruDelay = seconds;
    UpdateDeembedding();
}

void GenerateModelTrace(int32_t standard) {
    Display.RedrawRequested = true;
    if (!Calibration.GenCal || standard < 1 || standard > 3) return;
    const size_t n = static_cast<size_t>(std::max(Sweep.NumPoints, 0));
    for (size_t i = 0; i < n && n + i < Sweep.DataSpaces.size(); ++i) {
        TComplex& z = Sweep.DataSpaces[n + i];
        const int32_t point = static_cast<int32_t>(i);
        if (standard == 1) GetOpenModel(point, z);
        else if (standard == 2) GetShortModel(point, z);
        else GetLoadModel(point, z);
    }
}

void ForgetKitName() {
    Calibration.CalStdName.clear();
    Calibration.CalStdComment.clear();
}

void ResetCalKit() {
    const std::string inUse = ProgramFolder() + KitPictureInUse;
    DeleteFileForced(inUse + ".jpg");
    for (const char* suffix : StandardPictureSuffixes) DeleteFileForced(inUse + suffix);
    ForgetKitName();

    TCalibrationState& c = Calibration;
    c.CalStandardModel = 1;
    c.IdealStandards = true;
    c.GenCal = false;
    ClearLLCStatus();
    c.CVF = 0.7;
    c.DelayOpen = c.DelayShort = c.DelayLoad = 0;
    c.R_Load = 50;
    c.C_Load = c.L_Load = 0;
    c.CalDelThru = 0;
    c.CalTThru = 1;
    c.PortExtThruDelay = 0;
    c.CalStdType.clear();
    c.CalExtModelType = {};
    c.CalExtModelExpr = TCalibrationState{}.CalExtModelExpr;
    c.CalExtModelDelay = {};

    // The LLC standards go with their readings; the splines with their aliases.
    c.LLCStandards.clear();
    for (auto& slot : c.LLCMeasured)
        for (TComplexArray& readings : slot) readings.clear();
    for (size_t n = 0; n < Core.SplineTable.size(); ++n) SetKitSplineAlias(static_cast<int32_t>(n), "");
    Core.SplineTable.clear();

    UpdateDeembedding();
    try {
        CompileAllModels();
    } catch (...) {
        if (TCalKitView* view = CalKitView()) view->CalKitChanged();
        throw;
    }
    if (TCalKitView* view = CalKitView()) view->CalKitChanged();
}

}  // namespace quib
