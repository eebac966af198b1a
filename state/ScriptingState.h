// state/ScriptingState.h
#pragma once
#include "state/FloatTypes.h"
#include "state/FontSetting.h"
#include "state/WindowBounds.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// The settings of the realtime expression label of the main window ("LPar.Top=" .. "LPar.Size=").
struct TLPar {
    int32_t Top = 1;                   // position of the label in the main window's client area
    int32_t Left = 1;
    std::string Expr = "m(1)";         // a calculator statement
    std::string Pre = "Marker1 @";     // text before the value
    int32_t Mode = 0;                  // 0 real part, 1 imaginary part, 2 complex
    std::string Post = " Hz";          // text after the value
    int32_t Digits = 9;                // significant digits, 1..9
    int32_t Size = 0;                  // kept for the settings
};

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

    // The complex calculator's window is active (from its activation until it closes): only then
    // does it write its history and refresh the list rows of existing variables.
    bool CalcWindowActive = false;
    // The realtime expression label: its settings, its colour (0 the main window's text colour,
    // 1..6 the colour of trace 1..6, "LParserColor=") and whether it is shown ("LParIsOn=").
    TLPar RealtimePar;
    int32_t LParserColor = 0;
    bool LParIsOn = false;
    // Remembered bounds of the expression editor, the calculator and the realtime evaluator: -1
    // in Left until the window has been placed once, a width of 0 keeps its own size.
    TWindowBounds FParserBounds{-1, -1, 0, 0};
    TWindowBounds FCalcBounds{-1, -1, 520, 420};
    TWindowBounds FLParserBounds{-1, -1, 0, 0};

    // Remote control: the program was started by a script, "-remote" or "-tcpip"; TCP control is
    // active; the status a script reads after a sweep (0 success, -1 started, 1 and above errors).
    bool RemoteMode = false;
    bool TCPRemoteActive = false;
    int32_t RemoteStatus = 0;
    // A TCP or window-message command is being carried out: a sweep that cannot start now fails
    // that command (its answer carries status 1), instead of announcing an end nobody awaits.
    bool RemoteCommandRunning = false;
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

    // The loaded script (empty lines left out) and the index of its next line.
    std::vector<std::string> ScriptLines;
    int32_t ScriptLineIndex = 0;
    // The file names the reading and the writing remote commands use.
    std::string RemoteReadFile = "d:\\testcal.cal";
    std::string RemoteWriteFile = "d:\\test.s1p";
    // Points of the current sweep already sent on the data server (INT32_MAX after its end).
    int32_t DataPointsSent = 0;
    // The line end (NUL or LF) last received from the command client; answers end with it.
    char CommandTerminator = '\0';
    // The address the TCP servers listen on ("TCPListenAddress=" of "remote.ini" in the program
    // folder): the local computer only unless the user names another.
    std::string TCPListenAddress = "127.0.0.1";

    // The font of the realtime expression label ("ParName=" and its siblings).
    TFontSetting LParserFont;

    void Reset() { *this = TScriptingState{}; }
};

inline TScriptingState Scripting;

}  // namespace quib
