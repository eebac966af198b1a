// calibration/gui/FormCalSettingsDownload.cpp
// The kit download on "General Settings": a download code fetches the kit maker's archive in
// the background, with progress and abort, and its kit files go to "DefaultCalKits/".
#include "calibration/gui/FormCalSettings.h"

#include "calibration/CalKitFile.h"
#include "calibration/KitDownload.h"
#include "core/ProgramFolder.h"
#include "platform/AnsiText.h"
#include "platform/Messages.h"
#include "state/CalibrationState.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

namespace quib {

namespace {

// Turns the line ends into those a Qt label breaks at. The pair must go first: "a\r\nb" becomes
// one break, whereas replacing the lone '\r' first would leave two.
QString Lines(const std::string& text) {
    QString s = AnsiToQString(text);
    s.replace("\r\n", "\n");
    s.replace('\r', '\n');
    return s;
}

// Paths are kept as bytes in the file system's encoding, so they are decoded by QFile and not by
// AnsiToQString, which is for texts. QFile::encodeName in BDownloadClick is the way back.
QString NativeName(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

// The panel is made without a parent and returned hidden; the caller places it and thereby gives
// it an owner. The controls belong to the panel through its grid.
QWidget* TFormCalSettings::CreateDownloadPanel() {
    PDL = new QFrame;
    PDL->setFrameShape(QFrame::StyledPanel);
    QGridLayout* grid = new QGridLayout(PDL);
    EDownload = new QLineEdit("enter download code");
    BDownload = new QPushButton("Download");
    // One button both starts and aborts. Qt toggles it before clicked arrives, so BDownloadClick
    // finds it checked for a start and unchecked for an abort.
    BDownload->setCheckable(true);
    BDAbort = new QPushButton("Abort");
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setTextVisible(false);
    LResult = new QLabel("Observe messages in status bar at the bottom.");
    LResult->setWordWrap(true);
    BDOK = new QPushButton("OK");
    BDOK->hide();
    grid->addWidget(EDownload, 0, 0);
    grid->addWidget(BDownload, 0, 1);
    grid->addWidget(BDAbort, 0, 2);
    grid->addWidget(ProgressBar1, 1, 0, 1, 3);
    grid->addWidget(LResult, 2, 0, 1, 3);
    grid->addWidget(BDOK, 3, 2);
    grid->setColumnStretch(0, 1);
    PDL->hide();
    connect(BDownload, &QPushButton::clicked, this, [this] { BDownloadClick(); });
    connect(BDAbort, &QPushButton::clicked, this, [this] { BDOKClick(); });
    connect(BDOK, &QPushButton::clicked, this, [this] { BDOKClick(); });
    return PDL;
}

void TFormCalSettings::DownloadCalKitFiles1Click() {
    PDL->show();
    SBar->showMessage("Enter download code and press download button!");
}

void TFormCalSettings::BDownloadClick() {
    TCalibrationState& c = Calibration;
    if (BDownload->isChecked()) {
        // One download at a time: a second press while one runs does not start another.
        if (c.KitDownloadActive == 1) {
            BDownload->setChecked(false);
            return;
        }
        BDownload->setText("Abort");
        // A folder of this user's alone, created afresh: nothing another program put there is
        // taken for the archive.
        QDir().mkpath(NativeName(ProgramFolder() + "tmp"));
        // The X's are replaced by characters that make the name unique. QTemporaryDir does not
        // create missing parents, so "tmp" has to be there already.
        QTemporaryDir folder(NativeName(ProgramFolder() + "tmp/kit-XXXXXX"));
        // The folder object ends with this block while the thread still writes into the folder.
        // WMDownloadDone and WMDownloadError remove it instead.
        folder.setAutoRemove(false);
        if (!folder.isValid()) {
            // setChecked emits no clicked, so putting the button back does not run this method
            // again.
            BDownload->setChecked(false);
            BDownload->setText("Download");
            SBar->showMessage("Download aborted or error!");
            return;
        }
        // The closing slash belongs to the value: file names are simply appended to it.
        DownloadFolder = QFile::encodeName(folder.path()).toStdString() + "/";
        c.KitDownloadActive = 1;
        DownloadThread.reset();
        const std::string address = KitDownloadAddress(c.KitDownloadSite, QStringToAnsi(EDownload->text()));
        DownloadThread = std::make_unique<TDownloadThread>(Messages->Handle(), address, DownloadFolder + KitArchiveName);
        return;
    }
    // Aborting is only a request. The button stays disabled until EndDownload, which prevents a
    // second request and tells WMDownloadProgress that the figures still arriving no longer count.
    if (c.KitDownloadActive == 1 && DownloadThread) {
        DownloadThread->Abort();
        BDownload->setEnabled(false);
    }
}

void TFormCalSettings::BDOKClick() {
    PDL->hide();
    BDOK->hide();
}

void TFormCalSettings::WMDownloadProgress(TMessage& message) {
    const int64_t total = message.WParam, received = message.LParam;
    // A kit is small: a reply that grows beyond any kit is stopped, not stored.
    if (received > KitArchiveMaxBytes && DownloadThread) DownloadThread->Abort();
    // Counted in units of 1024 bytes so that large sizes fit an int: 1536000 bytes give a maximum
    // of 1500, and 512000 received give 500. A total below 1024 or unknown as 0 gives a maximum of
    // 0, which Qt shows as a busy bar.
    ProgressBar1->setMaximum(static_cast<int>(std::clamp<int64_t>(total / 1024, 0, INT32_MAX)));
    ProgressBar1->setValue(static_cast<int>(std::clamp<int64_t>(received / 1024, 0, INT32_MAX)));
    SBar->showMessage(Lines(KitDownloadProgressText(received, total)));
    if (!BDownload->isEnabled() || (DownloadThread && DownloadThread->Failed())) {
        ProgressBar1->setValue(0);
        SBar->clearMessage();
    }
}

// The common end of a finished and a failed download; both handlers call it first, so the thread
// is gone before they touch its files. DownloadFolder is left alone because they still need it.
void TFormCalSettings::EndDownload() {
    DownloadThread.reset();  // the thread has posted its last message: this joins it at once
    Calibration.KitDownloadActive = 0;
    ProgressBar1->setValue(0);
    BDownload->setChecked(false);
    BDownload->setText("Download");
    BDownload->setEnabled(true);
}

void TFormCalSettings::WMDownloadError(TMessage&) {
    EndDownload();
    SBar->showMessage("Download aborted or error!");
    PDL->hide();
    // An empty path would make QDir mean the current directory, and that would be removed with all
    // it holds.
    if (!DownloadFolder.empty()) QDir(NativeName(DownloadFolder)).removeRecursively();
    DownloadFolder.clear();
}

void TFormCalSettings::WMDownloadDone(TMessage&) {
    EndDownload();
    SBar->showMessage("Download successful!");
    // The archive lies in DownloadFolder, so the kits must be taken out before the folder is
    // removed.
    const TKitDownloadResult result = FinishKitDownload(DownloadFolder, ProgramFolder() + DefaultCalKitsFolder);
    QDir(NativeName(DownloadFolder)).removeRecursively();
    DownloadFolder.clear();
    // A complete download can still fail here; the status then replaces the message of success and
    // the panel closes. Otherwise the panel stays open with the result until OK is pressed.
    if (!result.Success) {
        SBar->showMessage(AnsiToQString(result.Status));
        PDL->hide();
        return;
    }
    LResult->setText(Lines(result.ResultText));
    BDOK->show();
}

}  // namespace quib
