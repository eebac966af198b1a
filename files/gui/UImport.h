// files/gui/UImport.h
#pragma once
#include "files/AsciiImport.h"
#include "scripting/parser/ComplexParser.h"

#include <QWidget>

#include <string>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace quib {

// "Data Import": any column-oriented text table into measured data. Lines come from a file, the
// clipboard, a dropped file or the GPIB tool; the user cleans them up, chooses where the
// frequencies and the values come from, a conversion expression in c, f and w and the
// destination (S21 .. Mem4 or Plot1 .. Plot4), and imports. A window of its own with its own
// task-bar entry, created on first use and kept.
class TF_Import : public QWidget {
    Q_OBJECT
public:
    explicit TF_Import(QWidget* parent = nullptr);
    ~TF_Import() override;

    QMenuBar* MainMenu;
    QAction* Exit1;
    QAction* FromFile1;       // "Load" > "from File"
    QAction* FromClipboard1;  // "Load" > "from Clipboard"
    QAction* to1;             // "Manipulate" > "decimal separator , -> ."
    QAction* correctnonnumericals1;
    QAction* removesingleblanks1;
    QAction* GPIB;  // "GPIB Import"
    QListWidget* LB;
    QMenu* PopupPaste;
    QGroupBox* GroupFrequency;
    QRadioButton* RData;   // frequencies from a column
    QRadioButton* RFrame;  // frequencies from a frame
    QLineEdit* EFCol;
    QComboBox* CFUD;
    QLineEdit* EF1;
    QLineEdit* EF2;
    QComboBox* CFU;
    QComboBox* ComboMode;
    QGroupBox* GroupData;
    QComboBox* CDest;
    QComboBox* CFormat;
    QLineEdit* EDCol;
    QLineEdit* EExpr;
    QLabel* LErr1;
    QLabel* LErr2;
    QPushButton* Button1;  // "Import"
    QStatusBar* StatusBar1;

    // The import lines as loaded (tabs kept); LB shows them with blanks for the tabs.
    std::vector<std::string> Lines;

    // What the GPIB tool and the window's own handlers use.
    void AddLine(const std::string& line);
    void ClearData();
    void SetFrameStart(double hz);
    void SetFrameStop(double hz);
    void CorrectNonNumericals();
    // Selects the destination named Name ("s21" .. "plot4", any case; another name keeps the
    // current one) and imports.
    void ImportTo(const std::string& name);

    void LoadClick();
    // The lines of File (blank lines left out); False when it could not be read.
    bool LoadFile(const std::string& fileName);
    void Paste1Click();
    void to1Click();
    void replacenonnumericalsbyblanks1Click();
    void removesingleblanks1Click();
    void Sort1Click();
    void DeleteLineClick();
    void Clear1Click();
    void GPIBClick();
    void Button1Click();
    // Compiles EExpr; shows the error (text up to its place and the message) or "no Errors".
    bool CompileExpression();
    void EExprKeyPress();
    // Dropped files: the last one counts.
    void WMDROPFILES(const std::vector<std::string>& fileNames);

    // The settings into the controls, and the controls back (a number that cannot be read
    // leaves its setting).
    void FormShow();
    void FormDeactivate();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void RefillList();
    void ShowStatus(const std::string& text);
    TImportRequest Request() const;
    TComplexParser ImportParser;
};

// The window, created on first use and kept for the run.
TF_Import* ImportWindow();
TF_Import* ImportWindowIfCreated();
void DestroyImportWindow();

}  // namespace quib
