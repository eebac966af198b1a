// calibration/CalKitModel.h
#pragma once
#include "state/FloatTypes.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace quib {

class TComplexParser;

// The calibration kit model: what the standards really are, evaluated per sweep point. The kit
// values live in Calibration (state/CalibrationState.h); this unit compiles the expression
// models once per change and evaluates them per point, and reruns the calibration arithmetic
// when a kit value changes.
//
// Model type Calibration.CalStandardModel: 0 the simple model (delays, load R C L, thru delay
// and factor), 1 ideal standards (OPEN +1, SHORT -1, LOAD 0, thru 1 without reflection),
// 2 expressions. The phasor of an angle a in degrees is cos a + j sin a. The reflect delays are
// correction values and turn forwards (+360 f delay); the thru delays turn backwards.

// The model kind behind each item of the kit window's model selector (ideal, simple,
// expressions); the table is its own inverse.
inline constexpr std::array<int32_t, 3> ComboSOLTModel{1, 0, 2};

// The message of the real-time recalibration without a stored reading (kept as users know it).
inline constexpr const char* NoMeasurementDataText = "No Measurement data availabe!";
// Raised by RecalculateCalibration; an edit handler catches it, beeps and keeps the focus.
class ECalibrationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a model compilation that failed leaves for the window's two error labels: the compiled
// text up to the error position (the wrapper included), and the parser's message. Both empty
// after a success.
struct TModelError {
    std::string Text;
    std::string Message;
};

// The outcome of the last compilation of every kit model.
struct TKitModelErrors {
    std::array<TModelError, 4> Std;                 // [1..3] OPEN, SHORT, LOAD
    std::array<TModelError, 2> Thru;                // [0] transmission, [1] reflection
    std::array<TModelError, 8> LLC;                 // [k] LLC standard k
    // Set at the start of every compilation, cleared when one fails: the kit window closes
    // only while it is set.
    bool ModelsValid = true;
};
TKitModelErrors& KitModelErrors();

// The three parsers of the kit, created with their variables on first use and kept for the
// run (or until ResetCalKitModels). ReflectParser: slots 0 OPEN, 1 SHORT, 2 LOAD, 3 + k LLC standard k; variables f, w, c,
// Mem1..Mem4, Spline0..Spline9, Mem5..Mem10, plot1..plot10, spline, opt, cus1..cus6 (41).
// ThruParser: slot 0 transmission, 1 reflection; the same variables without c (40). SimParser:
// the measurement simulation's four S-parameters; the thru list up to opt (34), no aliases.
TComplexParser& ReflectParser();
TComplexParser& ThruParser();
TComplexParser& SimParser();

// Compiles every kit model as the kit window does when it is created: the three reflect
// models, every LLC standard, both thru expressions, without regenerating or recalculating.
void InitCalKitModels();

// Every compiled kit model and alias forgotten, the parsers as at the program's start: until a
// model is compiled again the standards keep their built-in values. References to the parsers
// taken before do not survive it.
void ResetCalKitModels();

// Compiles CalExtModelExpr[Index] (1..3) into ReflectParser slot Index - 1, wrapped in "y2s(...)"
// for an admittance and "z2s(...)" for an impedance (CalExtModelType). On success: unless the
// program is starting up the calibration is recalculated (RecalculateCalibration with
// Calibration.ReCal, which may raise ECalibrationError); then, with Regenerate, the model trace
// is written (GenerateStdModelTrace) over the traces the recalculation showed; a redraw is
// requested. False on a compile error (KitModelErrors).
bool CompileStdModel(int32_t index, bool regenerate);
// The same for CalExtModelExpr[4 + Index] (Index 0..1, unwrapped) into ThruParser slot Index,
// with GenerateThruModelTrace.
bool CompileThruModel(int32_t index, bool regenerate);
// The three reflect models without regeneration; the LOAD's result.
bool CompileReflectModels();
// The reflect models, then both thru expressions; the last result.
bool CompileAllModels();
// Compiles LLC standard K's model "z2s(1/(i*w*c)+" + Esr + ")" into ReflectParser slot 3 + K.
// On success the standard's ESR becomes Esr; with Regenerate the nominal model trace is
// written; with Recalculate (and the program not starting up) the calibration is recalculated.
// False on a compile error or for K outside LLCStandards.
bool CompileLLCStandard(int32_t k, const std::string& esr, bool regenerate, bool recalculate = true);
// Compiles Text into SimParser slot 0, as the simulation page checks an expression.
bool CheckSimExpression(const std::string& text, TModelError& error);
// Compiles Text into SimParser slot Slot for a simulation run.
bool CompileSimExpression(int32_t slot, const std::string& text, TModelError& error);
// SimParser slot Slot at point Point; false, with Z as it was, when the evaluation fails.
bool EvalSimExpression(int32_t slot, int32_t point, TComplex& z);

// Gives variable "Spline" N of ReflectParser and ThruParser the alias Alias (empty removes it);
// true when both parsers accept it.
bool SetKitSplineAlias(int32_t n, const std::string& alias);

// The arbitrary model of a reflect standard at point Point: Index 1 OPEN, 2 SHORT, 3 LOAD,
// each turned by its CalExtModelDelay; Index 4 + k LLC standard k with c its measured
// capacitance and no delay, or with bit 0x100 its nominal capacitance and its delay. Z is left
// as it was when the slot is not compiled, the standard does not exist or the evaluation fails.
void EvalStdExpression(int32_t index, int32_t point, TComplex& z);

// The reflect standards at point Point under the model type; a model type outside 0..2 leaves
// G as it was. The simple LOAD is R_Load parallel C_Load, in series with L_Load, behind
// DelayLoad; an R_Load of exactly 0 is set to 50 in the kit itself. An expression model that
// cannot be evaluated gives the ideal standard.
void GetOpenModel(int32_t point, TComplex& g);
void GetShortModel(int32_t point, TComplex& g);
void GetLoadModel(int32_t point, TComplex& g);

// Transmission T (S21 = S12) and reflection R (S11 = S22) of the thru at point Point: simple
// CalTThru turned by -360 f CalDelThru; ideal 1 and 0; expressions from ThruParser with T turned
// by -360 f CalExtModelDelay[4], both 0 when an evaluation fails, the ideal thru while the thru
// slots do not exist yet.
void GetThruModel(TComplex& t, TComplex& r, int32_t point);

// The transmission the thru shows between a source of match A and a load of match B, relative
// to an ideal thru: T (1 - A B) / (1 - R (A + B) + (R^2 - T^2) A B). An ideal thru gives 1.
// A refused division leaves Result as it was.
void ApplyThruStd(const TComplex& a, const TComplex& b, TComplex& result, int32_t point);

// The reflection at the far end of the thru when X is seen at its near end:
// (X - R) / (T^2 - R^2 + R X). An ideal thru gives X. A refused division leaves G as it was.
void DeembedThruReflection(const TComplex& x, int32_t point, TComplex& g);

// The two with a thru model already evaluated (T, R), for callers that need it several times
// at one point.
void ApplyThruModel(const TComplex& t, const TComplex& r, const TComplex& a, const TComplex& b, TComplex& result);
void DeembedThruModel(const TComplex& t, const TComplex& r, const TComplex& x, TComplex& g);

// Data space 1 (S11) at every point := EvalStdExpression(Index, point) (points it cannot
// evaluate keep their value); requests a redraw.
void GenerateStdModelTrace(int32_t index);
// Only with Calibration.GenCal: data space 0 (S21) := T and data space 1 (S11) := R of the thru
// at every point; requests a redraw.
void GenerateThruModelTrace();

// Clears the LLC bits (16 and up) of CalStatus and MeasuredStandards of all four slots and has the
// Full Calibration window show the status again.
void ClearLLCStatus();
// The kit's model type becomes Model (0..2): the simple and the ideal model drop the LLC
// standards from the calibration status, IdealStandards follows, the ideal model stops the
// trace generation (GenCal); then RecalculateCalibration(Recal) and a redraw request.
void ChangeCalStandardModel(int32_t model, bool recal);

// The real-time recalibration after a kit change: the de-embedding is applied again and the
// one-port terms of the current direction and, unless the instrument measures forward only, of
// the other one are recomputed (ideal or model standards). With Recal the stored reading is
// corrected again: the full two-port correction of every point when both directions are
// covered and the display option allows it (3 or more), else the one-port correction of the
// stored S11 when slot 0 has a reflect calibration. Raises ECalibrationError with
// NoMeasurementDataText when Recal is set and no S11 reading is stored.
void RecalculateCalibration(bool recal);
// After the fit tool changed kit values: nothing while the program starts up; otherwise, when
// the current direction's reflect calibration is complete and the kit or the fit window is
// visible, RecalculateCalibration(Calibration.ReCal) and a redraw request.
void UpdateRecalibration(bool kitWindowsVisible);

}  // namespace quib
