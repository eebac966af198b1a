// app/FormMainMarkerItems.h
#pragma once

#include <array>

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace quib {

class TFormMarker;

// The marker commands and readouts: the symbol and caption menus, the RADAR markers, the
// cursor and LCR readouts (app/FormMainMarkerCommands.cpp, FormMainReadouts.cpp).
// A part of TFormMain: plain pointers and values, set when the window creates its controls.
struct TFormMainMarkerItems {
    // The symbol menu: Smith readout, level, readout window, frequency transfer.
    QAction* S_menu = nullptr;  // "Smith Markers show" "S", "Z", "Y"
    QAction* Z_menu = nullptr;
    QAction* Y_menu = nullptr;
    QAction* SBWLevel = nullptr;             // "Set Bandwidth Level"
    QAction* ExtendedMarkerInfo1 = nullptr;  // "Extended Marker Info"
    QMenu* MarkerFrequencyTo = nullptr;      // "Marker Frequency to ..."
    QAction* ToClipboard = nullptr;
    QAction* ToSigGen = nullptr;
    QAction* ToStart = nullptr;
    QAction* ToStop = nullptr;
    QAction* ToCenter = nullptr;
    // The caption menu.
    QAction* SBWLevel2 = nullptr;  // "Set Bandwidth Level"
    QAction* S_men = nullptr;      // "Smith Marker shows" "S", "Z", "Y"
    QAction* Z_men = nullptr;
    QAction* Y_men = nullptr;
    QAction* LockPosition1 = nullptr;  // "Lock Position" / "Unlock Position"
    QAction* change1 = nullptr;        // "Style" / "Font" / "change"
    QAction* default2 = nullptr;       // "default"
    QAction* transparent = nullptr;    // "Transparent"
    // "Add RADAR Marker" of the diagram menu.
    QMenu* AddRADARMarker = nullptr;
    QAction* Normal1 = nullptr;
    QAction* Maximum1 = nullptr;
    QAction* Minimum1 = nullptr;
    QAction* Delta1 = nullptr;
    QAction* OpeningAngle1 = nullptr;
    // The cursor readout: "Cursor" of the diagram menu, its label and timer.
    QMenu* Cursor1 = nullptr;
    std::array<QAction*, 7> CursorItems{};  // "Trace 1" .. "Trace 6"
    QAction* CurOff = nullptr;              // "off"
    QLabel* LCursor = nullptr;              // "Cursor Trace ...:"
    QMenu* PopupCur = nullptr;
    QTimer* CTimer = nullptr;  // 100 ms while the cursor is on
    double CursorX = 0;        // x value under the pointer at the last tick
    // The LCR readout's menu: "no fractional digits" .. "5 fractional digits".
    QMenu* PopupLCR = nullptr;
    std::array<QAction*, 6> LCRDigitItems{};
    // The marker readout window, created with the main window.
    TFormMarker* FormMarker = nullptr;
    // "Add Trace" of the trace and diagram menus.
    QAction* AddTrace1 = nullptr;
    QAction* AddTrace2 = nullptr;
    // The window's own menu, for a right click on the client area beside the diagrams.
    QMenu* PopupMain = nullptr;
    // "&Virtual Keyboard" of "&Tools": the desktop's on-screen keyboard.
    QAction* VirtualKeyboard1 = nullptr;
    // The data import window's entries; there is no data import window in this program, so
    // both stay disabled.
    QAction* AnyASCIIImport1 = nullptr;
    QAction* ASCIIDataImportTool1 = nullptr;
};

}  // namespace quib
