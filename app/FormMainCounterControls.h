// app/FormMainCounterControls.h
#pragma once

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;

namespace quib {

// The frequency counter panel and its menus (app/FormMainCounter.cpp).
// A part of TFormMain: plain pointers and values, set when the window creates its controls.
struct TFormMainCounterControls {
    QAction* FrequencyMeter = nullptr;  // "&Frequency Meter" of "&Measure"
    QGroupBox* GroupFMeter = nullptr;   // "Precision Frequency Meter"
    QLabel* LabelCount = nullptr;       // the reading
    QLabel* LTXOffset = nullptr;
    QLabel* LSource = nullptr;  // "Source = "
    QLabel* LTime = nullptr;
    QLabel* LAL = nullptr;    // red "AL" while logging
    QLabel* LDLL = nullptr;   // red "D" while a counter library is loaded
    QComboBox* CF = nullptr;  // "F     =", "dF   =", "dF/F="
    QComboBox* CFUnit = nullptr;
    QComboBox* CPPM = nullptr;
    QComboBox* CSource = nullptr;
    QMenu* PopupFC = nullptr;
    QAction* FCOff = nullptr;      // "Off"
    QMenu* autolog1 = nullptr;     // "autolog"
    QAction* autolog = nullptr;    // "to file"
    QMenu* FCPosition1 = nullptr;  // "Position"
    QAction* TL_ = nullptr;
    QAction* TR_ = nullptr;
    QAction* BL_ = nullptr;
    QAction* BR_ = nullptr;
    QAction* DisplayAllanDeviation1 = nullptr;  // "Calculate Allan Deviation"
    QMenu* PopupFCal = nullptr;
    QAction* CalibrateSystemClockonthisFrequency1 = nullptr;
    QMenu* PopupAL = nullptr;
    QAction* autologgingOFF1 = nullptr;  // "autologging OFF"
};

}  // namespace quib
