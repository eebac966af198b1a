// tools/UPSweep.h
#pragma once
#include "measure/SweepView.h"
#include "tools/PSweepPlot.h"
#include "tools/PowerSweep.h"

#include <QMainWindow>

#include <array>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPainter;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace quib {

// "Power Sweep Utility": measures a device at one frequency at a series of TX levels. For each
// level of the attenuation list it sets the TX attenuator, lets the main window run one sweep,
// averages the data spaces, evaluates the user's expression on the averages and keeps the result;
// the results are listed, plotted against attenuation or absolute level, kept in four memories
// and saved to files. The main window tells it each sweep's end (PowerSweepDone) and each failure
// (StopSequence).
class TFPSweep : public QMainWindow, public TToolSweepView {
    Q_OBJECT
public:
    explicit TFPSweep(QWidget* parent = nullptr);
    ~TFPSweep() override;

    QTabWidget* PageControl;
    QWidget* TabInfo;
    QWidget* TabAtt;
    QWidget* TabAnalysis;
    QWidget* TabSweep;
    QLabel* LInfo;
    QCheckBox* CWarn;     // "Show Warning at Power Sweep utility start"
    QTableWidget* SG;     // the attenuation grid: "#", "Target Attenuation/dB", "Actual Attenuation/dB"
    QMenu* PopupGrid;
    QLineEdit* EExpr;     // the analysis expression
    QComboBox* CBResult;  // "Real Result", "Complex Result"
    QCheckBox* CkNorm;
    QCheckBox* CkPhase;
    QLineEdit* Edll;
    QPushButton* Bdll;    // "browse and load"
    QComboBox* Cdll;      // the library's channel 1..9
    QLabel* LErr1;
    QLabel* LErr2;
    // Plot settings.
    QCheckBox* CBGrid;
    QCheckBox* CBPoints;
    QCheckBox* CBLines;
    QCheckBox* CBGuide;
    QCheckBox* CFix;
    QLineEdit* EX1;
    QLineEdit* EX2;
    QLineEdit* Ere;
    QLineEdit* Eim;
    QLineEdit* EGuide;
    QComboBox* CLW;
    std::array<QCheckBox*, 4> M{};     // "Mem 1".."Mem 4"
    std::array<QFrame*, 4> RShape{};  // the memories' Re colours, click to change
    std::array<QFrame*, 4> IShape{};
    // "Sweep Results".
    QTableWidget* SR;
    TXYGraphBox* PB;      // the plot; Ctrl + left drag zooms
    TXYGraph Graph;       // draws it and keeps its zoom
    QLabel* LLevel;       // "0dB Level = ... dBm"; a double click calibrates the level
    QProgressBar* Progress;
    QMenu* PopupPaint;

    QAction* Exit1;
    QAction* SaveAttenuationList1;
    QAction* LoadAttenuationList1;
    QAction* SaveMeasurementData1;
    QAction* Sweep1;           // "Sweep"
    QAction* CalibrateLevel1;  // "Calibrate Level"

    TPowerSweepAnalysis Analysis;
    bool PSweepRunning = false;
    int32_t PSweepStep = 0;

    // ---- Attenuation grid (UPSweepGrid.cpp) ----
    int ClickedRow = 0;  // the grid row the pop-up menu was opened on
    void GridToLevels();
    void LevelsToGrid();
    void UpdateActualAttenuation(int row);
    void InsertLineClick();
    void DeleteLineClick();
    void ClearListClick();
    void AutoFillClick();
    void SaveListClick();
    void LoadListClick();
    // The targets of the grid's rows, top to bottom.
    std::vector<std::string> GridTargets() const;

    // ---- Sequence (UPSweepSequence.cpp) ----
    bool CompileExpressions();
    void SweepClick();
    void LaunchStep(int32_t step);
    // The sweep of the current level is complete.
    void WMSweepDone();
    // Reason: 0 Esc or closing, 1 instrument not ready, 2 stopped by the user, 3 fast sweep
    // stopped, 4 nothing to sweep.
    void StopSequence(int32_t reason);
    // TToolSweepView: the main window's sweep engine reaches the window here; the end of a
    // sweep as a posted message would, after the sweep's own end has run.
    void StopPowerSweepSequence(int32_t reason) override { StopSequence(reason); }
    bool PowerSweepRunning() const override { return PSweepRunning; }
    void PowerSweepDone() override;
    TComplex EvaluateAnalysis();
    void ClearResults();
    void ShowResult(int32_t index);
    void UpdateResultColumns();
    void SaveMeasurementDataClick();
    void CalibrateLevelClick();
    void EdllEnter();
    void BdllClick();
    // Binds the library "PS_dll=" names when none is bound: from the plug-in folders as it is,
    // from anywhere else only when the user agrees.
    void BindSettingsLibrary();
    void ShowProgress(int32_t done, int32_t total);

    // ---- Plot and memories (UPSweepChart.cpp) ----
    TPSweepPlotScene BuildScene() const;
    TPlotRanges ComputeRanges() const;
    // The x range the plot shows: zoomed, or all of it.
    std::pair<double, double> VisibleX() const;
    void PBPaint(QPainter& painter, QSize size);
    void Repaint();
    void UnzoomClick();
    void FitGuideClick(bool fixedSlope);
    void DataToMemClick(int m);
    void ClearMemClick(int m);  // 0: all
    void ClearDataClick();
    void OffsetMemsToGuideClick();
    void ClearOffsetsClick();
    void SaveMemoryClick(int m);
    void LoadDataClick(int m);  // 0: the measurement
    void GraphToClipboardClick();
    void GraphToBitmapClick();
    void PrintGraphClick();
    void ShapeClick(int m, bool imaginary);
    void PlotSettingChange();
    void EXChange(QLineEdit* edit);
    void MemShowChange();

    // ---- Window (UPSweep.cpp) ----
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    void FormClose();
    void FormResize();
    void LoadControls();
    void ShowStatus(const std::string& text);
    std::string StatusText() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateInfoTab();
    void CreateGridTab();
    void CreateAnalysisTab();
    void CreateSweepTab();
    void CreateMenus();
    void ApplyShapeColors();
    bool MainSweepButtonDown() const;

    bool Filling = false;   // set while the window fills its own controls
    bool Closing = false;
    int32_t SavedTXLevel = 16383;
    std::optional<double> SavedSampleRate;  // the calibrated rate, while the nominal one is in use
    bool SavedNoRef = false;
    bool NoRefSaved = false;
};

// The one window of the run, while it exists.
inline TFPSweep* FPSweep = nullptr;

}  // namespace quib
