// tools/UTXLevel.h
#pragma once
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace quib {

// "TX Reference Level": the output level in dBm at 0 dB attenuation (Instrument.MaxTX_Power),
// whether levels show as attenuation or as absolute level (ShowAttenuation), and whether the
// main window shows its level label (ShowLevel). Keeps no state of its own; every change refreshes
// the level labels at once.
class TFTXLevel : public QWidget {
    Q_OBJECT
public:
    explicit TFTXLevel(QWidget* parent = nullptr);
    ~TFTXLevel() override;

    QLineEdit* EPWR;       // dBm at 0 dB attenuation
    QLabel* Label1;        // "dBm reference level for 0 dB attenuation"
    QCheckBox* CheckAbs;   // "Display relative attenuation only"
    QCheckBox* CheckShow;  // "Show level label in main window"

    void FormActivate();
    void EPWRChange();
    void CheckAbsClick();
    void CheckShowClick();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool Filling = false;  // set while the window fills its own controls
};

// The one window of the run, while it exists.
inline TFTXLevel* FTXLevel = nullptr;

}  // namespace quib
