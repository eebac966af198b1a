// core/CoreState.h
#pragma once
#include <cstdint>

namespace quib {

// Program-wide state of the shared utilities (number texts, screen metrics, the debug log).
struct TCoreState {
    void Reset() { *this = TCoreState{}; }
};

inline TCoreState Core;

}  // namespace quib
