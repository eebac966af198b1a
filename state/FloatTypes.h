// state/FloatTypes.h
#pragma once
#include <cstdint>
#include <vector>

namespace quib {

// A complex number: real part first, imaginary part second; nothing else, copied by value.
struct TComplex {
    double Re = 0;
    double Im = 0;
};

// Dynamic arrays, zero-based; elements added by growing are zero.
using TComplexArray = std::vector<TComplex>;
using TFloatArray = std::vector<double>;
using TIntegerArray = std::vector<int32_t>;

struct TMagPhase {
    double Mag = 0;
    double Phase = 0;
};
using TMagPhaseArray = std::vector<TMagPhase>;

}  // namespace quib
