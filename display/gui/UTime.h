// display/gui/UTime.h
#pragma once
#include "display/timedomain/TimeSettings.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;

namespace quib {

// "Time Domain Settings": how the time-domain view of one trace (TraceIndex) is computed and
// labelled. The window only stores the settings; the transform and the main window's time
// labels go through the time-domain view the main window registers.
class TFormTime : public QWidget {
    Q_OBJECT
public:
    explicit TFormTime(QWidget* parent = nullptr);
    ~TFormTime() override;

    int32_t TraceIndex = 1;
    double NyquistRange = 0;  // s, at the last show or activation

    QComboBox* ComboSource;
    QComboBox* ComboMode;
    QComboBox* ComboTPF;
    QComboBox* ComboWindow;
    QComboBox* ComboScale;
    QComboBox* ComboTU;
    QLineEdit* EditST;
    QLineEdit* EditET;
    QLineEdit* EditSG;
    QLineEdit* EditEG;
    QLineEdit* EditK;
    QCheckBox* CheckBox1;   // "/2"
    QCheckBox* CheckGate;
    QLabel* Label4;         // the window's caption
    QLabel* Label5;         // the gate edits' captions
    QLabel* Label7;
    QLabel* Label8;         // the gate's unit, beside its start edit
    QLabel* LabelStopUnit;  // and beside its stop edit
    QLabel* Label10;        // start and stop as lengths
    QLabel* Label11;
    QLabel* LNyquist;
    QFrame* Panel1;         // the gate part
    QMenu* PopupNyquist;
    QAction* setNyquistlimit1;  // "Set Nyquist Range"

    void LoadTraceSettings();
    void UpdateFormMain();
    void ComboSourceChange();
    void ComboModeChange();
    void ComboTPFChange();
    void ComboWindowChange();
    void ComboScaleChange();
    void ComboTUChange();
    void EditSTChange();
    void EditETChange();
    void EditSGChange();
    void EditEGChange();
    void EditKChange();
    void CheckBox1Click();
    void CheckGateClick();
    void setNyquistlimit1Click(QLineEdit* from);
    void FormShow();
    // Keeps the settings as they are before the window opens for trace N (and before that
    // opening changes the trace's source): Escape puts them back, the close button keeps what
    // was set. The window already open for another trace keeps that trace's as well.
    void KeepSettingsForCancel(int32_t n);
    // Escape: every setting as it was before the window opened, then the window closes.
    void CancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int32_t UnitIndex = 2;  // the unit the edits are written in
    std::optional<TTimeDomainSettingsCopy> SettingsBeforeOpen;
    void WriteTimeEdits();
    void EditTimeChange(QLineEdit* edit, bool stop);
    void EditGateChange(QLineEdit* edit, bool stop);
    void ShowLengths();
    void ShowDftControls();
    void ShowLowPass();
};

// The one settings window, created with the main window.
extern TFormTime* FormTime;

}  // namespace quib
