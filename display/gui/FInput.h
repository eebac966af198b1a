// display/gui/FInput.h
#pragma once
#include <QDialog>

#include <cstdint>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quib {

// The level entry: one value in the unit of a trace's display format, with the SI prefix chosen
// from a list. The caller sets the fields, shows the window modally (exec answers 1 for Ok, 3
// for Abort) and reads Value, in base units, and TraceChoice back.
class TFInput : public QDialog {
    Q_OBJECT
public:
    explicit TFInput(QWidget* parent = nullptr);

    QLineEdit* EVal;
    QComboBox* CUnit;
    QPushButton* BOK;
    QPushButton* BAbort;
    QLabel* LBT;        // hidden
    QComboBox* CTrace;  // hidden, "1" .. "6"

    int32_t Trace = 0;  // 1..6; any other value leaves the window as it was
    double Value = 0;
    double UnitFactor = 1;
    int32_t TraceChoice = 1;
    std::string TitleText;
    std::string LabelText;
    bool Invalid = false;

    // Fills the unit list and the edit from the fields; runs whenever the window is shown.
    void FormActivate();
    void EValChange();
    void CUnitChange();
    void CTraceChange();
    void BOKClick();
    void BAbortClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int32_t LowestStep = 0;
};

}  // namespace quib
