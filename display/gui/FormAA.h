// display/gui/FormAA.h
#pragma once
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;

namespace quib {

// "Averaging, Peak Hold, Autosaving...": switches averaging or peak hold of one data space into
// a memory, the four automatic copies, the Hilbert transform into a plot space and the
// smoothing of each trace. The sweep engine does the work after every sweep; the window only
// sets the switches and shows them. A top-level window of its own, kept for the run.
class TFormAA : public QWidget {
    Q_OBJECT
public:
    explicit TFormAA(QWidget* parent = nullptr);

    QTabWidget* Pages;
    QComboBox* ComboAP;  // "No Action", "Average", "Peak Hold"
    QComboBox* ComboS;   // the eight sources
    QComboBox* ComboT;   // "Mem1".."Mem4"
    QPushButton* Button1;
    QLabel* LabelN;
    QCheckBox* CheckA1;  // "Autosave 1" .. "Autosave 4"
    QCheckBox* CheckA2;
    QCheckBox* CheckA3;
    QCheckBox* CheckA4;
    std::array<QComboBox*, 5> ComboSA{};  // ComboS1..ComboS4
    std::array<QComboBox*, 5> ComboTA{};  // ComboT1..ComboT4
    QCheckBox* CHilbert;
    QComboBox* CHSrc;
    QComboBox* CHDest;
    std::array<QCheckBox*, 7> CS{};  // [1..6]
    std::array<QSlider*, 7> TS{};
    std::array<QLabel*, 7> LS{};
    QLabel* LNPTS;

    // The main window's status label follows every switch.
    std::function<void()> StatusChanged;

    void LoadControls();
    void UpdateStatusText();
    void UpdateSmoothingLabels();
    void ShowCount();
    void ComboAPChange();
    void ComboSChange();
    void ComboTChange();
    void Button1Click();
    void CheckA1Click() { CheckAClick(1); }
    void CheckA2Click() { CheckAClick(2); }
    void CheckA3Click() { CheckAClick(3); }
    void CheckA4Click() { CheckAClick(4); }
    // The box of autosave row K (1..4).
    QCheckBox* AutoSaveBox(int k) const;
    void ComboSAChange(int k);
    void ComboTAChange(int k);
    void CHilbertClick();
    void CHSrcChange();
    void CHDestChange();
    void SmoothChange(int n);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Row K's box: its slot follows the tick.
    void CheckAClick(int k);
    bool Updating = false;
};

inline TFormAA* FormAA = nullptr;

}  // namespace quib
