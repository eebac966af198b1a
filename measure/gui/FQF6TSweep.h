// measure/gui/FQF6TSweep.h
#pragma once
#include "measure/gui/SweepDialog.h"

class QComboBox;

namespace quib {

// "QF6T Sweep Settings": the second family's point count, converter averaging, rate, phase-step
// ("FFT") order, settling time and harmonic, with the acquisition mode and the times they give
// (measure/QF6TSweepSettings.h), and the main window's progress display. The time slider of the
// built-in analyzer's dialog has no place here: the converter settings make the time. A
// rejected entry keeps the dialog open until a valid one is made.
class TFQF6TSweep : public TSweepDialog {
public:
    explicit TFQF6TSweep(QWidget* parent = nullptr);
    ~TFQF6TSweep() override;

    QLineEdit* EditAverage;
    QComboBox* ComboRate;
    QComboBox* ComboFFT;
    QLineEdit* EditSettling;
    QComboBox* ComboHarmonic;
    QLabel* LabelSweep;

    void FormShow() override;
    bool FormCloseQuery() override { return Valid; }
    void FormClose() override;
    void EditAverageChange();
    void EditSettlingChange();
    void ComboRateChange();
    void ComboFFTChange();
    void ComboHarmonicChange();
    // The acquisition mode and the times shown.
    void UpdateSweepTime();

protected:
    void PointCountChanged() override { UpdateSweepTime(); }

private:
    void Refuse(QLineEdit* edit, const std::string& status);
    bool Valid = true;
};

// The dialog of the run, while it exists.
inline TFQF6TSweep* FQF6TSweep = nullptr;

}  // namespace quib
