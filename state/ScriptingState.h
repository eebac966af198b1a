// state/ScriptingState.h
#pragma once
#include <array>
#include <string>

namespace quib {

// Program-wide state of the expressions and remote control.
struct TScriptingState {
    // The expressions of the custom traces: slots 0..5 Cust1..Cust6, 6..15 Sub1..Sub10.
    std::array<std::string, 16> CustomExpressions;

    void Reset() { *this = TScriptingState{}; }
};

inline TScriptingState Scripting;

}  // namespace quib
