// scripting/FParser.h
#pragma once
#include "scripting/parser/ExpressionEditor.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace quib {

// "Enter Expression": edits the formula of custom trace Traces.CustomTraceNumber together with
// the ten sub-expressions, the aliases of the data names and the trace's caption; checks and
// compiles them into CustomParser, saves and loads ".mth" files and offers ready-made formulas.
// The rules are TExpressionEditor's; the window copies its controls into the editor before each
// operation and shows the result. Created once by the main window and only hidden when closed.
class TFParser : public QWidget {
    Q_OBJECT
public:
    explicit TFParser(QWidget* parent = nullptr);
    ~TFParser() override;

    TExpressionEditor Editor;

    QPlainTextEdit* EExpr;  // the formula; Enter compiles
    QLineEdit* ECaption;    // the trace's caption
    QLabel* LErr1;          // the text up to an error
    QLabel* LErr2;          // the message
    QPushButton* BOK;       // "ok"
    QPushButton* BSave;     // "Save"
    QPushButton* BLoad;     // "Load"
    QWidget* PSub;          // the sub-expression rows
    std::array<QLabel*, 11> S{};       // "Sub1 =" .. "Sub10=" [1..10], with PopupSub
    std::array<QLineEdit*, 11> ESA{};  // their aliases
    std::array<QLineEdit*, 11> ESub{}; // their formulas
    QWidget* Panel;         // the aliases of the data names
    QLineEdit* A1;          // S21
    QLineEdit* A2;          // S11
    QLineEdit* A1B;         // S12
    QLineEdit* A2B;         // S22
    std::array<QLineEdit*, 13> A{};    // A3 .. A6 (Mem1 .. Mem4), A7 .. A12 (Mem5 .. Mem10)
    // The 24 alias edits in the order of AliasableNames: A1, A2, A1B, A2B, A3 .. A6, ESA1 ..
    // ESA10, A7 .. A12.
    std::array<QLineEdit*, EditorAliasCount> AliasEdits{};
    QMenu* PopupSub;
    QMenu* PopupExpr;

    void FormActivate();
    void FormDeactivate();
    // "ok": nothing while the aliases are invalid; otherwise stores, hides and hands back to the
    // main window.
    void BOKClick();
    void BSaveClick();
    void BLoadClick();
    void EExprEnter();
    void ESubEnter();
    void AliasEnter();
    void AliasChange();
    void ECaptionChange();
    // The sub-expression commands on row PopupRow.
    void InsertClick();
    void DeleteClick();
    void CutClick();
    void PasteClick();
    void SwapClick();
    void ClearThisClick();
    void ClearAllClick();
    void TemplateClick(int32_t index);
    // The remote command's path: the formula into EExpr, then CompileAndStore.
    bool CompileAndStore();
    int32_t PopupRow = 1;  // the row whose label the sub-expression menu was opened on

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReadFields();
    // The editor's texts, error labels, highlights and focus request into the controls.
    void ShowEditor();
    void RememberBounds();
    // What closing does on the main window: its labels, its status and its activation.
    void HandBackToMainWindow();
    void ShowCaptionOnMainWindow();
    void FormResize();
    bool Filling = false;  // the window sets its own controls: their change handlers stay quiet
};

// The one expression editor of the run, while it exists.
inline TFParser* FParser = nullptr;

}  // namespace quib
