// display/gui/FormMarker.h
#pragma once
#include "state/FloatTypes.h"

#include <QWidget>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QTimer;

namespace quib {

class TWheelEdit;

// "Absolute Marker Values:": one frequency marker on one trace in detail. The frequency can be
// typed or stepped from sweep point to sweep point with the wheel; "ext. info" lists S, VSWR, Z,
// Y and the series and parallel equivalents; in spectrum-analyser mode "Track Marker" makes the
// marker the tracked one. A window of its own (no owner), so it has its own task-bar entry.
class TFormMarker : public QWidget {
    Q_OBJECT
public:
    explicit TFormMarker(QWidget* parent = nullptr);
    ~TFormMarker() override;

    int32_t Trace = 1;
    int32_t Marker = 1;
    double LastFreq = 0;
    TComplex LastValue;
    bool Updating = false;  // set while the window writes its own controls
    std::string ReadoutText;

    TWheelEdit* EditF;
    QComboBox* ComboCU;   // "Hz", "kHz", "MHz", "GHz"
    QCheckBox* CExt;      // "ext. info"
    QCheckBox* CTrack;    // "Track Marker"
    QLabel* Label3;       // "Max Marker Indicator = " ...
    QComboBox* ComboBox1; // the indicator character, 256 codes
    QLabel* Label1;       // the readout
    QTimer* Timer;        // 50 ms while shown
    QMenu* PopupMarker;
    QAction* copytoclipboard1;

    // Shows trace T's marker M, the frequency editable only for a normal marker, in front.
    void ShowMarker(int32_t trace, int32_t marker, bool editable);
    void Refresh(bool refreshEdit);
    void EditFChange();
    void EditFMouseWheelUp();
    void EditFMouseWheelDown();
    void ComboCUChange();
    void CExtClick();
    void CTrackClick();
    void ComboBox1Change();
    void copytoclipboard1Click();
    void TimerTimer();
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Closing keeps the place (shared with the time-marker window) and fronts the main window.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void StepFrequency(bool up);
    void FitHeight();
};

// While the marker readout window is the active window, dragging a marker on the main window
// does nothing.
bool MarkerWindowActive();

}  // namespace quib
