// app/FormMainTraceCommandItems.h
#pragma once

#include <array>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QStyle;

namespace quib {

// The data-space, copy, averaging and scale commands of the menus and the trace labels
// (app/FormMainTraceCommands.cpp, FormMainScaleMenus.cpp).
// A part of TFormMain: plain pointers and values, set when the window creates its controls.
struct TFormMainTraceCommandItems {
    QMenu* Clear1 = nullptr;                      // "&Options" > "Clear"
    QAction* S1 = nullptr;                        // "S2P buffer"
    QAction* SijandS2Pbuffer1 = nullptr;          // "Sij and S2P buffer"
    QAction* Memdataspaces1 = nullptr;            // "Mem data spaces"
    QAction* Plotdataspaces = nullptr;            // "Plot data spaces"
    QAction* AllexceptPlotdataspaces1 = nullptr;  // "All but Plot data spaces"
    QAction* Clearalldataspaces1 = nullptr;       // "All data spaces"
    QAction* CopyTraceData1 = nullptr;            // the source menu's "Copy Trace"
    QAction* PasteTraceData1 = nullptr;           // "Paste Trace"
    QAction* ClearTrace1 = nullptr;               // "Clear Trace"
    QMenu* PopupCopy = nullptr;                   // the data-space copy commands
    // The copy tool under the diagram: source box, "=>" and target box, all three with PopupCopy.
    QComboBox* ComboFrom = nullptr;
    QPushButton* ButtonMem = nullptr;
    QComboBox* ComboTo = nullptr;
    QAction* AverageandAutosave1 = nullptr;  // "&Average, Peak Hold, Autosave..."
    QMenu* PopupAA = nullptr;                // the averaging label's menu
    QAction* setup2 = nullptr;               // "settings"
    QAction* averagingoff1 = nullptr;        // "averaging/peak hold OFF"
    QAction* autosavingoff1 = nullptr;       // "autosaving OFF"
    // "Get Scales from" of the division, reference and format labels' menus: the items
    // "Trace 1" .. "Trace 6" of each; "Export Scales to" of the division and format labels.
    std::array<QAction*, 7> GetScalesY{};
    std::array<QAction*, 7> GetScalesRef{};
    std::array<QAction*, 7> GetScalesFormat{};
    QAction* ExpAllY = nullptr;
    QAction* ExpVisY = nullptr;
    QAction* ExpAll = nullptr;
    QAction* ExpVisible = nullptr;
    // The "Get Scales from" menus of the division, reference and format labels; their trace
    // items are GetScalesY, GetScalesRef and GetScalesFormat, the zoom menu's ZoomTraceItems.
    QMenu* GetScales1 = nullptr;
    QMenu* GetScalesfrom1 = nullptr;
    QMenu* Get1 = nullptr;
    // Draws the trace items of these menus in their traces' colours.
    QStyle* TraceMenuStyle = nullptr;
};

}  // namespace quib
