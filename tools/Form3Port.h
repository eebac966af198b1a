// tools/Form3Port.h
#pragma once
#include "tools/ThreePort.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace quib {

// "3-Port Analyzer": works on the three-port matrix of data spaces 14..22. "Reduce to 2 -Port"
// turns a device with one single-ended port and a balanced pair into a two-port in differential
// or common mode (as behind an ideal 1:1 balun) into the display and the two-port buffer;
// "Renormalize to new Impedances" moves the matrix to new port reference impedances. It lives
// for the whole run.
class TForm3Port : public QWidget {
    Q_OBJECT
public:
    explicit TForm3Port(QWidget* parent = nullptr);
    ~TForm3Port() override;

    QTabWidget* PageControl1;
    // Reduce to 2 -Port.
    QComboBox* C_Orientation;   // "balanced inputs", "balanced outputs"
    QComboBox* C_Ports_SE_In;   // balanced outputs: which port is the input
    QComboBox* C_Ports_Bal_In;  // balanced inputs: which pair is the input
    QComboBox* CMode;           // "differential mode", "common mode"
    QWidget* Bal_In;            // the balun picture of balanced inputs
    QWidget* Bal_Out;           // ... of balanced outputs
    QLabel* L_In1;
    QLabel* L_In2;
    QLabel* L_Out;
    QLabel* L_In;
    QLabel* L_Out1;
    QLabel* L_Out2;
    QLabel* LM1;                // the pair's signs: "-" differential, "+" common mode
    QLabel* LM2;
    QPushButton* Button1;       // "calculate"
    // Renormalize to new Impedances: [1..3] from and to per port.
    std::array<QLineEdit*, 4> F{};
    std::array<QLineEdit*, 4> T{};
    QLabel* LErr;
    QPushButton* Button2;       // "Renormalize"

    TPortAssignment Assignment;

    void UpdatePortAssignment();
    // "calculate".
    void ReduceToTwoPort();
    // "Renormalize": False when an entry was refused (LErr says which).
    bool Button2Click();
    // Every port to 50 ohms.
    bool ResetTo50Ohm();
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

inline TForm3Port* Form3Port = nullptr;

}  // namespace quib
