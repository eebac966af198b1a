// app/FormMainShellItems.h
#pragma once

#include <array>

class QAction;
class QLabel;
class QMenu;

namespace quib {

// The application shell's items: operation modes and instrument selection, the commands of
// the menus and the indicator labels' menus, the expression tools' label and items
// (app/FormMainModes.cpp, FormMainCommands.cpp, FormMainExpressions.cpp).
// A part of TFormMain: plain pointers and values, set when the window creates its controls.
struct TFormMainShellItems {
    // Operation modes and instrument selection.
    QAction* MenuQUIB = nullptr;      // "&QUIB"
    QAction* MenuQUIB_EB = nullptr;   // "QUIB, &external Bridge"
    QAction* MenuQUIBRFIV = nullptr;  // "QUIB, &RF-IV"
    QAction* MenuSA = nullptr;        // "&Spectrum Analyzer"
    QAction* MenuQUIB_2BR = nullptr;  // "QUIB, internal + external Bridge"
    QAction* QUIB1 = nullptr;         // "QX7MRL QUIB"
    QAction* QF6TVNA1 = nullptr;      // "QF6T VNA"
    QAction* QUIB2 = nullptr;         // "QUIB" of the select list
    QAction* QF6TVNA2 = nullptr;      // "QF6T-VNA" of the select list
    QAction* SelectAll1 = nullptr;    // "Add All"
    QAction* RemoveAll1 = nullptr;    // "Remove All"
    // Commands of the menus and labels.
    QMenu* SaveScreen = nullptr;     // "SaveScreen"
    QAction* SaveScreen1 = nullptr;  // "to &File"
    QAction* oClipBoard1 = nullptr;  // "to &Clipboard"
    QAction* Print1 = nullptr;       // "&Print"
    // The import and export items of the data files are TFormMainFileItems'.
    std::array<QAction*, 5> PresetItems{};  // "Display etc.", "Hardware settings only", "Multipliers", "FULL"
    std::array<QAction*, 6> EnforceItems{};          // Enone, E21, E11, E12, E22, Eall
    std::array<QAction*, 5> CustomTools{};           // custom11 .. custom41 ([1..4])
    QAction* Help2 = nullptr;                        // "&Help"
    QMenu* SoftwareUpdates1 = nullptr;               // "Software Updates"
    QAction* AutoSoft = nullptr;                     // "Auto-check for updates upon program start"
    QMenu* Home2 = nullptr;                          // "Hom&e"
    std::array<QAction*, 14> LinkItems{};            // link01, Home1, Tramwel1, Forum1, link11 ...
    QAction* LeaveZoomModekeepallScales1 = nullptr;  // "Leave Zoom Mode, keep &all Scales"
    QMenu* PopupDebug = nullptr;                     // the debug indicator's menu
    QAction* dbgoff = nullptr;                       // "deactivate and rename debug file to debug.bak"
    QMenu* PopupPost = nullptr;                      // the post-processing label's menu
    QAction* off4 = nullptr;                         // "Off"
    QMenu* PopupOffset = nullptr;                    // the offset label's menu
    QAction* frequencyoffsetmodeOFF = nullptr;       // "frequency offset mode OFF"
    QMenu* PopupLogging = nullptr;
    QAction* Off2 = nullptr;  // "Off" of data logging
    QMenu* PopupTemp = nullptr;
    QAction* Off6 = nullptr;                       // "Off" of the temperature
    QMenu* PopupDelay = nullptr;                   // the port extensions label's menu
    QAction* DelayOff1 = nullptr;                  // "Delay Off"
    QAction* FormPortDelayValuesONOFF1 = nullptr;  // "Delay Values ON/OFF"
    // The expression tools: the realtime label, its menu and the items of "&Tools".
    QLabel* LParser = nullptr;                        // the realtime expression's value
    QMenu* PopupLParser = nullptr;                    // the label's menu
    QAction* ComplexCalculator1 = nullptr;            // "Com&plex Calculator" of "&Tools"
    QAction* RealtimeExpressionEvaluator2 = nullptr;  // "Realtime Expression Evaluator"
    QAction* offLParser = nullptr;                    // "off"
    QAction* CustomPlotter1 = nullptr;                // "Custom Plotter" (Ctrl+Alt+P) of "&Tools"
    QAction* ConfigureTools1 = nullptr;               // "Configure &Tools"
    QAction* ConfigureHelp1 = nullptr;                // "Configure Help" of "&Help"
};

}  // namespace quib
