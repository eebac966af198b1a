// calibration/CalKitModel.cpp
#include "calibration/CalKitModel.h"

#include "core/ComplexMath.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"

#include <cstddef>

namespace quib {

namespace {

double PointFrequency(int32_t point) {
    if (point < 0 || static_cast<size_t>(point) >= Sweep.Frequencies.size()) return 0;
    return Sweep.Frequencies[static_cast<size_t>(point)];
}

}  // namespace

void GetThruModel(TComplex& t, TComplex& r, int32_t point) {
    if (Calibration.CalStandardModel == 0) {
        // The thru's delay lags the transmission: the phase turns negative with frequency.
        const TComplex turn = MakePhasorDeg(-360 * PointFrequency(point) * Calibration.CalDelThru);
        t = {Calibration.CalTThru * turn.Re, Calibration.CalTThru * turn.Im};
        r = {0, 0};
        return;
    }
    t = {1, 0};
    r = {0, 0};
}

void ApplyThruStd(const TComplex& a, const TComplex& b, TComplex& result, int32_t point) {
    TComplex t, r;
    GetThruModel(t, r, point);
    ApplyThruModel(t, r, a, b, result);
}

void DeembedThruReflection(const TComplex& x, int32_t point, TComplex& g) {
    TComplex t, r;
    GetThruModel(t, r, point);
    DeembedThruModel(t, r, x, g);
}

void ApplyThruModel(const TComplex& t, const TComplex& r, const TComplex& a, const TComplex& b, TComplex& result) {
    const TComplex x = a, y = b;
    TComplex xy, num, den, sum, rr, tt, q;
    MulComplex(x, y, xy);
    MulComplex(t, {1 - xy.Re, -xy.Im}, num);
    if (r.Re == 0 && r.Im == 0) {
        // A thru without reflection, as the ideal and the simple models are: the terms with R
        // vanish exactly, so this gives the same bits as the full form, with fewer products.
        MulComplex(t, t, tt);
        MulComplex({-tt.Re, -tt.Im}, xy, q);
        DivComplex(num, {1 + q.Re, q.Im}, result);
        return;
    }
    AddComplex(x, y, sum);
    MulComplex(r, sum, sum);
    MulComplex(r, r, rr);
    MulComplex(t, t, tt);
    SubComplex(rr, tt, q);
    MulComplex(q, xy, q);
    den = {1 - sum.Re + q.Re, -sum.Im + q.Im};
    DivComplex(num, den, result);
}

void DeembedThruModel(const TComplex& t, const TComplex& r, const TComplex& x, TComplex& g) {
    const TComplex v = x;
    TComplex num, den, tt, rr, rx;
    if (r.Re == 0 && r.Im == 0) {
        MulComplex(t, t, tt);
        DivComplex(v, tt, g);
        return;
    }
    SubComplex(v, r, num);
    MulComplex(t, t, tt);
    MulComplex(r, r, rr);
    MulComplex(r, v, rx);
    den = {tt.Re - rr.Re + rx.Re, tt.Im - rr.Im + rx.Im};
    DivComplex(num, den, g);
}

}  // namespace quib
