// display/gui/FormAy.h
#pragma once
#include "display/traces/TraceScale.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace quib {

// The trace scale dialog: value per division and its unit, reference level and position,
// divisions and reference lines of trace Traces.ScaleTrace, or for a polar trace the radial and
// angular divisions and (radar) the start and stop angles. Every accepted entry goes into the
// trace's settings at once and the Changed callback refreshes the main window, so the diagram
// follows while the dialog is open. Modal, created per use.
class TFormAy : public QDialog {
    Q_OBJECT
public:
    explicit TFormAy(QWidget* parent = nullptr);
    ~TFormAy() override;

    QLineEdit* Edit1;      // value per division
    QComboBox* ComboBox2;  // its unit, "/Div"
    QLabel* Label2;        // "Y-Range = " / "R-Range = "
    QLineEdit* Edit2;      // reference (centre) level
    QComboBox* ComboBox1;  // its unit
    QLabel* Label5;
    QLineEdit* Edit3;      // reference position
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* Edit4;      // y divisions
    QLineEdit* EditR;      // radial divisions
    QLabel* Label7;
    QLineEdit* Edit5;      // reference lines
    QLineEdit* Edit6;
    QLineEdit* EditPhi;    // angular divisions
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label1;
    QLineEdit* EditPhi1;   // radar start and stop angles, degrees
    QLineEdit* EditPhi2;
    QLabel* LPhi1;
    QLabel* LPhi2;
    QMenu* PopupExport;
    QAction* ALLtraces1;
    QAction* allvisibletraces1;

    double UnitFactor = 1;
    bool IsPolar = false;
    bool IsRadar = false;

    // What the main window does after an entry: labels refreshed (and with Relayout, the
    // format labels rewritten and the window laid out after an export).
    std::function<void(bool relayout)> Changed;

    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();
    void EditRChange();
    void EditPhiChange();
    void Edit5Change();
    void Edit6Change();
    void EditPhi1Change();
    void EditPhi2Change();
    void ComboBox1Change();
    void ComboBox2Change();
    void ALLtraces1Click();
    void allvisibletraces1Click();

protected:
    void done(int result) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void LoadControls();
    void SetUnitItem(int32_t item);
    // One entry: taken, or refused with the error beep and the edit marked.
    bool Enter(QLineEdit* edit, TScaleField field, bool focusOnReject = false);
    void ShowRange(bool radial);
    void Notify(bool relayout = false);
    int32_t Trace = 0;
    bool Typing = false;  // the entry comes from a key, not from leaving the edit
};

}  // namespace quib
