// measure/gui/FormSA.h
#pragma once
#include "measure/SweepSettings.h"
#include "measure/gui/SetupWindow.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QStatusBar;

namespace quib {

// "Spectrum Analyzer Sweep Settings": in place of the sweep settings dialog in the
// spectrum-analyzer mode, the point count and time per point with the same rules, and the
// resolution bandwidth (the capture rate), the frequency scheme of receiver and generator and
// the frequency and level offsets.
class TFormSA : public TSetupWindow {
    Q_OBJECT
public:
    explicit TFormSA(QWidget* parent = nullptr);
    ~TFormSA() override;

    QGroupBox* GroupSweep;   // "Sweep Control"
    QLineEdit* EditNPts;
    QSlider* TrackTime;      // 0..400
    QLabel* LTperPoint;
    QLabel* Label2;
    QLabel* Label6;          // "Resolution Bandwidth ="
    QComboBox* ComboRes;
    QLabel* LResError;
    QGroupBox* GroupGeneral; // "General"
    QComboBox* ComboSA;
    QLineEdit* Edit1;        // "Frequency Offset TX to RX", MHz
    QLineEdit* Edit2;        // "Level Offset ", dB
    QGroupBox* GroupProgress;
    QCheckBox* CheckPBar;
    QCheckBox* CheckPText;
    QFrame* ShapeC;
    QStatusBar* StatusBar1;

    // Opens the dialog over the disabled main window.
    void Open();

    void FormCreate();
    void FormShow() override;
    void FormClose() override;
    void EditNPtsChange();
    void TrackTimeChange();
    void ComboResChange();
    void ComboSAChange();
    void Edit1Change();
    void Edit2Change();
    void CheckPBarClick();
    void CheckPTextClick();
    void ShapeCMouseDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowStatus(const std::string& text);

    bool Filling = false;
};

inline TFormSA* FormSA = nullptr;

}  // namespace quib
