// calibration/gui/FormCalFull.h
#pragma once
#include "measure/CalibrationDisplay.h"
#include "measure/CalibrationSteps.h"
#include "measure/SweepView.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTimer;

namespace quib {

// A coloured circle (or bar) of the calibration window; a click on it is a command.
class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget* parent, bool circle = true);
    void SetBrushColor(TColor color);
    TColor BrushColor() const { return Color; }
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TColor Color = 0xFFFFFF;
    bool Circle;
};

// What the calibration window opens that another part of the program provides: the
// electronic calibrator's model download into the kit and the sliding-load window. Whoever
// provides them registers this; without it those commands are not offered.
class TCalibrationCompanions {
public:
    virtual ~TCalibrationCompanions() = default;
    // Reads the electronic calibrator's model into the kit; the text for the status bar.
    virtual std::string LoadZentrimModel() = 0;
    // The sliding-load window for direction Direction (0, 2), created once and shown; it
    // measures its positions with TFormCalFull::MeasureSlidingLoad.
    virtual void ShowSlidingLoad(int32_t direction) = 0;
    // A sliding-load position's sweep is stored.
    virtual void SlidingLoadSweepDone() = 0;
};
void SetCalibrationCompanions(TCalibrationCompanions* companions);
TCalibrationCompanions* CalibrationCompanions();

// "Full Calibration": the standards measured one by one for the selected direction, the status
// of the calibration, the on/off switches of its terms, the automatic sequences with an
// electronic or a built-in calibrator, and the calibration, master calibration and kit
// commands. Created once at start and shown non-modally by the main window's "Calibrate".
class TFormCalFull : public QMainWindow, public TCalibrationSweepView {
    Q_OBJECT
public:
    explicit TFormCalFull(QWidget* parent = nullptr);
    ~TFormCalFull() override;

    QTabWidget* PageControl1;
    QWidget* Calibrate;   // "Calibration Menu"
    QWidget* Settings;    // "Correction Schemes"
    QWidget* TabZentrim;  // "CalBox"

    QGroupBox* GroupDir;  // "Measurement Direction"
    QRadioButton* RadioFWD;
    QRadioButton* RadioBWD;

    QGroupBox* GroupBox1;  // "Reflect Calibration"
    QPushButton* ButtonShort;
    QPushButton* ButtonOpen;
    QPushButton* ButtonLoad;
    TShape* ShapeS;
    TShape* ShapeO;
    TShape* ShapeL;
    TShape* ShapeAll;
    QLabel* LabS;  // "M": the master calibration's term, coloured like the circles
    QLabel* LabO;
    QLabel* LabL;
    QLabel* LabAll;
    QCheckBox* CheckRCal;
    QLabel* Label1;  // "Cal"
    QLabel* LError;

    QGroupBox* GroupBox2;  // "Thru Calibration"
    QPushButton* ButtonIso;
    QPushButton* ButtonThru;
    QPushButton* ButtonMatch;
    TShape* ShapeIso;
    TShape* ShapeThru;
    TShape* ShapeMatch;
    QLabel* LabIso;
    QLabel* LabThru;
    QLabel* LabMatch;
    QCheckBox* CheckC;
    QCheckBox* CheckT;
    QCheckBox* CheckTM;
    QPushButton* ButtonInvalidate;

    QGroupBox* GroupBox3;  // "Reflect Low Loss Capacitor Calibration"
    QLabel* LStd;
    QPushButton* ButtonLLC;
    std::array<QLabel*, 8> LLCSelectors{};  // "1".."8"
    std::array<QLabel*, 8> LLCStatus{};     // "C", coloured like the circles

    QWidget* Panel1 = nullptr;
    QLabel* LFCal;  // "Master Calibration Activated"
    QLabel* LKit;   // the kit's name
    QGroupBox* PProgress;  // "Sweep Progress"
    TShape* ShapeProgress;
    QStatusBar* StatusBar1;

    QGroupBox* RadioDisplay;  // "Real Time Display Calibration Options"
    QGroupBox* RadioSPar;     // "S-Parameter Acquisition Calibration Options"
    QButtonGroup* RadioDisplayItems;
    QButtonGroup* RadioSParItems;

    QLabel* Image2;
    QLabel* Label2;  // temperature
    QLabel* Label3;  // reference temperature

    // Menus.
    QMenu* MasterMenu;
    QMenu* KitMenu;
    QMenu* AutoCal;   // "AutoCalibrate"
    QMenu* QUIB5Cal;  // "QUIB5 Calibrator"
    QAction* LoadCal;
    QAction* SaveCal;
    QAction* InvalidMenu;
    QAction* LoadMC;
    QAction* SaveasMC;
    QAction* MasterOff;
    QAction* MasterDelete;
    QAction* LoadKit;
    QAction* SaveKit;
    QAction* Info1;
    QAction* CalKitFileManager1;
    QAction* DownloadMC;
    QAction* AutoSOL;
    QAction* AutoSOLT;
    QAction* AutoSOLTBoth;
    QAction* QUIB5Short;
    QAction* QUIB5Open;
    QAction* QUIB5Load;
    QAction* QUIB5SOL;
    QMenu* PopupMaster;
    QMenu* PopupZentrim;
    QAction* Invalid;
    QAction* Scan;
    QAction* ZentrimDiagnosis;  // "Zentrim Diagnosis": the calibrator's switch lines by hand
    QMenu* ZentrimM;
    QAction* ZentrimSOLTBoth;
    QMenu* PopUpKit;
    QAction* DldMC;
    QMenu* PopupSlidingLoad;
    QAction* SlidingLoad1;
    QTimer* Timer1;

    // Set by the main window while it shows this window: the direction and scheme buttons then
    // take no clicks.
    bool ShowFlag = false;
    // The trace-update option ("NoGraphUpdate=") of the main window while this window is open.
    bool SavedNoGraphUpdate = false;

    // The calibration steps (TCalStep). Prompt: the user is asked to connect the standard
    // (buttons and keys); without it (sequences, the sliding-load window, scripts) the step goes
    // straight on. True when the standard's sweep started.
    bool MeasureShort(bool prompt);
    bool MeasureOpen(bool prompt);
    bool MeasureLoad(bool prompt);
    bool MeasureSlidingLoad(bool prompt);
    bool MeasureIsolation(bool prompt);
    bool MeasureThru(bool prompt);
    bool MeasureThruMatch(bool prompt);
    // Step 0 SHORT, 1 OPEN, 2 LOAD, 3 isolation, 4 thru, 5 thru match; any other starts nothing.
    bool RunCalStep(int32_t step, bool prompt);
    void ButtonLLCClick();

    void InvalidateCalibration();
    void InvalidateDirection();
    void ClearReflectCal();
    void ClearThruCal();
    void ClearIsolationCal();
    void ClearLLCStatus();
    // After a standard's sweep: the next step of an automatic sequence.
    void WMCalSweepDone();

    // The electronic calibrator looked for again, the window showing what was found.
    void ScanClick();
    void SetZentrimState(int32_t state);
    void ZentrimDiagnosisClick();
    void Timer1Timer();
    // Menus "SOL", "SOLT", "SOLT both directions".
    void AutoCalSOLClick();
    void AutoCalSOLTClick();
    void AutoCalSOLTBothClick();
    // The built-in calibrator of the fifth generation: Tag 1 SHORT, 2 OPEN, 3 LOAD.
    void QUIB5ShortClick(int32_t tag);
    void QUIB5SOLClick();

    // The circles and their "M" labels delete the group's standards; the boxes switch terms.
    void ShapeClick(TCalGroup group);
    // The "Cal" circle: all three reflect standards of the current direction.
    void DeleteReflectStandards();
    void CheckClick(TCalGroup group);
    void ButtonInvalidateClick();
    void InvalidClick();
    void LStdClick(int32_t k);
    void LLCalClick(int32_t k);

    // A key typed anywhere in the window: Esc, M, m, a, s, o, l, t, r, c, <, >, S.
    void FormKeyPress(char key);
    void RadioFWDClick();
    void RadioBWDClick();
    void RadioDisplayClick();
    void RadioSParClick();
    void EnableSlidingLoad();
    void SlidingLoad1Click();

    void LoadCalClick();
    void SaveCalClick();
    void LoadKitClick();
    void SaveKitClick();
    void Info1Click();
    void CalKitFileManager1Click();
    void DownloadMCClick();
    void ShowKitLabels();
    void SaveasMCClick();
    void LoadMCClick();
    void MasterCalibrationOff1Click();
    void DeleteMasterCalibration1Click();

    void FormActivate();
    void FormShow();
    void FormClose();

    // The progress of the standard's sweep: Point of Of points done.
    void ShowProgress(int32_t point, int32_t of);
    // Not locked by a running standard's sweep.
    bool FormEnabled() const { return Enabled; }

    // TCalibrationSweepView.
    void ShowCalibrationState(bool recompute) override;
    bool ForwardChecked() const override;
    void CalibrationSweepDone() override;
    void SlidingLoadSweepDone() override;
    void EnableCalibrationWindow(bool enable, bool progressVisible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateMenus();
    void CreateCalibratePage();
    void CreateSettingsPage();
    void CreateZentrimPage();
    void LayoutProgressPanel();
    // Each page of controls placed by hand asks for the room they take.
    void FitPagesToContent();
    bool MeasureStep(TCalStep step, bool prompt);
    // Carries out what an automatic sequence asks next; false when a step did not start.
    void RunSequenceAction(TCalSequenceAction action);
    void StartAutoCalibration(int32_t kind);
    bool CheckInternalCalibrator();

    bool Updating = false;  // set while the window fills its own controls
    bool Enabled = true;
    // What the window changes while it is open and gives back when it closes.
    bool OpenStateSaved = false;
    bool SavedStopOnNosync = false;
    bool SavedRestartOnNosync = false;
    bool SavedSilentNoSync = false;
    bool SavedPortExtOn = false;
    int32_t SavedPortExtMode = 0;
    QAction* PopUpKitLoad = nullptr;
    QAction* PopUpKitSave = nullptr;
    std::array<TShape*, CalGroupCount> Shapes{};
    std::array<QLabel*, CalGroupCount> MasterLabels{};
};

// The one calibration window of the run.
inline TFormCalFull* FormCalFull = nullptr;

}  // namespace quib
