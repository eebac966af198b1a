// scripting/FCalc.h
#pragma once
#include "scripting/calc/CalcWorkspace.h"

#include <QWidget>

class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTreeWidget;

namespace quib {

// "Complex Calculator": statements typed into the command box are echoed into the history and
// evaluated against a workspace of named variables shown in a list. The calculator itself is
// TCalcSession; the window shows its history and its workspace. One instance, created on first
// use: shown by the main menu, or hidden for the realtime expression label, which then writes no
// history.
class TFCalc : public QWidget, public TWorkspaceListView, public TCalcSession {
    Q_OBJECT
public:
    explicit TFCalc(QWidget* parent = nullptr);
    ~TFCalc() override;

    QTextEdit* Output;            // "History": read-only, bold
    QPlainTextEdit* InputString;  // "Command": blue; Enter evaluates
    QPushButton* EvalButton;      // "Eval"
    QTabWidget* Tabs;
    QTreeWidget* ListView1;       // tab "Workspace": "Variable", "Value"
    QMenu* PopupHist;             // "Clear"
    QMenu* PopupCMD;              // "Reset Workspace", "Clear History", "Help", "Exit"
    QMenu* PopupWS;               // "Reset"

    void EvalButtonClick();
    void FormActivate();
    // Up with an empty box brings the last input back (caret at its end); Down empties the box.
    void InputStringKeyDown(int key);

    // The workspace's list.
    void AppendRow(const std::string& name, const std::string& value) override;
    void SetRowValue(int32_t row, const std::string& value) override;
    void DeleteRow(int32_t row) override;
    void ClearRows() override;

protected:
    void WriteHistory(const std::string& text, THistoryColor color) override;
    void ClearHistory() override;
    void CloseCalculator() override;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The calculator of the run, once it was created.
inline TFCalc* CalcWindow = nullptr;

}  // namespace quib
