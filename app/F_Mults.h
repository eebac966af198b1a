// app/F_Mults.h
#pragma once
#include <QWidget>

class QComboBox;
class QLabel;
class QStatusBar;

namespace quib {

// "Clock Multipliers Quick Change": the clock multipliers of the two DDS generators of a built-in
// instrument, and for model 3 its clock premultiplier, without the hardware setup. Each factor is
// checked against the DDS chip; the resulting maximum clock is shown in black, magenta above
// 400 MHz and red above 750 MHz; "auto" switches to the automatic clock multipliers. Opened with
// F9 (model 3, no sweep running).
class TF_Mults : public QWidget {
    Q_OBJECT
public:
    explicit TF_Mults(QWidget* parent = nullptr);
    ~TF_Mults() override;

    QComboBox* ComboBox5;  // "LO Multiplier": "1" .. "20", "auto"
    QComboBox* ComboBox6;  // "RF Multiplier"
    QComboBox* ComboPre;   // "Premultiplier", model 3 only
    QLabel* Label4;        // "Maximum Clock = "
    QLabel* Label5;        // the value, "auto" or "error"
    QStatusBar* StatusBar1;

    void FormActivate();
    void ComboBox5Change();
    void ComboBox6Change();
    void ComboPreChange();
    void ApplyPremultiplier();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MultiplierChange(bool lo);
    void ShowMaximumClock(bool withAutoPremultiplier);
    void CopyStopOverClock();
    void ShowAutoWindow();
    bool Initialising = false;
};

inline TF_Mults* F_Mults = nullptr;

}  // namespace quib
