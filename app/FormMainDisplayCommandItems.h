// app/FormMainDisplayCommandItems.h
#pragma once

#include <QPointer>

class QAction;
class QFrame;
class QLabel;
class QMenu;

namespace quib {

// The option and display commands: screen saver, marker caption, annotation labels, time
// labels, units, output port, the cursor label's font and the storage screen
// (app/FormMainDisplayCommands.cpp, FormMainAnnotations.cpp, FormMainStorage.cpp).
// A part of TFormMain: plain pointers and values, set when the window creates its controls.
struct TFormMainDisplayCommandItems {
    QMenu* Screensaver1 = nullptr;    // "&Options" > "Screensaver"
    QAction* scrs_on = nullptr;       // "ON"
    QAction* scrs_off = nullptr;      // "OFF"
    QAction* scrs_auto = nullptr;     // "off while sweeping"
    QMenu* MarkerCaption1 = nullptr;  // "&Settings" > "&Diagrams" > "&Marker Caption"
    QAction* RestoreMarkerCaptionPosition1 = nullptr;
    QAction* LockMarker1 = nullptr;
    QAction* RestoreDefaultPosition2 = nullptr;  // the diagram menu's "Marker Caption" items
    QAction* Lock1 = nullptr;
    QAction* RestoreDefaultPosition1 = nullptr;  // the caption menu's "Position" items
    QMenu* PopupAnno = nullptr;                  // the annotation labels' menu
    QAction* transparent1 = nullptr;             // its "Style" > "Transparent"
    QMenu* PopupT0T1 = nullptr;                  // the time labels' menu
    QLabel* PopupT0T1Label = nullptr;            // the time label it opened on
    QAction* SetMyquistRange1 = nullptr;         // "Set Nyquist Range"
    QFrame* Freq_Marker = nullptr;               // the frequency marker line other windows ask for
    QAction* Hz2 = nullptr;                      // "all units" "Hz" .. "GHz"
    QAction* kHz2 = nullptr;
    QAction* MHz2 = nullptr;
    QAction* GHz2 = nullptr;
    QAction* P1 = nullptr;  // "Output Port" "Port 1", "Port 2"
    QAction* P2 = nullptr;
    // The cursor label's font: "change" through the font prompt, "default".
    QAction* font1 = nullptr;
    QAction* default1 = nullptr;
    // The annotation labels' menu.
    QAction* Edit3 = nullptr;         // the annotation menu's "Edit"
    QAction* OFF7 = nullptr;          // "OFF"
    QMenu* AnnoFont = nullptr;        // "Style" > "Font"
    QAction* change2 = nullptr;       // "change"
    QAction* default3 = nullptr;      // "default"
    QPointer<QLabel> PopupAnnoLabel;  // the label the annotation menu opened on
    // The storage screen's menus.
    QMenu* StorageScreen1 = nullptr;  // "&Diagrams" > "Storage Screen"
    QAction* SSactive = nullptr;      // "active" (Ctrl+S)
    QMenu* StorageScreen = nullptr;   // "Storage Screen" of the menu bar, while it is on
    QAction* Off3 = nullptr;          // "Off"
    QAction* clear1 = nullptr;        // "clear" (Ctrl+X)
    QAction* SS_Save = nullptr;       // "Save"
    QAction* SS_Load = nullptr;       // "Load"
    QAction* ClearStorage = nullptr;  // the diagram menu's "Storage Screen" > "Clear"
    bool StorageScreenToLoad = true;  // the first activation loads the files of the last run
};

}  // namespace quib
