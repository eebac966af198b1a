// calibration/gui/FormCalSettings.h
#pragma once
#include "calibration/CalKitFile.h"
#include "core/DownloadURL.h"
#include "platform/Dialogs.h"

#include <QPoint>
#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QGridLayout;
class QComboBox;
class QFrame;
class QProgressBar;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;

namespace quib {

class TWheelEdit;
struct TMessage;
class TMessageWindow;

// The controls of one LLC standard's page on "Low Loss C".
struct TLLCPage {
    QWidget* Sheet = nullptr;
    QLineEdit* E4 = nullptr;       // ESR expression; Enter or leaving compiles
    TWheelEdit* W4 = nullptr;      // delay, ps
    TWheelEdit* WLLC = nullptr;    // nominal capacitance, pF
    QLabel* LD4 = nullptr;         // the one-way length of the delay
    QLabel* Label15 = nullptr;     // unit and the measured capacitance
    QLabel* LErr14 = nullptr;      // the expression up to the error
    QLabel* LErr24 = nullptr;      // the parser's message
    QLineEdit* Edit1 = nullptr;    // recommended range from, MHz (set from the capacitance only)
    QLineEdit* Edit2 = nullptr;    // to, MHz
    QCheckBox* CheckUse = nullptr; // "Use standard #" k
};

// The controls of one spline's page on "Splines Definitions".
struct TSplinePanel {
    QWidget* Sheet = nullptr;
    QLineEdit* AliasEdit = nullptr;
    QLabel* LastLabel = nullptr;   // "Derivative(s) last point"
    std::array<QLineEdit*, 20> Grid{};  // MHz
    std::array<QLineEdit*, 20> Y{};
    std::array<QLineEdit*, 20> Z{};
    QLineEdit* Yp0 = nullptr;
    QLineEdit* Ypn = nullptr;
    QLineEdit* Zp0 = nullptr;
    QLineEdit* Zpn = nullptr;
    QComboBox* OrderCombo = nullptr;  // "Order = 2", "Order = 3"
    QComboBox* CountCombo = nullptr;  // "2" .. "20"
    QComboBox* ModeCombo = nullptr;   // "Complex (Real + Imag)", "Complex (Mag + Phase)"
};

// The number in Edit times Factor into Value; an edit without a number is highlighted (and the
// highlight taken away from one with a number).
bool ReadEditNumber(QLineEdit* edit, double& value, double factor);

// "Calibration Settings": the window in which the user defines the calibration kit. It is
// created once at program start and kept; the model behind it lives in the calibration engine
// (calibration/CalKitModel.h, KitCommands.h, CalKitFile.h, MeasurementSimulation.h) and the
// window only reads its controls, calls the engine and shows what comes back. The kit window
// registers itself as the engine's kit view, so a kit loaded or reset elsewhere shows here.
//
// Pages of PageControl1: "General Settings" (model selector, kit save and load, name, comment,
// picture), "Simple SOLT Model Settings", "Arbitrary SOLT Model Settings" (sub-pages OPEN,
// SHORT, LOAD, THRU and the pages of the LLC standards and the splines), "Special Settings",
// "SOLT Simulation Settings" and "Measurement Simulation".
class TFormCalSettings : public QWidget, public TCalKitView {
    Q_OBJECT
public:
    explicit TFormCalSettings(QWidget* parent = nullptr);
    ~TFormCalSettings() override;

    QTabWidget* PageControl1;
    QStatusBar* SBar;

    // "General Settings".
    QWidget* TabStandards;
    QRadioButton* R0;  // "SOLT"
    QRadioButton* R1;  // "TRL", hidden
    QComboBox* ComboSOLT;
    QPushButton* BSave;
    QPushButton* BLoad;
    QLabel* LName;
    QLabel* LComment;
    QLabel* Image;        // the kit picture "CalKit.jpg"
    QMenu* PopupLoad;     // BLoad's right-click menu
    QMenu* PopupImage;    // "Add Image", "Remove Image"
    QMenu* PopupComment;  // "Clear Comment"

    // "Simple SOLT Model Settings".
    QWidget* TabSOLSim;
    QGroupBox* GroupOSL;
    TWheelEdit* EditOpenL;    // ps
    TWheelEdit* EditShortL;   // ps
    TWheelEdit* EditLoadR;    // ohm
    TWheelEdit* EditLoadC;    // fF
    TWheelEdit* EditLoadL;    // nH
    TWheelEdit* EditLoadDel;  // ps
    QLabel* LabelOpen;
    QLabel* LabelShort;
    QLabel* LabelLoad;
    QLabel* LabelNote;
    QGroupBox* GroupThru;
    TWheelEdit* EditThruDel;    // ps
    TWheelEdit* EditThruTrans;  // linear factor
    TWheelEdit* EditThruDB;     // attenuation in dB
    QLabel* LabelThru;
    QLabel* LabelThruTrans;

    // "Arbitrary SOLT Model Settings".
    QWidget* TabSOLExt;
    QTabWidget* PageControl2;
    QWidget* TabOpen;
    QWidget* TabShort;
    QWidget* TabLoad;
    QWidget* TabThru;
    QWidget* TabMainLLC;  // "Low Loss C": the LLC standards' editor
    QWidget* TabSplines;  // "Splines Definitions": the spline editor
    // Per model 1..3 (OPEN, SHORT, LOAD): kind selector, expression, delay (ps), length label and
    // the two error labels; index 5 is the thru (expression ETT, delay WT).
    QComboBox* C1;
    QComboBox* C2;
    QComboBox* C3;
    QLineEdit* E1;
    QLineEdit* E2;
    QLineEdit* E3;
    TWheelEdit* W1;
    TWheelEdit* W2;
    TWheelEdit* W3;
    QLineEdit* ETT;  // thru transmission S21 = S12
    QLineEdit* ETR;  // thru reflection S11 = S22
    TWheelEdit* WT;
    QLabel* LD5;  // the thru's length
    QLabel* LErr15;
    QLabel* LErr25;
    std::array<QComboBox*, 4> KindSelectors{};  // [1..3]
    std::array<QLineEdit*, 6> ExprEdits{};      // [1..3], [5] ETT
    std::array<TWheelEdit*, 6> DelayEdits{};    // [1..3], [5] WT
    std::array<QLabel*, 6> LengthLabels{};      // [1..3], [5] LD5
    std::array<QLabel*, 6> ErrorLabels1{};      // [1..3], [5] LErr15
    std::array<QLabel*, 6> ErrorLabels2{};      // [1..3], [5] LErr25

    // "Special Settings".
    QWidget* TabSheet1;
    TWheelEdit* Edit3;  // "Delay Thru (formerly in Port Extensions)", ps
    QLabel* LabelTru;
    QLineEdit* EVF;
    QLineEdit* EType;

    // "SOLT Simulation Settings".
    QWidget* TabRecalc;
    QCheckBox* CheckGen;
    QCheckBox* CheckRecal;
    QLabel* Label47;  // CheckRecal's caption; a click toggles it

    // "Measurement Simulation".
    QWidget* CalSim;
    QLineEdit* ES11;
    QLineEdit* ES21;
    QLineEdit* ES12;
    QLineEdit* ES22;
    QLabel* LSErr1;
    QLabel* LSErr2;
    QPushButton* BSim;

    QMenu* PopupIncrements;  // "Mouse Wheel Step Size" of the kit value edits

    TSaveDialog SaveCK;
    TOpenDialog OpenCK;
    TOpenDialog OpenJPG;

    // Window: a top-level window of its own (its own task-bar entry), without minimise and
    // maximise boxes.
    void CreateParams();
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();
    void FormKeyPress(char key);
    void FormResize();

    // Model type and the two switches.
    void ComboSOLTChange();
    void CheckGenClick();
    void CheckRecalClick();

    // Simple model.
    void EditOpenLChange();
    void EditShortLChange();
    void EditLoadDelChange();
    void EditLoadRChange();
    void EditLoadCChange();
    void EditLoadLChange();
    void EditOpenLClick();
    void EditShortLClick();
    void EditLoadCClick();
    // Key filters: the simple page's numeric edits and the delay edits take digits, ".eE-"; the
    // thru factor edits and the velocity factor digits and ".eE".
    void EditOpenLKeyPress(char& key);
    void EditShortLKeyPress(char& key) { EditOpenLKeyPress(key); }
    void EditLoadRKeyPress(char& key) { EditOpenLKeyPress(key); }
    void EditLoadCKeyPress(char& key) { EditOpenLKeyPress(key); }
    void EditThruTransKeyPress(char& key);
    void EVFKeyPress(char& key) { EditThruTransKeyPress(key); }
    void MWD(QObject* sender, bool& handled);
    void MWU(QObject* sender, bool& handled);
    void MWDX(QObject* sender, bool& handled);
    void MWUX(QObject* sender, bool& handled);

    // Arbitrary model, reflect standards i = 1..3.
    void CChange(int32_t i);
    void EChange(int32_t i);
    void EKeyPress(int32_t i, char& key);
    void EExit(int32_t i);
    void WChange(int32_t i);
    void TabEnter(int32_t i);  // the OPEN, SHORT or LOAD sub-page comes into view
    void C1Change() { CChange(1); }
    void C2Change() { CChange(2); }
    void C3Change() { CChange(3); }
    void E1Change() { EChange(1); }
    void E2Change() { EChange(2); }
    void E3Change() { EChange(3); }
    void E1KeyPress(char& key) { EKeyPress(1, key); }
    void E2KeyPress(char& key) { EKeyPress(2, key); }
    void E3KeyPress(char& key) { EKeyPress(3, key); }
    void E1Exit() { EExit(1); }
    void E2Exit() { EExit(2); }
    void E3Exit() { EExit(3); }
    void W1Change() { WChange(1); }
    void W2Change() { WChange(2); }
    void W3Change() { WChange(3); }
    void TabOpenEnter() { TabEnter(1); }
    void TabShortEnter() { TabEnter(2); }
    void TabLoadEnter() { TabEnter(3); }

    // Thru, velocity factor, compatibility delay, kit type.
    void ETTChange();
    void ETRChange();
    void ETTExit();
    void ETRExit();
    void ETTKeyPress(char& key);
    void ETRKeyPress(char& key);
    void ETTClick();
    void WTChange();
    void EditThruDelChange();
    void EditThruDelClick();
    void EditThruTransChange();
    void EditThruDBChange();
    void EVFChange();
    void Edit3Change();
    void ETypeChange();

    // Kit commands.
    void BSaveClick();
    void BLoadClick();
    void ClearALLClick();
    void ClearComment1Click();
    void SetWheelStep(double step);  // "0,01" .. "100"
    void N001ps1Click() { SetWheelStep(0.01); }
    void N01ps1Click() { SetWheelStep(0.1); }
    void N1ps1Click() { SetWheelStep(1); }
    void N10ps1Click() { SetWheelStep(10); }
    void N100ps1Click() { SetWheelStep(100); }
    void LoadImage1Click();
    void ClearImage1Click();
    // After a calibration file was read: no kit picture, the comment of the kit in the file.
    void ClearKitPicture();
    void RefreshLayout();

    // Measurement simulation.
    void BSimClick();
    void ES11KeyPress(QLineEdit* sender, char& key);
    void ES11KeyUp(QLineEdit* sender);
    void Label47Click();

    // ---- Low-loss capacitor standards ("Low Loss C") ------------------------------------
    QTabWidget* PageControl3;
    QLabel* L_LLC;         // "Right-click to add low loss capacitor standard definitions."
    QWidget* NamingArea;   // replaces PageControl3 while a name is typed
    QLabel* Label28;       // "Assign unique name:"
    QLineEdit* EName;
    QPushButton* BOK;
    QPushButton* BAbort;
    QMenu* PopupLLC;
    QAction* AddLLCStandard1;
    QAction* RenameStandard1;
    QAction* DeleteStandard1;
    std::vector<TLLCPage> LLCPages;
    void ShowLLCStandards();
    void AddLLCPage();
    void DeleteLLCStandard(int32_t k);
    bool CompileLLCStandard(int32_t k, bool regenerate);
    void addLLCstandard1Click();
    void renamestandard1Click();
    void deletestandard1Click();
    void BOKClick();
    void BAbortClick();
    void CheckUseClick(int32_t k);
    void E4Exit(int32_t k);
    void E4KeyPress(int32_t k, char& key);
    void W4Change(int32_t k);
    void W4MouseWheelDown(int32_t k);
    void W4MouseWheelUp(int32_t k);
    void WLLCChange(int32_t k);
    void Edit1Change(int32_t k);
    void Edit2Change(int32_t k);
    void Edit1KeyPress(char& key) { key = 0; }
    void FormDeactivate();

    // ---- Splines ("Splines Definitions") ---------------------------------------------------
    QTabWidget* PageSplines;
    QMenu* PopupSplines;
    QAction* AddSpline1;
    QAction* CopyFromOptimizer1;  // "fill in data from optimizer spline"
    QAction* CopyToOptimizer1;    // "copy model to optimizer spline"
    QAction* DeleteSpline1;       // "delete last spline"
    std::vector<TSplinePanel> SplinePanels;
    void add_spClick();
    void del_spClick();
    void cp_spClick();
    void bcp_spClick();
    void ShowSplineModels();
    void BuildSplinePanel(int32_t index);
    void BuildSplineFromPanel(TSplinePanel& panel, int32_t index);
    bool CheckSplineAlias(const std::string& alias, int32_t index);
    void SplineControlChange(QObject* sender);
    void SplineEditKeyPress(QObject* sender, char& key);

    // ---- Kit download (on "General Settings") ------------------------------------------------
    QFrame* PDL;
    QLineEdit* EDownload;
    QPushButton* BDownload;  // toggles: "Download", "Abort" while a download runs
    QPushButton* BDAbort;
    QProgressBar* ProgressBar1;
    QLabel* LResult;
    QPushButton* BDOK;
    QAction* DownloadCalKitFiles1;
    std::unique_ptr<TURLDownloadWorker> DownloadThread;
    std::string DownloadFolder;  // the private folder the archive goes to
    void DownloadCalKitFiles1Click();
    void BDownloadClick();
    void BDOKClick();
    void WMDownloadProgress(TMessage& message);
    void WMDownloadError(TMessage& message);
    void WMDownloadDone(TMessage& message);

    // ---- The calibrators' models and the kit export --------------------------------------
    QAction* LZentrim;     // "Download Model from Zentrim device"
    QAction* LQUIB5;       // "Download Model from QUIB5"
    QMenu* PopupSave;      // BSave's right-click menu
    QAction* SaveZentrim;  // "Save current model to Zentrim Device": never offered
    QAction* SaveQUIB5;
    QAction* ClearQUIB5;
    QAction* SavePico;
    TSaveDialog SavePicoKit;
    void BLoadMouseDown();
    void BSaveMouseDown();
    void LZentrimClick();
    // The calibrator's model read into the kit; the status bar's text afterwards.
    std::string LoadZentrimModel();
    void LQUIB5Click();
    void SaveQUIB5Click();
    void ClearQUIB5Click();
    void SavePicoClick();

    // ---- Recalibration workbench ("SOLT Simulation Settings") -----------------------------
    QFrame* Panel5;
    QLabel* LEvalCal;
    QFrame* POpen;
    QFrame* PShort;
    QFrame* PLoad;
    QLabel* LOpen;
    QLabel* LShort;
    QLabel* LLoad;
    QCheckBox* CheckAutoWrite;
    void Panel5Click();
    void Panel5MouseDown();
    void Panel5MouseUp();
    void POpenClick();
    void PShortClick();
    void PLoadClick();
    void LOpenClick();
    void LShortClick();
    void LLoadClick();
    void POpenMouseDown() { PanelPressed(POpen, true); }
    void PShortMouseDown() { PanelPressed(PShort, true); }
    void PLoadMouseDown() { PanelPressed(PLoad, true); }
    void POpenMouseUp() { PanelPressed(POpen, false); }
    void PShortMouseUp() { PanelPressed(PShort, false); }
    void PLoadMouseUp() { PanelPressed(PLoad, false); }
    // Files dropped at Global (screen coordinates) on the window.
    void DropFiles(const std::vector<std::string>& files, QPoint global);

    // The kit state into every control.
    void CalKitChanged() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* CreateLLCPage();
    QWidget* CreateSplinesPage();
    QWidget* CreateDownloadPanel();
    void CreateWorkbench(QGridLayout* grid);
    void CreateCalibratorMenus();
    void ShowLLCMenu();
    void ShowSplineMenu();
    int32_t LLCPageOf(QObject* control) const;
    void SetLLCRange(int32_t k);
    // The naming area over the LLC pages, opened for a new standard or a rename.
    void OpenNamingArea(bool forNewStandard);
    void CloseNamingArea();
    bool NamingNewStandard = false;
    int32_t ActiveLLCPage = 0;
    int32_t SplinePanelOf(QObject* control) const;
    // One standard file of the workbench: Bit 1 SHORT, 2 OPEN, 4 LOAD.
    void LoadWorkbenchStandard(int32_t bit);
    bool StoreDroppedStandard(int32_t bit, const std::string& fileName);
    void PanelPressed(QFrame* panel, bool down);
    void EndDownload();
    TMessageWindow* Messages = nullptr;

    // Set while the window fills its own controls: their change handlers then leave the kit alone.
    bool Updating = false;
    std::string ImageFile;  // the picture file Image shows; empty when none

    QWidget* CreateGeneralPage();
    QWidget* CreateSimplePage();
    QWidget* CreateArbitraryPage();
    QWidget* CreateSpecialPage();
    QWidget* CreateRecalcPage();
    QWidget* CreateSimulationPage();
    void WireWheelEdit(TWheelEdit* edit, bool delayEdit);
    void WheelSimple(QObject* sender, bool up);
    void WheelDelay(QObject* sender, bool up);

    // The simple edits' shared change: the number of Edit times Factor into Target; for a delay
    // its length label; the standard's trace (1 OPEN, 2 SHORT, 3 LOAD); the recalibration.
    void SimpleEditChange(QLineEdit* edit, double factor, double& target, QLabel* lengthLabel,
                          int32_t standard);
    // RecalculateCalibration with CheckRecal; false after an exception of it.
    bool Recalculate();
    // The error beep and the focus back into Edit.
    void Refuse(QWidget* edit);
    // Leaving an edit runs its change handler, unless the focus left it because another edit
    // refused its text and took the focus back: two refusing edits would take it from each other
    // for ever.
    void OnExit(QWidget* edit, void (TFormCalSettings::*change)());
    bool Refusing = false;
    // The page and switch states of model type Model (0 simple, 1 ideal, 2 expressions); with
    // Switches also what the ideal model does to the two check boxes.
    void ApplyModelControls(int32_t model, bool switches);
    void ShowModelErrors();
    void ShowKitValues();
    void ShowLengthLabels();
    void ShowCompatibilityDelay();
    void ShowKitPicture(const std::string& fileName);
    void ShowSimulationTexts();
    void SetCheck(QCheckBox* box, bool checked);
    void SetEditText(QLineEdit* edit, const std::string& text);
};

// The window of the run, while it exists.
inline TFormCalSettings* FormCalSettings = nullptr;

}  // namespace quib
