// app/FormMainMenuItems.h
#pragma once

class QAction;
class QMenu;

namespace quib {

// The main menu (app/FormMainMenus.cpp): the menus and the commands the sweep locks or hides.
// A part of TFormMain: plain pointers and values, set when the window creates its controls.
struct TFormMainMenuItems {
    QMenu* File1 = nullptr;
    QMenu* ImportData1 = nullptr;             // "&Import Data"
    QMenu* Save1 = nullptr;                   // "Sa&ve"
    QMenu* Retrieve1 = nullptr;               // "&Retrieve"
    QAction* SaveCalibration1 = nullptr;      // "Sa&ve" > "&Calibration"
    QAction* RetrieveCalibration1 = nullptr;  // "&Retrieve" > "&Calibration"
    QAction* Mastercalibration1 = nullptr;    // "&Retrieve" > "&Mastercalibration"
    QMenu* Preset1 = nullptr;                 // "Preset"
    QAction* Exit1 = nullptr;                 // "E&xit"
    QMenu* Measure1 = nullptr;                // "&Measure"
    QAction* Calibrate1 = nullptr;            // "&Calibrate"
    QAction* CalibrationKit1 = nullptr;       // "Calibration &Kit"
    QMenu* Direction1 = nullptr;              // "&Direction"
    QAction* Forwd = nullptr;                 // "&Forward (S11,S21)"
    QAction* Backwd = nullptr;                // "&Reverse (S22,S12)"
    QMenu* SParameters1 = nullptr;            // "&S-Parameters"
    QMenu* TwoPort1 = nullptr;                // "&2-Port"
    QAction* toMemory1 = nullptr;             // "to &Memory   F2"
    QAction* toFile1 = nullptr;               // "to &File"
    QAction* N3Port2 = nullptr;               // "&3-Port    F3"
    QMenu* EnforceSweep1 = nullptr;           // "Enforce Sweep"
    QAction* PwrSweep = nullptr;              // "Power Sweep"
    QAction* SpecificationTester1 = nullptr;  // "Specification Tester"
    QMenu* Settings1 = nullptr;               // "&Settings"
    QAction* Sweep1 = nullptr;                // "&Sweep": the sweep settings
    QMenu* FrequencyRange1 = nullptr;         // "&Frequency Range"
    QAction* LinearSweep1 = nullptr;
    QAction* LogarithmicSweep1 = nullptr;
    QAction* ListedSweep1 = nullptr;
    QMenu* Options1 = nullptr;              // "&Options"
    QMenu* SelectInstrument1 = nullptr;     // "Select Instrument"
    QMenu* ConfigureInstruments = nullptr;  // "Add to / Remove from Select List"
    QMenu* OperationMode1 = nullptr;        // "&Operation Mode"
    QAction* Setup1 = nullptr;              // "&Setup": the instrument's setup
    QAction* PowercycleQUIB1 = nullptr;     // "&Powercycle QUIB", hidden unless the setup shows it
    QAction* HardresetDDS1 = nullptr;       // "Hardreset DDS"
    // Main menu "Power &Levels", shown only while the instrument offers programmable levels.
    QAction* PowerLevels = nullptr;
    QMenu* PopupTXLevel = nullptr;                   // the TX level label's menu ...
    QAction* SetLevels1 = nullptr;                   // ... "Set Levels"
    QMenu* PopupSetLevels = nullptr;                 // the one-item menu ...
    QAction* SetLevels2 = nullptr;                   // ... "Set Levels"
    QMenu* Tools1 = nullptr;                         // "&Tools"
    QAction* MatchingTool1 = nullptr;                // "&Matching Tool"
    QAction* Restoreu1 = nullptr;                    // "Restore &Unmatched"
    QAction* CopyDisplayDatatoS2PBuffer1 = nullptr;  // "&Copy Display Data to S2P-Buffer"
    QAction* CrystalAnalyzer1 = nullptr;             // "Crystal &Analyzer"
    QAction* N3PortAnalyzer1 = nullptr;              // "&3-Port Analyzer"
    QMenu* DataClientMain = nullptr;                 // "Data Client"
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;  // "A&bout..."
};

}  // namespace quib
