// app/FormQF6TSetUp.h
#pragma once
#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace quib {

class TFormMain;

// "QF6T Instrument Setup": the second family's interface (its parallel port or its USB
// interface, started again when the choice changes), port address, DDS clock, which detector
// measures the thru in each direction and which are expected, the test box, its switch lines and
// delay, the transverter scaling, the minimum settling time, the attenuator and the default
// master calibration file. Each entry takes effect at once; a number that does not convert beeps
// and keeps the old setting. The settings go to "QF6T.ini" with the program's other settings.
class TFqf6tSetUp : public QDialog {
public:
    explicit TFqf6tSetUp(TFormMain& main);
    ~TFqf6tSetUp() override;

    QTabWidget* Pages;
    QComboBox* ComboInterface;
    QLabel* LabelLPT;
    QLineEdit* EditLPT;
    QPushButton* ButtonTestLPT;
    QLineEdit* EditClock;
    QLabel* LabelDet1;
    QLabel* LabelDet2;
    QCheckBox* CheckM1;
    QCheckBox* CheckM2;
    QCheckBox* CEX1;
    QCheckBox* CEX2;
    QCheckBox* CheckM1R;
    QCheckBox* CheckM2R;
    QComboBox* ComboSBox;
    QLineEdit* ESBox;
    QComboBox* ComboSNum;
    QLineEdit* EditMin;
    QLineEdit* EScale;
    QLineEdit* EOffs;
    QComboBox* ComboAlt;
    QLabel* LabelAlt;
    QCheckBox* CheckAtt;
    QComboBox* CAtt;
    QLineEdit* EditMC;
    QPushButton* ButtonMC;
    QStatusBar* StatusBar1;

    // The controls from the settings (every activation).
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();
    void reject() override;

    void ComboInterfaceChange();
    void EditLPTChange();
    void ButtonTestLPTClick();
    void EditClockChange();
    void CheckMClick(bool reverse, int detector);
    void CEXClick();
    void ComboSBoxChange();
    void ESBoxChange();
    void ComboSNumChange();
    void ComboAltChange();
    void EScaleChange();
    void EOffsChange();
    void EditMinChange();
    void CAttChange();
    void CheckAttClick();
    void EditMCChange();
    void ButtonMCClick();
    // Looks for the detectors on the parallel port again and restarts their converters at the
    // rate setting; nothing without a port there.
    void InitADCs();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowDetectors();
    void Refuse(QLineEdit* edit);
    void ShowStatus(const std::string& text);
    void ApplyAttenuator();
    TFormMain& Main;
    bool Filling = false;
};

// The dialog of the run, while it exists.
inline TFqf6tSetUp* Fqf6tSetUp = nullptr;

// A master calibration name the program keeps for its own files (compared without the folder,
// in any case).
bool IsReservedMasterCalName(const std::string& name);

}  // namespace quib
