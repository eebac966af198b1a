// app/FormMainSigGenControls.h
#pragma once

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class QToolButton;

namespace quib {

// The transmit level and the signal generator: the level labels, the power-level commands and
// the generator's panel with its menu (app/FormMainPower.cpp, FormMainSigGen.cpp).
// A part of TFormMain: plain pointers and values, set when the window creates its controls.
struct TFormMainSigGenControls {
    QLabel* LPower = nullptr;          // the transmit level (hint: the LO attenuation)
    QLabel* LAtt_qf6t = nullptr;       // the QF6T attenuator step
    QGroupBox* GroupSigGen = nullptr;  // " Signal Generator ", hidden until its menu opens it
    QGroupBox* GroupTX = nullptr;      // its "Signal Generator RF Level" group
    QLabel* LTXL = nullptr;            // the generator's output level
    QLabel* LDTXL = nullptr;           // the generator's level code
    // The power-level commands.
    QAction* DefineTXLevel1 = nullptr;  // "Define TX Level" (Ctrl+T) of "&Settings"
    QAction* DefineTXLevel2 = nullptr;  // the same in the level label's menu
    QMenu* WheelIncrement1 = nullptr;   // "Wheel Increment" of the level label's menu
    QAction* N01dB1 = nullptr;          // "+/- 0.1 dB"
    QAction* N1dB1 = nullptr;           // "+/- 1 dB"
    QAction* N5dB1 = nullptr;           // "+/- 5 dB"
    QAction* N10dB1 = nullptr;          // "+/- 10 dB"
    // The signal generator panel.
    QAction* SignalGenerator = nullptr;  // "Signal &Generator" of "&Measure"
    QLineEdit* WSG = nullptr;            // the carrier in the unit of CSGU
    QComboBox* CSGU = nullptr;           // "Hz", "kHz", "MHz"
    QToolButton* SGON = nullptr;         // the output: "OFF" (up) or "ON" (down)
    QPushButton* BMP = nullptr;          // "+M"
    QPushButton* BMM = nullptr;          // "-M"
    QPushButton* BKP = nullptr;          // "+k"
    QPushButton* BKM = nullptr;          // "-k"
    QPushButton* BHP = nullptr;          // "+"
    QPushButton* BHM = nullptr;          // "-"
    QSlider* TrackTXL = nullptr;         // the RF level, 351..850, in GroupTX
    QGroupBox* GroupMod = nullptr;       // the modulation controls
    QRadioButton* RadioNoMod = nullptr;
    QRadioButton* RadioAM = nullptr;
    QRadioButton* RadioFM = nullptr;
    QRadioButton* RadioPulse = nullptr;
    QLineEdit* EModFreq = nullptr;  // Hz
    QLineEdit* EAM = nullptr;       // AM index, %
    QLineEdit* EFM = nullptr;       // FM deviation, kHz
    QSlider* TrackRate = nullptr;   // pulse rate, 0..30000
    QLabel* LRate = nullptr;
    QSlider* TrackDC = nullptr;  // duty cycle, 0..the pulse-rate code
    QLabel* LDC = nullptr;
    QSlider* TrackLow = nullptr;  // level of the pulse's low phase, 348..850
    QLabel* LLow = nullptr;
    QCheckBox* CMon = nullptr;            // "HW Monitor"
    QTimer* TSGA = nullptr;               // 50 ms: sends changed modulation settings
    QPushButton* Button2 = nullptr;       // hidden "Start"
    QPushButton* Button3 = nullptr;       // hidden "Stop"
    QLineEdit* EModStart = nullptr;       // hidden: the argument of "Start" ("12")
    QMenu* PopupRFGen = nullptr;          // the panel's menu
    QMenu* Increments1 = nullptr;         // "Increments"
    std::array<QAction*, 9> RG{};         // "± 1Hz" .. "± 100 MHz"
    QAction* RG_OFF = nullptr;            // "OFF"
    QAction* LO_on = nullptr;             // "LO on (not applicable for FM)"
    QMenu* ThruReflectSwitch1 = nullptr;  // "Thru / Reflect Switch"
    QAction* GenThru = nullptr;           // "Thru"
    QAction* GenRefl = nullptr;           // "Reflect"
    QMenu* SaveFrequency1 = nullptr;
    QMenu* RecallFrequency1 = nullptr;
    std::array<QAction*, 10> SF{};  // 1..9
    std::array<QAction*, 10> RF{};
    QMenu* SaveLevel1 = nullptr;
    QMenu* RecallLevel1 = nullptr;
    std::array<QAction*, 10> sl{};
    std::array<QAction*, 10> rl{};
    QAction* hlres = nullptr;         // "high resolution"
    QMenu* PanelPosition1 = nullptr;  // "Position"
    QAction* opLeft1 = nullptr;
    QAction* opRight1 = nullptr;
    QAction* BottomLeft1 = nullptr;
    QAction* BottomRight1 = nullptr;
};

}  // namespace quib
