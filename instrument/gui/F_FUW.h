// instrument/gui/F_FUW.h
#pragma once
#include "instrument/FirmwareWizard.h"

#include <QDialog>

class QListWidget;
class QPushButton;
class QStatusBar;

namespace quib {

// The Firmware Upgrade Wizard: leads the user through checking, flashing and verifying the
// analyzer's firmware, then through unplugging and reconnecting it. Created once; shown modally
// by the main window. Its modal result mrAbort (3) tells the main window to end the program.
class TF_FUW : public QDialog, public TFirmwareWizardView {
    Q_OBJECT
public:
    explicit TF_FUW(QWidget* parent = nullptr);
    ~TF_FUW() override;

    QListWidget* ListBox1;    // the instructions
    QPushButton* BOK;
    QPushButton* BAbort;
    QStatusBar* StatusBar1;   // the flashing progress
    TFirmwareWizard Wizard;

    void FormCreate();
    void FormActivate();
    void FormShow();
    void BOKClick();
    void BAbortClick();
    void FormKeyPress(int key);
    bool FormCloseQuery();

    void ClearList() override;
    void AddLine(const std::string& text) override;
    void ShowButtons(bool okVisible, bool abortVisible) override;
    void ShowStatus(const std::string& text) override;
    void CloseWizard(int modalResult) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};

// The wizard of the run, while it exists.
inline TF_FUW* F_FUW = nullptr;

}  // namespace quib
