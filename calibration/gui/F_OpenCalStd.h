// calibration/gui/F_OpenCalStd.h
#pragma once
#include "calibration/KitFileInfo.h"

#include <QDialog>

#include <string>
#include <vector>

class QAction;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace quib {

// "Open Calibration Kit File": the browser in which the user picks the kit file the kit window
// loads. It lists the kit files of a folder with their date, model and comment, previews the
// kit's picture, changes folder, sorts, deletes a file (into the desktop's trash) and takes a
// typed name. One instance for the run; it keeps its folder between uses. Folders are chosen in
// a tree of the whole file system, which on this system has no drives.
class TF_OpenCalStd : public QDialog {
    Q_OBJECT
public:
    explicit TF_OpenCalStd(QWidget* parent = nullptr);
    ~TF_OpenCalStd() override;

    QAction* SelectDir1;   // "&Browse Path"
    QAction* Home1;        // "&Home"
    QAction* List1;        // "&List"
    QAction* Details1;     // "&Details"
    QAction* DeleteFile1;  // "&Delete File": has no command of its own
    QAction* MZentrim;     // "Download from Zentrim"
    QWidget* PDir;
    QTreeView* Directory;
    QFileSystemModel* DirectoryModel;
    QSplitter* Splitter;
    QTreeWidget* ListView1;  // "Name", "Extension", "Date", "Model", "Comment"
    QMenu* PopupDel;         // "Delete"
    QLabel* Image;
    QLabel* LabelPath;
    QLineEdit* EName;
    QPushButton* BOpen;
    QPushButton* BAbort;

    std::string Folder;  // always ending in "/"
    std::string Mask = "*.ckf";
    std::string SelectedName;
    std::string SelectedPath;
    std::string ResultFile;
    int SortColumn = 0;
    int LastSortColumn = -1;
    bool SortDescending = false;

    // Shows the browser and answers the kit file chosen, empty when none was. Where prompts are
    // scripted (a test, a run without a display) it asks through the open-file prompt instead,
    // with the same title and filter.
    std::string Choose();

    void RefreshList();
    void FormShow();
    void FormActivate();
    void FormClose();
    void SelectDir1Click();
    void Home1Click();
    void List1Click();
    void Details1Click();
    void Delete1Click();
    void MZentrimClick();
    void ListView1Click();
    void ListView1DblClick();
    void ListView1MouseDown(bool rightButton, QPoint global);
    void ListView1ColumnClick(int column);
    void ENameChange();
    void ENameKeyPress(char& key);
    void BOpenClick();
    void BAbortClick();
    void ImageDblClick();
    void DirectoryChange();
    void SplitterMoved();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowFolder();
    void SortList();
    std::vector<TKitFileEntry> Entries;
    std::string PictureFile;
};

// The browser of the run, created when first needed.
inline TF_OpenCalStd* F_OpenCalStd = nullptr;

}  // namespace quib
