// app/FormSoft.h
#pragma once
#include "app/SoftwareUpdate.h"

#include <QDialog>

#include <string>

class QListWidget;
class QProgressBar;
class QPushButton;

namespace quib {

// "QUIB Software Updater": fetches the version information when shown and says whether a newer
// version exists; OK then opens the version's download page in the desktop's browser (the
// program downloads and runs no installer). Also runs the check at start.
class TFormSoft : public QDialog {
    Q_OBJECT
public:
    explicit TFormSoft(QWidget* parent = nullptr);
    ~TFormSoft() override;

    QProgressBar* ProgressBarSoft;
    QListWidget* LB;
    QPushButton* BOK;
    QPushButton* BAbort;

    std::string TmpFolder;
    std::string RemoteVersion;
    std::string Reason;
    bool NewVersion = false;

    // The check at start, in the background.
    void StartUpdateCheck();
    bool VersionCheckBusy() const;
    // Address into FileName with the progress bar; False (with "Download Error!") on a failure.
    bool DownloadFile(const std::string& address, const std::string& fileName);
    // What showing the window does: the version information fetched and told.
    void FormShow();
    void BOKClick();
    // Shows the window modally; the check runs once it is shown.
    int Execute();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void Add(const std::string& line);
    TDownloadVerThread StartupCheck;
};

TFormSoft* SoftwareUpdater();
void DestroySoftwareUpdater();

}  // namespace quib
