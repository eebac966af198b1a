// tools/UCrystal.h
#pragma once
#include "measure/SweepView.h"
#include "tools/Crystal.h"
#include "tools/CrystalBatch.h"

#include <QWidget>

#include <array>
#include <chrono>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace quib {

class TWheelEdit;

// "Crystal Analyzer": the four-element model of a quartz crystal in four edits with their units,
// the derived L, C and Q, the figure of merit and the resonance frequencies; single and
// continuous sweeps of the crystal through the main window's sweep, each followed by the fit;
// and the batch list of the fits. The model goes to the three-port data spaces s_11 and s_21.
class TFormXtal : public QWidget, public TToolSweepView, private TCrystalHost {
    Q_OBJECT
public:
    explicit TFormXtal(QWidget* parent = nullptr);
    ~TFormXtal() override;

    // The parameter edits and their units, indexed 1 R, 2 C0, 3 F, 4 X (entry 0 unused).
    TWheelEdit* ER;
    TWheelEdit* EC0;
    TWheelEdit* EF;
    TWheelEdit* EQ;
    QComboBox* CR;   // "Ohm", "kOhm"
    QComboBox* CC0;  // "fF", "pF", "nF", "uF"
    QComboBox* CF;   // "Hz", "kHz", "MHz", "GHz"
    QComboBox* CQ;   // "x1", "x1000"
    std::array<TWheelEdit*, 5> Edits{};
    std::array<QComboBox*, 5> Units{};

    QLabel* LL;
    QLabel* LC;
    QLabel* LQ;
    QLabel* LMerit;
    QLabel* Lfp;       // the resonance frequencies
    QLabel* LfpHead;   // "Extended Resonance Info"
    QLabel* LRecF;     // the sweep recommendation
    QComboBox* ComboST;  // "source = S11 ", "source = S21"
    QLineEdit* EZ0;
    QLabel* Label8;    // "Transmission Test Jig Impedances = "
    QLabel* Label9;    // "Ohms"
    QPushButton* Button5;  // "auto-optimize"
    QComboBox* ComboMethod;  // hidden: the fit's method
    QLabel* LBusy;     // "Busy..." or "Sweeping..."
    QFrame* ShapeProgress;
    QPushButton* BSingle;    // "single sweep"
    QToolButton* SpeedCont;  // "cont. sweep"
    QPushButton* BSave;
    QPushButton* BLoad;
    QPushButton* BClr;
    QTableWidget* SG;        // the batch list
    QLabel* Image1;          // the circuit
    QLabel* Image2;
    QLabel* Image3;

    QMenu* PopupMenuQ;  // steps of R, F and X
    QMenu* PopupC0;     // steps of C0
    QMenu* PopupMenu1;  // L, C, Q
    QMenu* PopupMenu2;  // the resonance info
    QMenu* PopupAll;    // the circuit
    QMenu* PopupMenu3;  // the batch list

    // The unit chosen for each parameter and the wheel step (ohm, farad, hertz, ohm).
    std::array<int32_t, 5> UnitIndex{0, 0, 1, 2, 1};
    std::array<double, 5> WheelStep{0, 1, 1e-13, 100, 100};

    TCrystalAnalyzer Xtal{*this};

    void FormShow();
    void FormActivate();
    void FormClose();
    void EditChange();
    void EditWheel(TXtalParam p, bool up);
    void UnitChange(TXtalParam p);
    void StepClick(TXtalParam p, double step);
    void ComboSTChange();
    void EZ0Change();
    void Button5Click();
    void BSingleClick();
    void SpeedContClick();
    // The crystal's sweep is complete (the main window's sweep-done for this tool).
    void WMSweepDone();
    // The user stopped the sweep in the main window.
    void SweepStopped();
    // TToolSweepView: the main window's sweep engine reaches the window here.
    void CrystalSweepStopped() override { SweepStopped(); }
    // As a posted message would: after the sweep's own end has run.
    void CrystalSweepDone() override;
    // The main window's progress, while a sweep runs and the window shows.
    void ShowProgress(int32_t done, int32_t total);
    void BSaveClick();
    void BLoadClick();
    void BClrClick();
    void DefaultColumnWidths();
    void EnableControls();
    void DisableControls();

    // The clipboard commands of the pop-up menus.
    void CopyEditValue(TXtalParam p);
    void CopyDerivedValue(QLabel* label);
    void CopyResonanceValues();
    void CopyModelValues();

    // The rows of the batch list, header first.
    std::vector<TBatchRow> BatchRows() const;
    // Fits in progress (LBusy shows): the window then keeps Esc and its buttons to itself.
    bool Busy() const { return Fitting; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // TCrystalHost
    bool ReadEdit(TXtalParam p, double& value) override;
    void WriteEdit(TXtalParam p, double value) override;
    double UnitFactor(TXtalParam p) const override;
    void ShowDerived(const std::string& l, const std::string& c, const std::string& q) override;
    void ShowMerit(const std::string& text) override;
    void ShowResonanceInfo(const std::string& text) override;
    void ShowBusy(bool visible, const std::string& caption) override;
    void ShowRecommendation(const std::string& text, bool red) override;
    void ShowMethod(TCrystalMethod method) override;
    void CopyToClipboard(const std::string& text) override;
    void ProcessMessages() override;
    bool WindowVisible() const override;

    void CreateControls();
    void CreateMenus();
    void AddBatchRow();
    void SetControlsEnabled(bool enabled);
    void RunFit();

    bool Filling = false;   // set while the window fills its own controls
    bool Fitting = false;
    std::array<int32_t, 5> PreviousUnit{0, 0, 1, 2, 1};
    TXtalParam MenuParam = TXtalParam::R;  // the edit a step menu was opened on
    QLabel* MenuLabel = nullptr;            // the label PopupMenu1 was opened on
    std::chrono::steady_clock::time_point XtalStartTime = std::chrono::steady_clock::now();
};

// The one window of the run, while it exists.
inline TFormXtal* FormXtal = nullptr;

}  // namespace quib
