// instrument/gui/FPower.h
#pragma once
#include <QWidget>

#include <array>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QSlider;

namespace quib {

// "QUIB Power Levels": the transmit and LO levels of the built-in instruments set with sliders
// and the mouse wheel, and nine memories of the transmit level. A top-level window with its own
// task-bar button, created once and only hidden when closed. Every change goes to the instrument
// at once, unless a single sweep runs.
class TFPower : public QWidget {
    Q_OBJECT
public:
    explicit TFPower(QWidget* parent = nullptr);
    ~TFPower() override;

    QGroupBox* GroupTX;   // "TX Level"
    QSlider* TrackTX;     // 351..850: tenths of dB above -85 dB
    QLabel* LTX;          // "Attenuation = ..."; the wheel steps the code while the pointer is on it
    QLabel* LDTX;         // "Level = <hex code>"
    QGroupBox* GroupLO;   // "LO Level"
    QSlider* TrackLO;
    QLabel* LLO;
    QLabel* LDLO;
    QCheckBox* CheckBox1;  // takes the focus away from the sliders; never shown
    QMenu* PopupLevel;     // the TX label's menu
    std::array<QAction*, 10> sl{};  // "Save Level" 1..9 (entry 0 unused)
    std::array<QAction*, 10> rl{};  // "Recall Level" 1..9
    QAction* hlres;                 // "high resolution"

    // A top-level window with a task-bar button of its own, owned by no other window.
    void CreateParams();
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    void FormKeyPress(int key);
    void TrackTXChange();
    void TrackLOChange();
    void LTXMouseEnter(QLabel* label);
    void LTXMouseLeave();
    void FormMouseWheelUp();
    void FormMouseWheelDown();
    void sl1Click(int n);
    void rl1Click(int n);
    void hlresClick();
    void UpdateLevelMemoryCaptions();

    // The label the wheel acts on: LTX, LLO or none.
    QLabel* LabelUnderMouse() const { return MouseLabel; }

signals:
    // The "high resolution" item changed here; the main window's twin item follows it.
    void HighResolutionChanged(bool on);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowTXTexts();
    void ShowLOTexts();
    // Puts a slider to a code's level without running its change handler.
    void SetSliderFromCode(QSlider* slider, int32_t code);
    void Wheel(bool up);

    QLabel* MouseLabel = nullptr;
};

// The window of the run, while it exists.
inline TFPower* FPower = nullptr;

}  // namespace quib
