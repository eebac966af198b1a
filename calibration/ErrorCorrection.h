#pragma once
#include "state/FloatTypes.h"

#include <array>
#include <cstdint>

namespace quib {

// Error correction with the calibration state (state/CalibrationState.h). Point is a sweep
// point index, Slot a calibration slot 0..3 (0 forward current, 1 forward master, 2 reverse
// current, 3 reverse master). The one-port error model of a slot is, with its coefficients
// A, B, C at the point:
//   corrected  G = (B - A M) / (C M - 1),   raw  M = (B + G) / (A + C G),
// that is directivity Ed = B/A, reflection tracking Er = (A - B C)/A^2 and source match
// Es = -C/A. Every quotient keeps the rules of DivComplex (the per-sweep paths use the cheaper
// forms of calibration/PointArithmetic.h). A slot or point the arrays do not cover writes
// nothing (CorrectOnePort passes the reading through).

// One-port correction of the raw reflection M with the terms of slot Sweep.MeasDirection, or of
// slot Slot. When the division is refused (a divisor part beyond 1e100) G is the numerator B - A M.
void CorrectOnePort(const TComplex& measured, int32_t point, TComplex& corrected);
void CorrectOnePort(const TComplex& measured, int32_t point, int32_t slot, TComplex& corrected);
// The raw reading that slot Slot maps to Gamma.
void UncorrectOnePort(const TComplex& gamma, int32_t point, int32_t slot, TComplex& raw);
// The source match Es = -C/A of the slot.
void CalcSourceMatchNeg(int32_t point, int32_t slot, TComplex& es);
// (M - Ed) / Er = A (A M - B) / (A - B C).
void NormalizeReflection(const TComplex& measured, int32_t point, int32_t slot, TComplex& n);
// The load match of the port opposite the slot's driving port: the slot's thru-match reading
// corrected with its one-port terms and moved through the thru standard.
void CorrectThruMatch(int32_t point, int32_t slot, TComplex& el);
// The same with the thru-match reading of MatchSlot and the one-port terms of ReflectSlot.
void CalcLoadMatch(int32_t point, int32_t reflectSlot, int32_t matchSlot, TComplex& el);

// Full two-port (12-term) correction of point Point: reads the raw Sweep.MeasS of both
// directions and writes Calibration.UndeembeddedS. The slots come from Calibration.CalSourceSlots
// (SelectCalibrationSources must have succeeded); the isolation of each direction from its
// current slot when that has the isolation bit, else from the master slot when the stored master
// status has it, else none. The isolation is taken off the thru reading as well as off the
// measured transmission, so that the transmission tracking holds no crosstalk. The calibration
// view's "12 term correction" indicator is shown at the first point and hidden at the last. A
// refused final division keeps the point's corrected values.
void Correct12Term(int32_t point);
// Correct12Term for every point in ascending order; the arrays are looked up once for the sweep.
void Correct12TermAll();

// Scalar (magnitude-only) reflection with slot Sweep.MeasDirection, or with slot Slot: the load
// reading is the zero and the mean of the short and open readings the full scale, real parts
// only; X itself when that mean is 0.
double ScaleByCalTerm(int32_t point, double x);
double ScaleByCalTerm(int32_t point, int32_t slot, double x);

// For each of forward reflect, thru, thru match, reverse reflect, thru, thru match, the slot
// that supplies it into CalSourceSlots: the current one when its status has the bits, else the
// master one when the stored master status has them. False at the first of the six that neither
// covers (it keeps the master slot, the later ones their old values). Isolation is not needed.
bool SelectCalibrationSources();
// Slot Slot (0..3) has all three reflect standards, current or in the master calibration.
bool HasReflectCalibration(int32_t slot);

// Correction source codes 0..8 by the isolation and thru bits of the current (row) and the
// stored master (column) status words: 0 none, 1 master isolation, 2 master thru, 3 both from
// the master, 4 current isolation, 5 current isolation with master thru, 6 current thru,
// 7 current thru with master isolation, 8 both current.
inline constexpr std::array<int32_t, 16> CalSourceTable{0, 1, 2, 3, 4, 4, 5, 5, 6, 7, 6, 7, 8, 8, 8, 8};
// The source code of CalStatus[Index] against MasterCalStoredStatus[Index div 2]; 0 for an
// index outside 0..3.
int32_t GetCalSourceCode(int32_t index);
// CalSourceCode of both directions from the status words; after every change of them.
void UpdateCalSourceCodes();

}  // namespace quib
