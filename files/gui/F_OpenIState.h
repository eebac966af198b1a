// files/gui/F_OpenIState.h
#pragma once
#include "files/StateManager.h"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace quib {

class TFolderPanel;

// "Instrument State Manager": the instrument states of a folder with their dates and comments,
// to choose one for loading, and to rename, pack, unpack and delete states (deleting moves the
// files to the desktop's trash) and to make a state one of the nine default states (Alt+1 ..
// Alt+9). Shown modally by the state load without a name; Accepted (1) with ChosenFile, else
// Abort (3). Created on first use and kept.
class TF_OpenIState : public QDialog {
    Q_OBJECT
public:
    explicit TF_OpenIState(QWidget* parent = nullptr);
    ~TF_OpenIState() override;

    QLabel* LabelPath;
    QLineEdit* EName;
    QPushButton* BOpen;
    QPushButton* BAbort;
    QComboBox* CFType;
    QCheckBox* CFull;
    QTreeWidget* ISView;
    TFolderPanel* PDir;
    QSplitter* Splitter;
    QAction* SelectDir1;  // "&Browse Path"
    QAction* Home1;
    QAction* List1;
    QAction* Details1;
    QAction* Rename1;      // "&Rename State"
    QAction* ZipFile1;     // "&Zip State"
    QAction* UnzipState1;  // "Unzip State"
    QAction* Delete1;      // "&Delete State"
    QMenu* PopupDel;
    std::array<QAction*, 10> DefaultStateItems{};  // [1..9] "Define as default state #" "1" .. "9"
    QTimer* Timer;                                 // refreshes the list once a rename is done

    std::string Folder;  // with its final separator
    std::string NameFilter = "*";
    std::string ExtFilter = ".*";
    std::string SelectedName;  // name + extension of the selected entry
    std::string ChosenFile;
    int SortColumn = -1;
    int LastSortColumn = -1;
    bool Descending = false;
    std::string OldName, OldExt;  // the entry being renamed
    std::vector<TStateRow> Rows;  // in the list's order

    // Shows the manager modally: 1 with ChosenFile, else 3. Where the program's windows cannot
    // ask (a test's scripted prompts, no display) it asks as an open prompt with its caption.
    int Execute();
    void RefreshStateList();
    void UpdateDefaultStateCaptions();
    void FormActivate();
    void ENameKeyPress();  // Enter
    void BOpenClick();
    void BAbortClick();
    void CFTypeChange();
    void ISViewClick(int row);
    void ISViewDblClick(int row);
    void ISViewColumnClick(int column);
    bool ISViewCompare(const TStateRow& a, const TStateRow& b) const;
    // A right click on the list: the entry under it selected, and the list's menu.
    void ISViewMouseDown(const QPoint& at);
    // The in-place editing of the selected entry's name begins.
    void ISViewEditing(int row);
    void SelectDir1Click();
    void Home1Click();
    void List1Click();
    void Details1Click();
    void Rename1Click();
    // The name typed over the entry: the state is renamed.
    void ISViewEdited(const std::string& newName);
    void ZipFile1Click();
    void UnzipState1Click();
    void Delete1Click();
    void I1Click(int n);
    void clearall1Click();
    void DirectoryChange();
    void SplitterMoved();
    void TimerTimer();
    int RowOf(const std::string& fileName) const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRows();
    void ShowFolder();
    void ResetFilters();
    bool Editing = false;
};

TF_OpenIState* StateManagerWindow();
void DestroyStateManager();

}  // namespace quib
