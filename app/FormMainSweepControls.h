// app/FormMainSweepControls.h
#pragma once

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class QWidget;

namespace quib {

// The controls through which the sweep shows its state: the sweep buttons, the progress, the
// calibration label, the frequency labels of the sweep range with their menus, the indicators
// and the window's timers (app/FormMainSweep.cpp, FormMainSweepSetup.cpp).
// A part of TFormMain: plain pointers and values, set when the window creates its controls.
struct TFormMainSweepControls {
    // The sweep (app/FormMainSweep.cpp). Both buttons latch: down while they run.
    QToolButton* SpeedButtonSweep = nullptr;  // "Single Sweep"; "sweeping" in red while down
    QToolButton* SpeedButtonCont = nullptr;   // "Continuous"
    QLabel* LabelOff = nullptr;               // "QUIB is OFF" in place of the buttons
    QWidget* PaintBox1 = nullptr;             // the diagram; its width is the progress shape's full width
    QFrame* ShapeProgress = nullptr;          // green bar under the diagram, as long as the sweep has come
    QLabel* LOverload = nullptr;              // the last sweep overloaded the audio input
    QLabel* LNoSync = nullptr;                // the last sweep's sync pulse was missing
    QLabel* LabelAv = nullptr;                // averaging: its hint counts the sweeps averaged
    QLabel* LabelCal = nullptr;               // the calibration in force
    QMenu* PopupCal = nullptr;
    // The calibration label's menu (app/FormMainCalibration.cpp).
    QAction* Reflectoff1 = nullptr;    // "Reflect off"
    QAction* Isolationoff1 = nullptr;  // "Isolation off"
    QAction* hruoff1 = nullptr;        // "Thru off"
    QAction* alloff1 = nullptr;        // "all off"
    QAction* MasterCaloff = nullptr;   // "MasterCal off"
    QLabel* L12term = nullptr;         // "12 term correction" while the two-port correction runs
    // The sweep range: start, stop, centre, span, with the sweep-type menu.
    QLabel* Labelfl = nullptr;
    QLabel* Labelfr = nullptr;
    QLabel* Labelfc = nullptr;
    QLabel* Labelfs = nullptr;
    QMenu* PopupListType = nullptr;
    QAction* linearsweep = nullptr;              // "linear sweep"
    QAction* logarithmicsweep = nullptr;         // "logarithmic sweep"
    QAction* listedsweep = nullptr;              // "listed sweep"
    QAction* openfrequencylisteditor = nullptr;  // "open frequency list editor"
    // Indicators.
    QLabel* LTemp = nullptr;     // the instrument's temperature
    QLabel* LPost = nullptr;     // post-processing threads
    QLabel* LLogging = nullptr;  // "  Data logging activated!  "
    QLabel* LDebug = nullptr;    // "  Debug file activated!  "
    QLabel* LOffset = nullptr;   // "Offest freq. mode ON!  "
    QTimer* Timer1 = nullptr;    // 40 ms while a sweep reports no progress of its own
    QTimer* Timer2 = nullptr;    // the display timer: redraws what was asked for
    QTimer* Timer3 = nullptr;    // once after the first show
    // The unit items of the frequency labels' menu, for the label it was opened on.
    QAction* Hz1 = nullptr;
    QAction* kHz1 = nullptr;
    QAction* MHz1 = nullptr;
    QAction* GHz1 = nullptr;
    QLabel* PopupListTypeLabel = nullptr;  // the frequency label whose menu opened last
    QMenu* unit1 = nullptr;                // "unit": Hz1..GHz1 for that label
};

}  // namespace quib
