// state/ScriptingState.h
#pragma once
#include "state/FloatTypes.h"

#include <array>
#include <cstdint>
#include <string>

namespace quib {

// Program-wide state of the expressions and remote control.
struct TScriptingState {
    // The expressions of the custom traces: slots 0..5 Cust1..Cust6, 6..15 Sub1..Sub10.
    std::array<std::string, 16> CustomExpressions{"1", "1", "1", "1", "1", "1", "1", "1",
                                                  "1", "1", "1", "1", "1", "1", "1", "1"};
    // The user's second names of the variables of AliasableNames (scripting/parser/CustomParser.h),
    // in that order; empty: no alias.
    std::array<std::string, 34> CustomAliases;
    // The argument vector of CustomParser: entry k is variable k of CustomVariableTable at the
    // point being evaluated. Sized once when the parser is created; it carries values from
    // point to point and from one evaluation to the next (delays, phases, values whose source
    // is missing).
    TComplexArray CustomArgs;
    // Angular frequency 2 pi f of the point being evaluated, rad/s: written before each evaluation
    // by whoever evaluates formulas per frequency point, read by the component-value functions.
    double CurrentOmega = 0;

    // Remote control: the program was started by a script, "-remote" or "-tcpip"; TCP control is
    // active; the status a script reads after a sweep (0 success, -1 started, 1 and above errors).
    bool RemoteMode = false;
    bool TCPRemoteActive = false;
    int32_t RemoteStatus = 0;
    // Set from the command line at start: the TCP command server's port (the data server uses
    // the next, the file server the one after); the main window is never shown; the script
    // window is shown; the acknowledgements of the window-message interface go to the local
    // socket CallbackWindow as message CallbackMessage; the script given as first parameter and
    // whether it is running.
    int32_t TCPBasePort = 55555;
    bool SilentMode = false;
    bool RemoteDebug = false;
    bool CallbackEnabled = false;
    std::string CallbackWindow;
    uint16_t CallbackMessage = 0;
    std::string ScriptFileName;
    bool ScriptRunning = false;

    void Reset() { *this = TScriptingState{}; }
};

inline TScriptingState Scripting;

}  // namespace quib
