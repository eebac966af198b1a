// app/FormMainFileItems.h
#pragma once

#include <array>

class QAction;
class QMenu;

namespace quib {

// The data-file commands: import, export, the drop target's menus and the files of what a
// trace shows (app/FormMainFiles.cpp, FormMainCommands.cpp).
// A part of TFormMain: plain pointers and values, set when the window creates its controls.
struct TFormMainFileItems {
    // The import menu ("&Import Data"); the export menu ("&Export Data") and the drop target
    // menu are built from tables, each item named after its handler (QObject::objectName).
    QMenu* s1p1 = nullptr;      // "s&1p"
    QAction* toS211 = nullptr;  // "to S21" .. "to S22"
    QAction* toS111 = nullptr;
    QAction* toS121 = nullptr;
    QAction* toS221 = nullptr;
    QAction* Imports2p1 = nullptr;  // "s&2p"
    QAction* s3p1 = nullptr;        // "s&3p", "from s&3p File"
    QAction* dispcmts = nullptr;    // "display last comments"
    QAction* autocomm = nullptr;    // "auto-display comments on import"
    QAction* ufromsxp = nullptr;    // "frequency unit from file"
    QAction* DropTarget = nullptr;  // "Open Drag-Drop Target" (F10): the drop window in front
    QMenu* ExportData1 = nullptr;   // "&Export Data"
    QAction* RealImag2 = nullptr;   // S11 real-imaginary (F11)
    QAction* RealImag7 = nullptr;   // two-port real-imaginary (F12)
    QAction* MagPhase1 = nullptr;   // two-port magnitude-phase
    QAction* DBPhase1 = nullptr;    // two-port dB-phase (Ctrl+Shift+2)
    // The trace source menu's "Import s1p" ("from File", "from Clipboard") and export.
    QAction* Imports1p1 = nullptr;
    QAction* fromClipboard1 = nullptr;
    QAction* ExportTracetos1p1 = nullptr;  // "Export Trace to s1p"
    QMenu* PopupDragDrop = nullptr;        // where a dropped one-port file goes
    // How a dropped instrument state (".zis") is loaded.
    QMenu* PopupIS = nullptr;
    QAction* ignorehardwaresettings1 = nullptr;   // "load ignoring hardware settings"
    QAction* loadfullinstrumentstate1 = nullptr;  // "load full instrument state"
    // The format menu's files of what a trace shows: "Move THIS Trace Display Data to" Mem1..Mem4,
    // "Save THIS Trace Display Data to Data File", "Save ALL Trace Display data" .dat and .csv.
    std::array<QAction*, 5> MemD{};  // Mem1D .. Mem4D ([1..4])
    QAction* DatatoFile1 = nullptr;
    QAction* alltodat = nullptr;
    QAction* alltocsv = nullptr;
};

}  // namespace quib
