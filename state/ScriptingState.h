// state/ScriptingState.h
#pragma once
#include <array>
#include <string>

namespace quib {

// Program-wide state of the expressions and remote control.
struct TScriptingState {
    // The expressions of the custom traces: slots 0..5 Cust1..Cust6, 6..15 Sub1..Sub10.
    std::array<std::string, 16> CustomExpressions;
    // Angular frequency 2 pi f of the point being evaluated, rad/s: written before each evaluation
    // by whoever evaluates formulas per frequency point, read by the component-value functions.
    double CurrentOmega = 0;

    void Reset() { *this = TScriptingState{}; }
};

inline TScriptingState Scripting;

}  // namespace quib
