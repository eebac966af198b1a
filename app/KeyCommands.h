#pragma once
#include "state/AppCodes.h"

#include <cstdint>

namespace quib {

// The main window's keyboard commands beyond its menu shortcuts: which command a key or a typed
// character stands for in the window's present state. The window (app/FormMainKeys.cpp) sees
// every key its controls get first and runs the command.

enum class TKeyCommand {
    None,
    // Key-down commands (keys with their modifiers).
    LoadCalibratorLibrary,  // Ctrl+Shift+M; the next Enter is skipped
    LoadDefaultState,       // Alt+1 .. Alt+9, Arg the state's number
    WhiteGrids,             // Ctrl+Alt+W
    ToggleSoundMixer,       // Ctrl+Alt+X, old systems only
    ShowFlashChecksum,      // Ctrl+Shift+C, no sweep running
    ToggleSelectIsMute,     // Ctrl+Shift+X, old systems only
    ShowScriptWindow,       // Ctrl+Alt+R
    ToggleDataServer,       // Ctrl+Alt+S
    ToggleTCPServers,       // Ctrl+Alt+T
    Forward,                // Right arrow, while the direction menu is offered
    Reverse,                // Left arrow
    Help,                   // F1, and "h"
    ToMemory,               // F2
    ThreePort,              // F3
    SaveScreen,             // F5
    Print,                  // F6
    MultiplierQuickChange,  // F9, model 3, no sweep running
    // Character commands.
    SingleSweep,            // blank
    Enter,                  // Enter: Continuous, unless skipped once
    Calibrate,              // c
    PowerLevels,            // l, only when the levels are adjustable
    PortExtensions,         // p
    GridOptions,            // g
    TraceSettings,          // d
    Averaging,              // a
    CalibrationKit,         // k
    MatchingTool,           // m
    CrystalAnalyzer,        // x
    ThreePortAnalyzer,      // t
    Calculator,             // n
    FrequencyAxis,          // f
    RepaintTwice,           // z
    AddTrace,               // +
    RemoveTrace,            // -
    SelectTrace,            // 1 .. 6, Arg the trace
    CursorOff,              // 0
    WriteDebugFile,         // Ctrl+D
    ToggleStorageScreen,    // Ctrl+S
    ToggleCalWarning,       // Ctrl+W
    ClearStorage,           // Ctrl+X
};

struct TKeyModifiers {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
    bool Any() const { return Shift || Ctrl || Alt; }
};

// What the commands depend on.
struct TKeyConditions {
    bool SigGenPanelVisible = false;   // the signal generator's panel takes the keys itself
    bool DirectionMenuOffered = true;  // the menu "&Direction" is enabled and visible
    bool SweepRunning = false;
    int32_t InstrumentType = BuiltInModel0;
    bool OldSystem = false;            // Windows XP or older: never on this system
    bool PowerLevelsAvailable = false;
};

struct TKeyAction {
    TKeyCommand Command = TKeyCommand::None;
    int32_t Arg = 0;
    // The key goes no further than the window (every key without modifier, every character).
    bool Consumed = false;
};

// Key codes of the key-down table: the keyboard's key values as the window system reports them
// (letters as upper-case ASCII, digits as ASCII). The window converts its events to these.
enum TKeyCode : int32_t {
    KeyLeft = 0x25,
    KeyRight = 0x27,
    KeyF1 = 0x70,
    KeyF2,
    KeyF3,
    KeyF4,
    KeyF5,
    KeyF6,
    KeyF7,
    KeyF8,
    KeyF9,
};

// The key-down table for Key (a TKeyCode, or an ASCII letter or digit) with Modifiers.
TKeyAction KeyDownCommand(int32_t key, TKeyModifiers modifiers, const TKeyConditions& conditions);

// The character table for the typed character C: printable characters, blank, Enter (13) and
// the control characters of Ctrl with a letter (Ctrl+D is 4). Letters count in either case.
TKeyAction KeyPressCommand(char c, const TKeyConditions& conditions);

}  // namespace quib
