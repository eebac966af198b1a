// files/gui/U_OpenCal.h
#pragma once
#include "files/CalFileBrowser.h"

#include <QDialog>

#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTreeWidget;

namespace quib {

class TFolderPanel;

// "Open Calibration File": the calibration files of a folder, each with the head of its file
// decoded (instrument and mode, range, points, the standards measured, port extensions,
// version, comment), sortable by every column. Shown modally by the calibration commands; after
// Accepted (1) ChosenFile names the file. Abort is 3.
class TF_OpenCal : public QDialog {
    Q_OBJECT
public:
    explicit TF_OpenCal(QWidget* parent = nullptr);
    ~TF_OpenCal() override;

    QTreeWidget* ListView1;
    QLineEdit* EName;
    QPushButton* BOpen;
    QPushButton* BAbort;
    QLabel* LabelPath;
    QLabel* LabelLast;
    TFolderPanel* PDir;
    QSplitter* Splitter;
    QAction* SelectDir1;  // "&Browse Path"
    QAction* Home1;       // "&Home"
    QAction* cal1;        // "&Extension" > "*.cal"
    QAction* bak1;        // "*.bak"
    QAction* all1;        // "*.*"
    QAction* List1;       // "&View" > "&List"
    QAction* Details1;    // "&Details"
    QAction* DefaultColumnWidths1;
    QAction* IMode1;   // "&Filter = current instrument mode"
    QAction* Delete1;  // "&Delete File"
    QMenu* PopupDel;

    std::string Folder;  // with its final separator
    std::string Mask = "*.cal";
    bool ModeFilter = false;
    int SortColumn = -1;
    bool Descending = false;
    std::string ClickedName;  // the entry last pressed (name and extension)
    std::string SelectedName;
    std::string ChosenFile;
    std::vector<TCalFileRow> Rows;  // in the list's order

    // Shows the browser modally: 1 with ChosenFile, else 3. Where the program's windows cannot
    // ask (a test's scripted prompts, no display) it asks as an open prompt with its caption.
    int Execute();
    void FillList();
    void FormActivate();
    void BOpenClick();
    void BAbortClick();
    void ENameEnter();
    void ListView1MouseDown(int row, bool leftButton);
    void ListView1Click();
    void ListView1DblClick();
    void ListView1ColumnClick(int column);
    // True when row A sorts before row B by the sort column and direction.
    bool ListView1Compare(const TCalFileRow& a, const TCalFileRow& b) const;
    void Delete1Click();
    void calClick();
    void bakClick();
    void allClick();
    void IModeClick();
    void Details1Click();
    void List1Click();
    void DefaultColumnWidths1Click();
    void SelectDir1Click();
    void Home1Click();
    void DirectoryChange();
    void SplitterMoved();
    // The row of the entry named Name (and extension); -1 when none.
    int RowOf(const std::string& name) const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetMask(const std::string& mask);
    void ShowRows();
    void ShowFolder();
};

// The browser, created on first use and kept for the run.
TF_OpenCal* CalFileBrowserWindow();
void DestroyCalFileBrowser();

}  // namespace quib
