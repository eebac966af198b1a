// files/gui/FolderPanel.h
#pragma once
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>

class QAction;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QVBoxLayout;

namespace quib {

// The folder chooser beside the file lists of the browsers: the places to start from (the file
// system's root, the home folder, the mounted volumes) in Drive, and the current folder's parent
// and sub-folders in Directory, where a double click (or Enter) goes into a folder.
class TFolderPanel : public QWidget {
    Q_OBJECT
public:
    explicit TFolderPanel(QWidget* parent = nullptr);

    QComboBox* Drive;
    QMenu* PMD;  // "update"
    QListWidget* Directory;

    // The folder shown, with its final separator.
    const std::string& Folder() const { return Current; }
    // Shows Folder (nothing when it is no folder); emits nothing.
    void SetFolder(const std::string& folder);
    // Rebuilds the places of Drive.
    void update1Click();
    // Directory moves to the place chosen in Drive.
    void DriveChange();
    // A folder of Directory entered: it becomes the folder shown, then DirectoryChange.
    void EnterFolder(int row);

signals:
    void DirectoryChange();

private:
    void FillDirectory();
    std::string Current;
};

// The folder with its final separator ("" stays "").
std::string WithFolderSeparator(std::string folder);

// The controls the file browsers share, each added to Layout (or Bar) of Owner.
// "&Browse Path" and "&Home" on the menu bar.
void AddFolderItems(QMenuBar* bar, QObject* owner, QAction*& browse, QAction*& home,
                    const std::function<void()>& onBrowse, const std::function<void()>& onHome);
// "&List" and "&Details" of the "&View" menu, checkable.
void AddViewItems(QMenu* view, QObject* owner, QAction*& list, QAction*& details,
                  const std::function<void()>& onList, const std::function<void()>& onDetails);
// The list shows its first column only ("List") or every column under its titles ("Details").
void ShowListDetails(QTreeWidget* view, QAction* list, QAction* details, bool showDetails);
// A splitter of the folder panel (hidden until a folder is browsed for) and a flat list with
// the column titles, sorted by a click on a title.
QSplitter* AddFolderAndList(QVBoxLayout* layout, QWidget* owner, TFolderPanel*& panel, QTreeWidget*& view,
                            const char* const* titles, int count);
// The name box with "Open" and "Abort" beside it; neither button takes Enter from the box.
void AddNameRow(QVBoxLayout* layout, QWidget* owner, QLineEdit*& name, QPushButton*& open, QPushButton*& abort);
// The label of the folder shown; a click on it is for Owner's event filter (a new folder).
QLabel* AddPathLabel(QVBoxLayout* layout, QWidget* owner);

}  // namespace quib
