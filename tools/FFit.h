// tools/FFit.h
#pragma once
#include "tools/FitRows.h"
#include "tools/FitViews.h"
#include "tools/SplineModel.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTimer;

namespace quib {

class TWheelEdit;

// "Optimizer - Model Fitting Tool": fits a complex model with up to ten free variables x1..x10
// and twenty sub-expressions to a measured or stored trace (page "Optimizer"), defines and fits
// the spline of data space 88 (page "Splines") and computes RMS distances (page "Distance"). Its
// value fields always hold the current values of x1..x10: the program's other expression
// evaluators read them there. The settings (Tools) are the model between runs; the window fills
// itself from them when it is activated and copies itself back when it is deactivated. The
// rules are the engine's (tools/ModelFit.h, tools/SplineModel.h, tools/ModelFile.h); the handlers
// read fields, call it and show the outcome.
class TFFit : public QWidget, public TFitWindowView {
    Q_OBJECT
public:
    explicit TFFit(QWidget* parent = nullptr);
    ~TFFit() override;

    // ---- Frame -----------------------------------------------------------------------------
    QMenuBar* MainMenu;
    QMenu* File1;
    QMenu* MoveSubexpressions1;
    QMenu* Load1;
    QMenu* Settings1;
    QAction* Exit1;
    QAction* Clear1;
    QAction* up1;      // Ctrl+U
    QAction* down1;    // Ctrl+D
    QAction* StayonTop1;
    QAction* SaveModel1;
    QAction* Picture1;  // Load > "Picture"
    QAction* Model1;    // Load > "Model"
    QAction* RealtimeUpdate1;
    QAction* Optimize1;
    QAction* TestNewSpline1;  // invisible
    QAction* DPar1;           // invisible
    QTabWidget* PageControl1;
    QWidget* TabOpt;
    QWidget* TabSplines;
    QWidget* TabNorm;
    QStatusBar* SB;
    QTimer* RTimer;

    void UpdateControls();
    void StoreModel();
    // The three evaluators, those that do not exist yet.
    void CreateParsers();
    void PageControl1Change();
    void StayonTop1Click();
    void RealtimeUpdate1Click();
    // "Optimize": the optimisation of the active page.
    void BFitClick();
    void RTimerTimer();

    // ---- Optimizer page ------------------------------------------------------------------------
    QLineEdit* EExpr;
    QComboBox* CFit;
    QComboBox* CDest;
    QCheckBox* CFreq;
    QLineEdit* Ef1;
    QLineEdit* Ef2;
    std::array<QLabel*, 4> RangeLabels{};  // of Ef1, Ef2
    std::array<QLabel*, 21> S{};            // [1..20] "Sub1 =" .. "Sub20="
    std::array<QLineEdit*, 21> A{};         // their aliases
    std::array<QLabel*, 21> SEq{};
    std::array<QLineEdit*, 21> ES{};        // their texts
    std::array<QLabel*, 3> SubCaptions{};
    QFrame* B1;  // the splitter bar
    std::array<QLabel*, 5> VarCaptions{};
    std::array<QLabel*, 11> Lx{};           // [1..10] "x1 =" .. "x10="
    std::array<QLineEdit*, 11> E{};         // their aliases
    std::array<QLabel*, 11> XEq{};
    std::array<TWheelEdit*, 11> EV{};       // values, "%20.13e"
    std::array<TWheelEdit*, 11> D{};        // steps, "%7.1e"
    std::array<QCheckBox*, 11> C{};         // "Optimize"
    QLabel* LErr1;
    QLabel* LErr2;
    QLabel* LBusy;
    QLabel* Image;       // the descriptive picture
    QLabel* ImageLabel;  // or its text
    QMenu* PopupImage;
    QMenu* PopupSub;
    QMenu* PopupVars;
    int32_t PopupRow = 1;  // the row whose label opened PopupSub or PopupVars

    bool CheckAliases();
    bool CompileAll();
    void Calculate(bool readFields);
    void E1Change();
    void EV1Exit();
    void D1Change();
    void EExprKeyPress();
    void E1KeyPress();
    void E1Click();
    void CFreqClick();
    void Ef1Change();
    void Ef2Change();
    void RunSimplexFit();

    // Services of the other tools.
    void GetVariableSet(std::array<std::string, 10>& aliases, std::string& expression, int32_t& target) const;
    void GetVariableNames(std::array<std::string, 10>& aliases) const;
    // x<Index> as its value field reads; False when the text is not a number.
    bool GetVariableValue(int32_t index, double& value) const;
    double RunFromSpec(int32_t count, const std::array<double, 10>& values, const std::array<double, 10>& steps,
                       const std::array<bool, 10>& optimise, const std::string& expression, int32_t target);

    // Page editing (tools/FFitEditing.cpp).
    void Clear1Click();
    void up1Click();
    void down1Click();
    // The seven row commands: 0 up, 1 down, 2 insert line, 3 delete line, 4 cut, 5 paste, 6 clear.
    void SubRowCommand(int32_t command, int32_t row);
    void VarRowCommand(int32_t command, int32_t row);
    // PopupSub's items on row PopupRow.
    void up2Click() { SubRowCommand(0, PopupRow); }
    void down2Click() { SubRowCommand(1, PopupRow); }
    void insertline2Click() { SubRowCommand(2, PopupRow); }
    void deleteline2Click() { SubRowCommand(3, PopupRow); }
    void copy1Click() { SubRowCommand(4, PopupRow); }  // "cut"
    void paste1Click() { SubRowCommand(5, PopupRow); }
    void clear2Click() { SubRowCommand(6, PopupRow); }
    // PopupVars's items on row PopupRow.
    void up_vClick() { VarRowCommand(0, PopupRow); }
    void down_vClick() { VarRowCommand(1, PopupRow); }
    void insertline1Click() { VarRowCommand(2, PopupRow); }
    void deleteline1Click() { VarRowCommand(3, PopupRow); }
    void cut_vClick() { VarRowCommand(4, PopupRow); }
    void paste_vClick() { VarRowCommand(5, PopupRow); }
    void clear3Click() { VarRowCommand(6, PopupRow); }
    // The mouse wheel on value field EV<Row> (its step) and on step field D<Row> (times ten).
    void EV1MouseWheelDown(int32_t row);
    void EV1MouseWheelUp(int32_t row);
    void D1MouseWheelDown(int32_t row);
    void D1MouseWheelUp(int32_t row);
    void ArrangeRows();
    void FormResize();
    // The splitter: a drag with the mouse (Y in the page's client coordinates), and the bar moved
    // to Top within its limits.
    void B1MouseDown(int y);
    void B1MouseMove(int y);
    void B1MouseUp();
    void MoveSplitter(int top);

    // ---- Model files and the picture (tools/FFitModelFile.cpp) -------------------------------
    QImage Picture;
    // False (reported) when the file could not be written.
    bool SaveModel(const std::string& fileName);
    bool LoadModel(const std::string& fileName);
    void LoadPicture(const std::string& fileName);
    void SaveModel1Click();
    void Model1Click();
    void Imag1Click();
    void ClearImage1Click();
    void PasteText1Click();
    // Dropped files: the first is loaded when its extension is exactly ".mod".
    void DropFiles(const std::vector<std::string>& files);

    // ---- Splines page (tools/FFitSplines.cpp) ------------------------------------------------
    QScrollArea* ScrollBox;
    QWidget* SplinePanel;
    QComboBox* CSN;
    QComboBox* CSrc;
    QLineEdit* ESFit;
    QComboBox* CSMode;
    QComboBox* CSOrder;
    QLabel* LD1;
    QLabel* LDN;
    QLineEdit* EYP0;
    QLineEdit* EZP0;
    QLineEdit* EYPn;
    QLineEdit* EZPn;
    QCheckBox* CFY;
    QCheckBox* CFZ;
    std::array<QLabel*, 3> GridCaptions{};  // "Grid Frequency [MHz]", "y-values", "z-values"
    std::vector<QLineEdit*> GridF;
    std::vector<TWheelEdit*> GridY;
    std::vector<TWheelEdit*> GridZ;
    QCheckBox* CSFreq;
    QLineEdit* ESF1;
    QLineEdit* ESF2;
    std::array<QLabel*, 3> SplineRangeLabels{};
    QLabel* LSErr1;
    QLabel* LSErr2;
    QLabel* LSBusy;
    QMenu* PopupGrid;
    QMenu* PopupSplines;
    int32_t GridRow = 0;  // the grid row whose frequency field opened PopupGrid
    int32_t FitSource = -1;  // -1 "Spline(s)", 0 "S21", 1 "S11"

    void CSNChange();
    void CSModeChange();
    void CSOrderChange();
    void CSrcChange();
    void CFYClick();
    void CFZClick();
    void CSFreqClick();
    void ESF1Change();
    void ESF2Change();
    // Reads the whole page into the settings; False at the first field that does not convert.
    bool EYP0Change();
    void EYP0Click();
    // Enter in EYP0, EYPn, EZP0 or EZPn: as a click.
    void EYP0KeyPress() { EYP0Click(); }
    void ESFitKeyPress();
    void ESFitClick();
    bool CompileSplineTargetField();
    void UpdateSplineVisibility();
    void GridWheel(int32_t tag, bool up);
    void InsertGridLine(int32_t row);
    void DeleteGridLine(int32_t row);
    void FillLinearGrid(int32_t row);
    void GlobalFillLinearGrid();
    // "round all values to": 2, 3 or 4 byte float, 101..109 for 1..9 digits.
    void RoundAllValues(int32_t kind);
    void TestNewSpline1Click();
    // "Optimize" on the Splines page.
    void OptimizeSplinePage();

    // ---- Distance page (tools/FFitDistance.cpp) ----------------------------------------------
    QLineEdit* EDist;
    QLabel* LDErr1;
    QLabel* LDErr2;
    QListWidget* LDist;
    QMenu* PopupDist;
    QCheckBox* CDFreq;
    QLineEdit* EDF1;
    QLineEdit* EDF2;
    std::array<QLabel*, 3> DistRangeLabels{};

    bool CompileDistanceField();
    void Calculate1Click();
    // Enter in EDist: "Calculate".
    void EDistKeyPress() { Calculate1Click(); }
    void Clear4Click();
    void TabNormEnter();
    void CDFreqClick();
    void EDF1Change();
    void EDF2Change();
    void DPar1Click();

    // TFitWindowView.
    void ShowSplineRequest(const std::string& status) override;
    void PressOptimize() override;
    void SplinePageChanged() override;
    void ShowDistanceRange() override;

    bool InputError = false;
    bool ValueWheelPending = false;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    void CreateOptimizerPage();
    void CreateSplinesPage();
    void CreateDistancePage();
    void StoreBounds();
    void SetStatus(const std::string& text);
    void RefreshMainLabels();
    // Busy: the pages and menus locked, the window still takes Esc.
    void SetBusy(QLabel* busyLabel, bool busy);
    void OptimizeModelPage();
    void FillSplineFields();
    void ShowSplineMessages(const TSplineMessages& m);
    void ShowPictureOrText();
    void MeritLine();
    // The rows of the Optimizer page as texts, and back (the updating flag decides whether the
    // fields' change handlers run).
    std::vector<TSubRow> ReadSubRows() const;
    void WriteSubRows(const std::vector<TSubRow>& rows);
    std::vector<TVarRow> ReadVarRows() const;
    void WriteVarRows(const std::vector<TVarRow>& rows);
    void BuildGridRows();
    void ValueWheel(int32_t row, bool up);
    void StepWheel(int32_t row, bool up);
    // A frequency-range field in MHz into its setting in Hz; a field that does not convert is
    // marked, says so on the page's error labels and leaves the setting.
    void TakeRangeMHz(QLineEdit* edit, double& setting, QLabel* error1, QLabel* error2);

    TRowBuffer<TSubRow> SubBuffer;
    TRowBuffer<TVarRow> VarBuffer;
    std::array<double, 11> DeltaSteps{};
    std::vector<int32_t> OptimisedRows;
    bool Dragging = false;
    int DragStartMouse = 0;
    int DragStartTop = 0;
    bool Busy = false;
};

// The one model-fitting window of the run, while it exists.
inline TFFit* FFit = nullptr;

// Set while the window fills its own controls: every change handler of the window does nothing.
inline bool FitUpdating = false;

}  // namespace quib
