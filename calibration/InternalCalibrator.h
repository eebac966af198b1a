// calibration/InternalCalibrator.h
#pragma once
#include "state/SplineTypes.h"

#include <cstdint>
#include <string>

namespace quib {

// The fifth-generation analyzer, driven through its instrument library, has a calibrator of its
// own with SHORT, OPEN and LOAD, whose spline models the instrument keeps. The kit can take those
// models, give the kit's back and erase them; the instrument library stores them.

// Device codes of an instrument library's interface record.
inline constexpr int32_t DeviceCodeInternalCalibrator = 0xF00009;
inline constexpr int32_t DeviceCodeKitExport = 0xF0000A;

// The instrument's standard numbers.
inline constexpr int32_t InternalShort = 0;
inline constexpr int32_t InternalOpen = 1;
inline constexpr int32_t InternalLoad = 2;

// What the calibration needs of the selected instrument library: its device code, whether the
// device is online, and its calibrator and spline calls. The binding of instrument libraries
// registers it for the library it has selected; without it no library is selected.
class TInstrumentCalibratorAccess {
public:
    virtual ~TInstrumentCalibratorAccess() = default;
    // The DLLID of the library's interface record.
    virtual int32_t DeviceCode() = 0;
    virtual bool DeviceOnline() = 0;
    // "_SetCalibrator" is exported, and switches: 0 off, 1 SHORT, 2 OPEN, 3 LOAD.
    virtual bool HasSetCalibrator() = 0;
    virtual void SetCalibrator(uint8_t code) = 0;
    // "_BuildSpline" is exported; it stores Model as standard Standard of calibrator
    // Calibrator, created on Date (days since 30 December 1899).
    virtual bool HasBuildSpline() = 0;
    virtual bool BuildSpline(int32_t calibrator, int32_t standard, const TSPL& model, double date) = 0;
    // The header and then the points of standard Standard; false when a call fails or the model
    // has no points.
    virtual bool ReadDLLSpline(int32_t calibrator, int32_t standard, TSPL& model, double& date) = 0;
};
void SetInstrumentCalibratorAccess(TInstrumentCalibratorAccess* access);
// The access of the selected instrument library; null unless an instrument library is the
// selected instrument (App.InstrumentType) and its binding registered one.
TInstrumentCalibratorAccess* InstrumentCalibratorAccess();

// The load and save menus offer the instrument's models: a library with the calibrator's device
// code is selected and its device online.
bool InternalCalibratorModelsOffered();
// The save menu offers the kit export: a library with the export's device code is selected,
// online or not.
bool KitExportOffered();

// The kit's spline models have the form the instrument stores: an expression kit whose three
// reflect standards are S-parameters "spline0", "spline1", "spline2", and exactly three splines
// "sp_open", "sp_short", "sp_load".
bool KitHasInternalCalibratorModels();

// "Download Model from QUIB5": the three models read (SHORT, OPEN, LOAD; the first failure ends
// the reading) and, when all came, installed as an expression kit of three splines (OPEN, SHORT,
// LOAD as the kit orders them). Status: the status bar's text; NameLabel and the kit's comment
// carry the date. A model of more than 20 points (the spline editor's limit) leaves a reset
// kit.
struct TInternalCalibratorResult {
    bool Success = false;
    std::string Status;
    std::string NameLabel;
};
TInternalCalibratorResult LoadInternalCalibratorModels();
// "Save current models to QUIB5": the kit's three splines written as OPEN, SHORT, LOAD, each
// only after the one before it was stored.
TInternalCalibratorResult SaveInternalCalibratorModels();
// "Clear models in QUIB5": an empty model written for OPEN, SHORT and LOAD; success only when
// all three writes succeeded.
TInternalCalibratorResult ClearInternalCalibratorModels();

}  // namespace quib
