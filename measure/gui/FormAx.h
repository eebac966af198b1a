// measure/gui/FormAx.h
#pragma once
#include "measure/FrequencyAxis.h"
#include "measure/gui/SetupWindow.h"

#include <string>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace quib {

// "Input": the sweep range by start and stop or by centre and span, each in its own unit; the
// sweep mode; the divisions or ticks of the frequency axis; the wheel steps of the main window's
// frequency labels; and the two grid generators of its pop-up menu. Modeless. The zoom, the
// data-file readers, remote control and the main window's menus call its handlers.
class TFormAx : public TSetupWindow {
    Q_OBJECT
public:
    explicit TFormAx(QWidget* parent = nullptr);
    ~TFormAx() override;

    QLineEdit* EditL;      // "Start"
    QLineEdit* EditR;      // "Stop"
    QComboBox* ComboFU;
    QLineEdit* EditC;      // "Center"
    QComboBox* ComboCU;
    QLineEdit* EditS;      // "Span"
    QComboBox* ComboSU;
    QComboBox* ComboSType; // "Sweep Mode"
    QLabel* Label5;        // "# X-Divisions"
    QLineEdit* EditDivs;
    QComboBox* ComboTicks;
    QPushButton* Button1;  // "OK"
    QGroupBox* GroupWheel; // "Mouse Wheel Increments for ..."
    QLineEdit* EditCI;
    QLineEdit* EditSI;
    QLabel* LUC;
    QLabel* LUS;
    QFrame* Panel1;
    QFrame* Panel2;
    QMenu* PopupAdjust;
    QAction* Adjustfrequencygridforminimumspikes1;
    QAction* Generatefrequencygridformastercalibration1;

    void FormCreate();
    void FormShow() override;
    void FormActivate();
    void FormClose() override;
    void FormHide() override;
    void Button1Click();
    // The range edits: run on every change and when the edit is left.
    void EditLExit();
    void EditRExit();
    void EditCExit();
    void EditSExit();
    void ComboFUChange();
    void ComboCUChange();
    void ComboSUChange();
    void EditCIChange();
    void EditSIChange();
    void EditDivsExit();
    void ComboTicksChange();
    void ComboSTypeChange();
    void Adjustfrequencygridforminimumspikes1Click();
    void Generatefrequencygridformastercalibration1Click();

    // The dialog shows the current settings without running its handlers.
    void UpdateFields();
    // What follows every change of the range.
    void ApplyRange();
    void ShowSweepTypeControls();
    // Start and stop in unit Unit (0 Hz .. 3 GHz) into the edits and applied; KeepUnit selects
    // the previous unit again afterwards.
    void SetStartStop(int32_t unit, bool keepUnit, double start, double stop);
    void SetFilling(bool value) { Filling = value; }
    // Text into the start (1), stop (2), centre (3) or span (4) edit, applied as when the user
    // leaves it.
    void SetAxisField(int32_t field, const std::string& text);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void RangeEditChange(TAxisField field);
    void FillFields();
    void FixHeight();
    void RefuseEdit(QLineEdit* edit);
    void SelectUnit(QComboBox* combo, int32_t index);
    TAxisTexts Texts() const;

    bool Filling = false;
    bool HidingForList = false;
};

inline TFormAx* FormAx = nullptr;

}  // namespace quib
