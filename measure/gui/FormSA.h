// measure/gui/FormSA.h
#pragma once
#include "measure/gui/SweepDialog.h"

class QComboBox;

namespace quib {

// "Spectrum Analyzer Sweep Settings": in place of the sweep settings dialog in the
// spectrum-analyzer mode, the point count and time per point with the same rules, and the
// resolution bandwidth (the capture rate), the frequency scheme of receiver and generator and
// the frequency and level offsets.
class TFormSA : public TSweepDialog {
    Q_OBJECT
public:
    explicit TFormSA(QWidget* parent = nullptr);
    ~TFormSA() override;

    QLabel* Label6;          // "Resolution Bandwidth ="
    QComboBox* ComboRes;
    QLabel* LResError;
    QGroupBox* GroupGeneral; // "General"
    QComboBox* ComboSA;
    QLineEdit* Edit1;        // "Frequency Offset TX to RX", MHz
    QLineEdit* Edit2;        // "Level Offset ", dB

    void FormCreate();
    void FormShow() override;
    void FormClose() override;
    void ComboResChange();
    void ComboSAChange();
    void Edit1Change();
    void Edit2Change();

protected:
    void PointCountChanged() override;
};

inline TFormSA* FormSA = nullptr;

}  // namespace quib
