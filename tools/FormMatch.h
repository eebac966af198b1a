// tools/FormMatch.h
#pragma once
#include "tools/MatchingNetworks.h"

#include <QWidget>

#include <array>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace quib {

class TWheelEdit;

// The drawing of one L-network: the port on one side, the device on the other, the series
// element between them and the shunt element at one end, each an inductor or a capacitor.
class TLNetworkPicture : public QWidget {
public:
    TLNetworkPicture(bool portOnLeft, QWidget* parent);
    bool Shown = false;
    bool SeriesInductor = true;
    bool ShuntInductor = true;
    bool ShuntAtPort = true;  // family A: the shunt element at the port side
    // The drawing of the variant, or nothing.
    void ShowVariant(int32_t kind);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool PortOnLeft;
};

// "Recalculate to new source and load conditions": the measured two-port recalculated for new
// port terminations (a resistance with a parallel capacitance each), shown in data spaces 0..3;
// and the lossless L-networks at one frequency that match port 1 to the device input and the
// device output to port 2, one variant of each drawn with its element values. It lives for the
// whole run.
class TFormMatch : public QWidget {
    Q_OBJECT
public:
    explicit TFormMatch(QWidget* parent = nullptr);
    ~TFormMatch() override;

    TWheelEdit* Edit1;     // R1
    TWheelEdit* Edit2;     // C1
    TWheelEdit* Edit3;     // R2
    TWheelEdit* Edit4;     // C2
    QLineEdit* Edit6;      // Rin
    QLineEdit* Edit7;      // Cin
    QLineEdit* Edit8;      // Rout
    QLineEdit* Edit9;      // Cout
    QLineEdit* Wf;         // network frequency, MHz
    QComboBox* ComboBox1;  // "Ohm"/"kOhm" of R1
    QComboBox* ComboBox2;  // "pF"/"nF"/"uF" of C1
    QComboBox* ComboBox3;
    QComboBox* ComboBox4;
    QComboBox* ComboBox5;  // of Rin
    QComboBox* ComboBox6;  // of Cin
    QComboBox* ComboBox8;  // of Rout
    QComboBox* ComboBox9;  // of Cout
    QComboBox* CVI;        // input network variant "1".."4"
    QComboBox* CVO;        // output network variant
    TLNetworkPicture* InputNetwork;
    TLNetworkPicture* OutputNetwork;
    QLabel* LInShunt;      // "Lp = ..." / "Cp = ..."
    QLabel* LInSeries;     // "Ls = ..." / "Cs = ..."
    QLabel* LOutShunt;
    QLabel* LOutSeries;
    QMenu* PopupMenu1;     // of the port edits
    QAction* Lock1;        // "Lock Zout to Zin" / "Unlock"

    TTermination Port1, Port2, Input, Output;
    double FrequencyMHz = 100;
    bool InputError = false;   // an edit holds no number: the window does not close
    bool Locked = false;
    std::array<double, 5> WheelSteps{0, 10, 1, 10, 1};  // [1..4] of Edit1..Edit4

    void ReadValues();
    void Recalculate();
    void UpdateNetworks();
    // Change or exit of an edit: a number (a resistance not below 0) goes into the values and
    // everything is recalculated; no number beeps, keeps the focus there and blocks closing.
    void EditChange(QLineEdit* edit);
    void WfChange();
    void Lock1Click();
    // A click on a group box or a label of the window: the lock renewed, everything read and
    // recalculated (after a new sweep this brings the display up to date).
    void FormClick();
    // Mouse wheel over Edit1..Edit4 (N): plus or minus its step.
    void WheelStep(int n, bool up);
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetLock(bool on);
    void ShowNetwork(const TLNetworks& networks, int32_t variant, TLNetworkPicture* picture, QLabel* shunt,
                     QLabel* series);
    bool IsResistance(const QLineEdit* edit) const;
    int PopupEdit = 0;       // the edit (1..4) the popup was opened on
    bool Filling = false;
};

inline TFormMatch* FormMatch = nullptr;

}  // namespace quib
