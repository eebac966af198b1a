// measure/gui/SweepDialog.h
#pragma once
#include "measure/SweepSettings.h"
#include "measure/gui/SetupWindow.h"

#include <string>

class QCheckBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QStatusBar;

namespace quib {

// What the two sweep settings dialogs (network and spectrum analyzer) share: the point count
// and the time slider of the group "Sweep Control", the group "Sweep Progress Display" and the
// status bar, with their handlers. Each works modelessly over the disabled main window.
class TSweepDialog : public TSetupWindow {
    Q_OBJECT
public:
    TSweepDialog(TSweepDialogKind kind, QWidget* parent);

    QGroupBox* GroupSweep;     // "Sweep Control"
    QLineEdit* EditNPts;
    QSlider* TrackTime;
    QLabel* LTperPoint;
    QLabel* Label2;
    QGroupBox* GroupProgress;  // "Sweep Progress Display"
    QCheckBox* CheckPBar;
    QCheckBox* CheckPText;
    QFrame* ShapeC;
    QStatusBar* StatusBar1;

    // Opens the dialog over the disabled main window.
    void Open();

    // The point count typed (or set by other subsystems, which then call this).
    void EditNPtsChange();
    void TrackTimeChange();
    void CheckPBarClick();
    void CheckPTextClick();
    void ShapeCMouseDown();

protected:
    // The rows of "Sweep Control" below the slider start at this row of its layout.
    QGridLayout* SweepLayout;
    static constexpr int FirstFreeRow = 4;

    // What a new point count needs besides the timing.
    virtual void PointCountChanged() {}
    // The progress controls from the settings.
    void FillProgressControls();
    // The closing steps of both dialogs; the network dialog also refreshes the frequency meter.
    void FinishClose(bool updateFrequencyMeter);
    void ShowStatus(const std::string& text);
    // Puts the slider where the timing left it, without running its handler.
    void SetSlider(int32_t position);
    void ShowTiming(const TTimeSliderResult& result);

    bool eventFilter(QObject* watched, QEvent* event) override;

    bool Filling = false;  // set while the dialog fills its own controls

private:
    TSweepDialogKind Kind;
};

}  // namespace quib
