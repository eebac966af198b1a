// measure/gui/FormSettings.h
#pragma once
#include "measure/SweepSettings.h"
#include "measure/gui/SetupWindow.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QStatusBar;

namespace quib {

// "QUIB Sweep Settings": the point count and the time per point of the network analyzer's
// sweep, the offset-frequency mode and the main window's progress display. Works modelessly
// over the disabled main window. Other subsystems set EditNPts and call EditNPtsChange to change
// the point count, and call TrackTimeChange to recompute the timing of the stored position.
class TFormSettings : public TSetupWindow {
    Q_OBJECT
public:
    explicit TFormSettings(QWidget* parent = nullptr);
    ~TFormSettings() override;

    QGroupBox* GroupSweep;     // "Sweep Control"
    QLineEdit* EditNPts;
    QSlider* TrackTime;        // 0..430
    QLabel* LTperPoint;
    QLabel* Label2;
    QLabel* LWanted;
    QLineEdit* EWanted;
    QComboBox* COfs;
    QGroupBox* GroupProgress;  // "Sweep Progress Display"
    QCheckBox* CheckPBar;
    QCheckBox* CheckPText;
    QFrame* ShapeC;
    QStatusBar* StatusBar1;
    QMenu* PopupSweep;
    QAction* MOfsVis;
    QAction* NION;
    QAction* SetFast;
    QAction* SetSlow;
    QAction* Fast;
    QAction* Slow;

    // Opens the dialog over the disabled main window.
    void Open();

    void FormCreate();
    void FormActivate();
    void FormShow() override;
    void FormClose() override;
    void EditNPtsChange();
    void TrackTimeChange();
    void EWantedKeyPress();
    void NIONClick();
    void SetFastClick();
    void SetSlowClick();
    void FastClick();
    void SlowClick();
    void MOfsVisClick();
    void COfsChange();
    void CheckPBarClick();
    void CheckPTextClick();
    void ShapeCMouseDown();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowTiming(const TTimeSliderResult& result);
    void SetSlider(int32_t position);
    void ShowStatus(const std::string& text);
    void CompleteNumericInput();

    bool Filling = false;  // set while the dialog fills its own controls
};

// The dialog of the run, while it exists.
inline TFormSettings* FormSettings = nullptr;

}  // namespace quib
