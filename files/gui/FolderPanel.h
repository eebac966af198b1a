// files/gui/FolderPanel.h
#pragma once
#include <QWidget>

#include <string>

class QComboBox;
class QListWidget;
class QMenu;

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

}  // namespace quib
