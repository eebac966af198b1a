// scripting/FLParser.h
#pragma once
#include <QWidget>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;

namespace quib {

// "Complex Realtime Expression Evaluator": edits the statement that the main window's label
// LParser shows (Scripting.RealtimePar), with the texts around its value, the output format, the
// significant digits and the label's colour. The label is refreshed with the marker readouts.
// Created once by the main window; the calculator it evaluates with is created on first use,
// hidden, owned by the same window.
class TFLParser : public QWidget {
    Q_OBJECT
public:
    explicit TFLParser(QWidget* parent = nullptr);
    ~TFLParser() override;

    QLineEdit* EExpr;       // the statement; Enter checks it
    QLineEdit* EPre;        // text before the value
    QComboBox* CMode;       // "Real(Result)", "Imag(Result)", "Complex Result"
    QLineEdit* EPost;       // text after the value
    QComboBox* CDigs;       // "1" .. "9"
    QComboBox* ComboColor;  // "Text Color", "Trace 1 Color" .. "Trace 6 Color"
    QLabel* LErr;           // the calculator's report, fixed pitch
    QStatusBar* StatusBar1;

    // Evaluates the statement and shows the result on the main window's label: the formatted
    // value, or "Error in Expression".
    void EvaluateToText(std::string& text);

    void FormActivate();
    void EExprChange();
    void EExprEnter();
    void EPreChange();
    void EPostChange();
    void CModeChange();
    void CDigsChange();
    void ComboColorChange();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Evaluate();
    bool Filling = false;  // the window fills its own controls
};

// The realtime evaluator of the run, while it exists.
inline TFLParser* FLParser = nullptr;

}  // namespace quib
