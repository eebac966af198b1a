// measure/gui/FormSettings.h
#pragma once
#include "measure/gui/SweepDialog.h"

class QAction;
class QComboBox;
class QMenu;

namespace quib {

// "QUIB Sweep Settings": the point count and the time per point of the network analyzer's
// sweep, the offset-frequency mode and the main window's progress display. Other subsystems set
// EditNPts and call EditNPtsChange to change the point count, and call TrackTimeChange to
// recompute the timing of the stored position.
class TFormSettings : public TSweepDialog {
    Q_OBJECT
public:
    explicit TFormSettings(QWidget* parent = nullptr);
    ~TFormSettings() override;

    QLabel* LWanted;
    QLineEdit* EWanted;
    QComboBox* COfs;
    QMenu* PopupSweep;
    QAction* MOfsVis;
    QAction* NION;
    QAction* SetFast;
    QAction* SetSlow;
    QAction* Fast;
    QAction* Slow;

    void FormCreate();
    void FormActivate();
    void FormShow() override;
    void FormClose() override;
    void EWantedKeyPress();
    void NIONClick();
    void SetFastClick();
    void SetSlowClick();
    void FastClick();
    void SlowClick();
    void MOfsVisClick();
    void COfsChange();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// The dialog of the run, while it exists.
inline TFormSettings* FormSettings = nullptr;

}  // namespace quib
