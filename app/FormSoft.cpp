// app/FormSoft.cpp
#include "app/FormSoft.h"

#include "core/DownloadURL.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "files/FileBytes.h"
#include "platform/AnsiText.h"
#include "platform/Desktop.h"
#include "state/AppState.h"
#include "state/FilesState.h"

#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>

namespace quib {

namespace {

std::unique_ptr<TFormSoft> Window;

}  // namespace

TFormSoft* SoftwareUpdater() {
    if (!Window) Window = std::make_unique<TFormSoft>();
    return Window.get();
}
void DestroySoftwareUpdater() {
    Window.reset();
}

TFormSoft::TFormSoft(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("QUIB Software Updater"));
    auto* layout = new QVBoxLayout(this);
    LB = new QListWidget(this);
    layout->addWidget(LB, 1);
    auto* buttons = new QHBoxLayout;
    BOK = new QPushButton(QStringLiteral("OK"), this);
    BAbort = new QPushButton(QStringLiteral("Abort"), this);
    buttons->addStretch();
    buttons->addWidget(BOK);
    buttons->addWidget(BAbort);
    layout->addLayout(buttons);
    ProgressBarSoft = new QProgressBar(this);
    ProgressBarSoft->setTextVisible(false);
    layout->addWidget(ProgressBarSoft);
    connect(BOK, &QPushButton::clicked, this, [this] { BOKClick(); });
    connect(BAbort, &QPushButton::clicked, this, [this] { done(3); });
    resize(520, 300);
}

TFormSoft::~TFormSoft() {
    DetachControls(this);
}

void TFormSoft::StartUpdateCheck() {
    StartupCheck.Start();
}

bool TFormSoft::VersionCheckBusy() const {
    return StartupCheck.Busy();
}

void TFormSoft::Add(const std::string& line) {
    LB->addItem(AnsiToQString(line));
}

bool TFormSoft::DownloadFile(const std::string& address, const std::string& fileName) {
    TDownLoadURL action;
    action.URL = address;
    action.Filename = fileName;
    action.OnDownloadProgress = [this](TDownLoadURL&, uint32_t progress, uint32_t progressMax,
                                       TURLDownloadStatus, const std::string&, bool&) {
        ProgressBarSoft->setMaximum(int(std::min<uint32_t>(progressMax, INT32_MAX)));
        ProgressBarSoft->setValue(int(std::min(progress, progressMax)));
    };
    try {
        action.ExecuteTarget();
        return true;
    } catch (const std::exception&) {
        Add("Download Error!");
        return false;
    }
}

void TFormSoft::FormShow() {
    KeepOnScreen(this);
    NewVersion = false;
    LB->clear();
    TmpFolder = ProgramFolder() + "tmp/";
    QDir().mkpath(QString::fromStdString(TmpFolder));
    const std::string file = TmpFolder + "versioninfo.txt";
    std::error_code e;
    std::filesystem::remove(file, e);
    Add("Downloading version info ...");
    const TUpdateAddresses addresses = UpdateAddresses();
    if (!DownloadFile(VersionRequest(addresses, App.ProgramVersion), file)) return;
    LB->clear();
    ProgressBarSoft->setValue(0);
    std::string text;
    if (!ReadFileHead(file, 1 << 20, text)) {
        Add("Error: Cannot access " + file + " !");
        return;
    }
    TVersionInfo info;
    if (ParseVersionInfo(text, info) != TVersionInfoResult::Found) {
        Add("Error: Unexpected version info format!");
        return;
    }
    RemoteVersion = info.Version;
    if (!info.Reason.empty()) Reason = info.Reason;
    if (IsNewerVersion(info.Version, App.ProgramVersion)) {
        NewVersion = true;
        Add("New QUIB Software version " + info.Version + " available.");
        Add("Installed QUIB Software version is " + App.ProgramVersion + " .");
        if (!Reason.empty()) {
            Add("");
            Add("Reason for update:");
            Add(Reason);
            Add("");
        }
        Add("Press Ok to open the download page, else press abort.");
    } else {
        Add("Downloadable software version " + info.Version + " is not newer than");
        Add("installed software version " + App.ProgramVersion);
    }
}

void TFormSoft::BOKClick() {
    // A newer version is installed by the user from its download page: the program downloads and
    // runs nothing itself.
    if (NewVersion) {
        const std::string page = UpdateAddresses().DownloadPage;
        if (!OpenWithDesktop(page)) {
            LB->clear();
            Add("The download page could not be opened:");
            Add(page);
            return;
        }
    }
    done(QDialog::Accepted);
}

int TFormSoft::Execute() {
    QTimer::singleShot(0, this, [this] { FormShow(); });
    return exec();
}

void TFormSoft::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ApplyWindowBounds(this, Files.WindowBounds[wtFSO]);
}

void TFormSoft::done(int result) {
    Files.WindowBounds[wtFSO] = WindowBoundsOf(this);
    QDialog::done(result);
}

}  // namespace quib
