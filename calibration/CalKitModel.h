// calibration/CalKitModel.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>

namespace quib {

// The thru standard of the calibration kit, evaluated at a sweep point: what the error
// correction needs of the kit model.
//
// Kit model Calibration.CalStandardModel: 0 the simple thru (real factor CalTThru, delay
// CalDelThru), 1 the ideal thru. The expression model (2) is not compiled by this unit; until it
// is, it counts as the ideal thru.

// Transmission T (S21 = S12) and reflection R (S11 = S22) of the thru at point Point.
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

}  // namespace quib
