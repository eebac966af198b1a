// core/CoreState.h
#pragma once
#include "core/Splines.h"

#include <cstdint>
#include <string>

namespace quib {

// Program-wide state of the shared utilities (number texts, screen metrics, the debug log).
struct TCoreState {
    TSplines SplineTable;         // the program's spline models; expression name spline<k> is entry k
    std::string SplineErrorText;  // why the last spline build failed

    void Reset() { *this = TCoreState{}; }
};

inline TCoreState Core;

}  // namespace quib
