// app/FormMainStateItems.h
#pragma once

class QAction;
class QMenu;

namespace quib {

// The Save and Retrieve menus' items of memory spaces and instrument states
// (app/FormMainStates.cpp).
// A part of TFormMain: plain pointers and values, set when the window creates its controls.
struct TFormMainStateItems {
    QAction* InstrumentState1 = nullptr;           // Save > "&Instrument State"
    QAction* DisplayState1 = nullptr;              // Save > "&Display State"
    QAction* AutosaveMemorySpaces1 = nullptr;      // Save > "&Autosave Memory Spaces"
    QAction* MemorySpaces1 = nullptr;              // Save > "&Memory Spaces" (hidden)
    QMenu* MemorySpacesTo1 = nullptr;              // Save > "Memory Spaces to ..." (hidden)
    QAction* ASCIIFile1 = nullptr;                 // "ASCII File"
    QAction* binaryFile1 = nullptr;                // "binary File"
    QAction* InstrumentState4 = nullptr;           // Retrieve > "&Instrument State"
    QAction* DisplayState2 = nullptr;              // Retrieve > "&Display State"
    QMenu* InstrumentState3 = nullptr;             // Retrieve > "Instrument State invalid" (hidden)
    QAction* nohardwaresettings1 = nullptr;        // "Ignore Hardware Settings"
    QAction* InstrumentState2 = nullptr;           // "&Full"
    QAction* AutoretrieveMemorySpaces1 = nullptr;  // Retrieve > "Autoretrieve Memory Spaces"
    QAction* MemorySpaces2 = nullptr;              // Retrieve > "M&emory Spaces"
    QAction* MemorySpacesfromFile1 = nullptr;      // Retrieve > "Memory Spaces from File" (hidden)
};

}  // namespace quib
