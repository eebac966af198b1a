// tools/FormSpec.h
#pragma once
#include "measure/SweepView.h"
#include "tools/SpecEvaluation.h"
#include "tools/SpecFile.h"
#include "tools/SpecLog.h"
#include "tools/SpecRemote.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;

namespace quib {

class TWheelEdit;

// The controls of one optimizer data set ("Data Set n" of the "Optimizer Settings" page).
struct TOptimizerPage {
    QWidget* Page = nullptr;
    QLabel* Info = nullptr;             // the hint; its pop-up menu loads from the fitting tool
    QLineEdit* Description = nullptr;
    QLineEdit* Expression = nullptr;
    QComboBox* Target = nullptr;        // "fitted to"
    std::array<QLabel*, 10> Names{};    // "x1 =" .. "x10="
    std::array<TWheelEdit*, 10> Values{};
    std::array<QLineEdit*, 10> Deltas{};
    std::array<QCheckBox*, 10> Optimize{};
};

// "Specification Tool": the specification tester. A table of up to 40 lines (source data,
// command, two parameters, lower and upper limit) is evaluated on every measurement made by
// the main window's single sweep, once or repeatedly; each measurement adds a row of results
// with its failures in red, shows PASS or FAIL, may be logged to a file and shown on the main
// window. The engine behind it is GUI-free (SpecLines, SpecEvaluation, SpecFile, SpecLog,
// SpecLibrary); the window keeps the controls and the order of events.
class TFormSpec : public QWidget, public TToolSweepView, public TSpecTesterView {
    Q_OBJECT
public:
    explicit TFormSpec(QWidget* parent = nullptr);
    ~TFormSpec() override;

    // ---- Controls -------------------------------------------------------------------------
    QMenuBar* MainMenu;
    QMenu* File1;
    QAction* LoadSpec1;
    QAction* SaveSpec1;
    QMenu* Measurement1;
    QAction* Timed;
    QAction* StopTimeronFAIL;
    QAction* est1;  // "Re-Evaluate"
    QMenu* Custom1;
    QAction* LoadSpecDLL1;
    QAction* UnloadSpecDLL1;
    QAction* SpecDLLInfo1;
    QTabWidget* PageControl1;
    QWidget* TabEval;
    QWidget* TabSpec;
    QWidget* TabOpt;
    QWidget* TabComments;
    QWidget* TabAnno;
    QWidget* TabSyntax;
    QStatusBar* StatusBar1;

    // Evaluator: the results list, the measure button and the repetition interval.
    QTableWidget* LV;
    QMenu* PopupLV;
    QAction* ClearScreen1;
    QAction* SaveScreentoFile1;
    QToolButton* BMeas;
    QLabel* L1;
    QLineEdit* ET;
    QComboBox* CTU;
    QLabel* LPASS;
    QCheckBox* CLog;
    QLabel* LPath;

    // The table page: the table (grid row r + 1 is table row r; the letters are its row headers).
    QTableWidget* SG;
    QMenu* PopupSG;
    QAction* insertline1;
    QAction* deleteline1;
    QAction* cleartable1;

    // Log Comments.
    QLineEdit* ETitle;
    QLineEdit* EIdentifier;
    QPlainTextEdit* EComments;

    // Annotation: what the main window's test result label shows.
    QLabel* Label2;
    QPlainTextEdit* MCmt;
    QCheckBox* CCmt;
    QCheckBox* CLeg;
    QCheckBox* CShow;
    QComboBox* CBShort;
    QCheckBox* CPF;
    QCheckBox* CCol;
    QMenu* PopupSL;
    QAction* defaultposition1;

    // Spec Syntax.
    QListWidget* LB;

    // Optimizer Settings: the four data sets.
    QTabWidget* PageControl;
    std::array<TOptimizerPage, 4> OptPages;
    QMenu* PopupLoad;
    QAction* LoadVariableBlock1;
    QAction* LoadAliasesOnly1;

    QTimer* Timer;

    // ---- State ------------------------------------------------------------------------------
    // Per results row: its verdict (element 0) and that of each line.
    std::vector<std::vector<bool>> PassFlags;
    // Per results row: the dropped file it was evaluated from, empty for a measured row. The name
    // stays with its row until the next compile.
    std::vector<std::string> ComponentNames;
    std::string SpecLogFileName;
    // A sweep of the tester and its evaluation are under way.
    bool MeasuringFlag = false;
    // The table, a log comment or a data set was edited since the last compile.
    bool TableModified = false;

    // ---- Operations other windows use -------------------------------------------------------
    bool LoadSpec(const std::string& fileName);
    bool SaveSpec(const std::string& fileName);
    void LoadSpecAndModel(const std::string& fileName);
    void BeginMeasurement();
    void EndMeasurement(bool continueScript);
    void StopMeasurement();
    void ClearAnnotation();
    void ShowAnnotationPage();
    void ShowStatus(const std::string& text);
    std::string StatusText() const;

    // ---- Handlers ---------------------------------------------------------------------------
    void FormShow();
    void FormClose();
    void CompileSpec();
    // -1 when table row Row (1..40) compiles (Tools.SpecLines then ends with it), else the bad
    // column (1..6); the lines before it stay.
    int32_t ParseSpecLine(int32_t row);
    void BMeasClick();
    void TimerTimer();
    void WMSweepDone();
    void est1Click();
    void TimedClick();
    void StopTimeronFAILClick();
    void ETChange();
    void CTUChange();
    void CLogClick();
    void LPathClick();
    void insertline1Click();
    void deleteline1Click();
    void cleartable1Click();
    void ClearScreen1Click();
    void SaveScreentoFile1Click();
    void LoadSpec1Click();
    void SaveSpec1Click();
    void LoadSpecDLL1Click();
    void UnloadSpecDLL1Click();
    void SpecDLLInfo1Click();
    void AnnotationChange();
    void defaultposition1Click();
    // Dropped files: measured data onto the results list, a test table onto the window.
    void DropFiles(const std::vector<std::string>& files, bool ontoResults);

    // ---- Optimizer data sets ----------------------------------------------------------------
    void BuildOptimizerPages();
    bool ReadOptimizerDataSet(int32_t n);
    void LoadOptimizerAliases(int32_t n);
    void LoadOptimizerVariables(int32_t n);

    // The table, texts and data sets as a specification file holds them, and back.
    TSpecDocument Document() const;
    void ShowDocument(const TSpecDocument& doc);
    // The period of the timed repetition in milliseconds.
    int32_t RepetitionPeriodMs() const;
    // The results list as rows.
    std::vector<TSpecResultRow> ResultRows() const;

    // TToolSweepView: the main window's sweeps reach the tester here.
    void BeginSpecMeasurement() override { BeginMeasurement(); }
    void EndSpecMeasurement(bool continueScript) override { EndMeasurement(continueScript); }
    bool SpecMeasuring() const override { return MeasuringFlag; }
    void SpecSweepDone() override;
    bool SpecAnswersSweepEnd() const override { return RemotePending; }

    // TSpecTesterView: remote control.
    bool LoadSpecFromRemote(const std::string& fileName) override;
    void StartRemoteMeasurement() override;
    std::string PassCaption() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void CreateMenu();
    void CreateEvaluatorPage();
    void CreateSpecificationPage();
    void CreateCommentsPage();
    void CreateAnnotationPage();
    void CreateSyntaxPage();
    void PageChanging(int index);
    // One measurement's evaluation, its row named ComponentName (a dropped file): False (after
    // the error box) when it had to stop.
    bool Evaluate(const std::string& componentName);
    void AddResultRow(const std::vector<std::string>& results, const std::string& componentName);
    void LogMeasurement(bool passed, int32_t number, const std::vector<std::string>& results);
    void SetMeasureControlsEnabled(bool enabled);
    void ReleaseMeasureButton();
    void AnswerRemote(int32_t status);
    void SettleAfterSweep();
    bool RunOptimizer(int32_t cycles, int32_t dataSet, double& merit, std::string& error);
    // Binds the library the "SpecDLL=" setting names; the status text that says how it went.
    std::string BindLibraryOfSettings();
    bool ConfirmLibraryOutsidePluginFolders(const std::string& fileName);
    void RowsMoved(int from, int to);
    void ShowPass(bool passed);
    void ReadTableRow(int32_t row, std::array<std::string, 6>& cells) const;
    void WriteTableRow(int32_t row, const std::array<std::string, 6>& cells);

    class TServices;
    std::unique_ptr<TServices> Services;
    std::unique_ptr<TSpecEvaluator> Evaluator;
    bool Creating = true;         // the window is being created: errors go to the status bar
    bool Loading = false;         // the window sets its own controls
    bool ModelLoaded = false;     // the fitting tool holds the tester's model
    bool RemotePending = false;   // a remote command waits for this measurement's end
    bool AnswerQueued = false;
    uint64_t MeasurementSerial = 0;  // counts the measurements begun
    int CurrentPage = 0;
    int PopupRow = 0;             // table row the pop-up menu was opened on
    int PopupDataSet = 0;         // data set whose hint opened its pop-up menu
    std::string ApprovedLibrary;  // a library outside the plug-in folders the user agreed to
};

// The one specification tester of the run, while it exists.
inline TFormSpec* FormSpec = nullptr;

}  // namespace quib
