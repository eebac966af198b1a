// app/FCHelp.cpp
#include "app/FCHelp.h"

#include "app/SoftwareUpdate.h"
#include "core/DownloadURL.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "files/FileBytes.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "state/CoreState.h"
#include "state/FilesState.h"

#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>

#include <cmath>
#include <memory>

namespace quib {

namespace {

std::unique_ptr<TFCHelp> Window;

constexpr const char* PDFName = "QUIB_HELP.pdf";

QLabel* LinkLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    return label;
}

}  // namespace

TFCHelp* HelpConfiguration() {
    if (!Window) Window = std::make_unique<TFCHelp>();
    return Window.get();
}
TFCHelp* HelpConfigurationIfCreated() {
    return Window.get();
}
void DestroyHelpConfiguration() {
    Window.reset();
}

TFCHelp::TFCHelp(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Configure Help Document Viewer"));
    auto* grid = new QGridLayout(this);
    R_MS = new QRadioButton(QStringLiteral("Microsoft winhlp32"), this);
    R_VH = new QRadioButton(QStringLiteral("HTML Help"), this);
    R_PDF = new QRadioButton(QStringLiteral("PDF Help"), this);
    Label1 = new QLabel(this);
    LGetWH32 = LinkLabel(QStringLiteral("Download from Microsoft"), this);
    LViewer = LinkLabel(QStringLiteral("browse for HTML"), this);
    LPDF = LinkLabel(QStringLiteral("browse for PDF"), this);
    L_D_PDF = LinkLabel(QStringLiteral("Download latest PDF"), this);
    LVH = LinkLabel(QStringLiteral("Download viewhlp.exe"), this);
    LB = new QLabel(this);
    LP = LinkLabel(QString(), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    // The old system's help format and its viewers do not exist here.
    for (QWidget* w : {static_cast<QWidget*>(R_MS), static_cast<QWidget*>(Label1),
                       static_cast<QWidget*>(LGetWH32), static_cast<QWidget*>(LVH)})
        w->hide();
    grid->addWidget(R_VH, 0, 0);
    grid->addWidget(LViewer, 0, 1);
    grid->addWidget(R_PDF, 1, 0);
    grid->addWidget(LPDF, 1, 1);
    grid->addWidget(L_D_PDF, 2, 1);
    grid->addWidget(LB, 3, 0, 1, 2);
    grid->addWidget(LP, 4, 0, 1, 2);
    grid->addWidget(ProgressBar1, 5, 0, 1, 2);
    for (QLabel* link : {LGetWH32, LViewer, LPDF, L_D_PDF, LVH, LP}) link->installEventFilter(this);
    connect(R_MS, &QRadioButton::clicked, this, [this] { R_MSClick(); });
    connect(R_VH, &QRadioButton::clicked, this, [this] { R_VHClick(); });
    connect(R_PDF, &QRadioButton::clicked, this, [this] { R_PDFClick(); });

    auto* messages = new TMessageWindow(this, [this](TMessage& m) {
        if (m.Msg == WM_DOWNLOAD_PROGRESS) Progress(m.WParam, m.LParam);
        if (m.Msg == WM_DOWNLOAD_FAILED) DownloadFailed();
        if (m.Msg == WM_DOWNLOAD_DONE) DownloadDone();
    });
    Handle = messages->Handle();
    ApplyWindowBounds(this, Files.WindowBounds[wtFCH]);
    (Core.HelpMode == 1 ? R_VH : R_PDF)->setChecked(Core.HelpMode == 1 || Core.HelpMode == 2);
}

TFCHelp::~TFCHelp() {
    DetachControls(this);
    TDownloadThread.reset();
}

void TFCHelp::FormActivate() {
    LB->setText(QStringLiteral(
        "Downloading the >20MB PDF may take several minutes.\nNote, that QUIB cannot be terminated while "
        "downloading,\nbut you may close this window and continue to work while\ndownloading."));
    LViewer->setToolTip(QStringLiteral("Click to browse for the HTML manual."));
    LPDF->setToolTip(QStringLiteral("Click to browse for PDF file."));
    if (!Core.HelpViewerPath.empty() && !CheckFileExists(Core.HelpViewerPath)) Core.HelpViewerPath.clear();
    if (!Core.HelpPDFPath.empty() && !CheckFileExists(Core.HelpPDFPath)) Core.HelpPDFPath.clear();
    LViewer->setText(Core.HelpViewerPath.empty() ? QStringLiteral("browse for HTML")
                                                 : AnsiToQString(ExtractFileName(Core.HelpViewerPath)));
    LPDF->setText(Core.HelpPDFPath.empty() ? QStringLiteral("browse for PDF")
                                           : AnsiToQString(ExtractFileName(Core.HelpPDFPath)));
    if (!Downloading) LP->clear();
}

void TFCHelp::R_MSClick() {}

void TFCHelp::R_VHClick() {
    Core.HelpMode = 1;
    Core.HelpByExe = 1;
    Core.HelpViewer = Core.HelpViewerPath;
}

void TFCHelp::R_PDFClick() {
    Core.HelpMode = 2;
    Core.HelpByExe = 2;
    Core.HelpPDF = Core.HelpPDFPath;
}

void TFCHelp::LGetWH32Click() {}

void TFCHelp::LViewerClick() {
    TOpenDialog dialog;
    dialog.Filter = "HTML manual (*.html;*.htm)|*.html;*.htm";
    dialog.DefaultExt = "html";
    dialog.InitialDir = ProgramFolder();
    if (!dialog.Execute()) return;
    Core.HelpViewerPath = dialog.FileName;
    LViewer->setText(AnsiToQString(ExtractFileName(dialog.FileName)));
    R_VH->setChecked(true);
    R_VH->setFocus();
    R_VHClick();
}

void TFCHelp::LPDFClick() {
    TOpenDialog dialog;
    dialog.Filter = "*.pdf|*.pdf";
    dialog.DefaultExt = "*.pdf";
    dialog.InitialDir = ProgramFolder();
    if (!dialog.Execute()) return;
    Core.HelpPDFPath = dialog.FileName;
    LPDF->setText(AnsiToQString(ExtractFileName(dialog.FileName)));
    R_PDF->setChecked(true);
    R_PDF->setFocus();
    R_PDFClick();
}

void TFCHelp::L_D_PDFClick() {
    if (Downloading) return;
    const std::string tmp = ProgramFolder() + "tmp/";
    QDir().mkpath(QString::fromStdString(tmp));
    Downloading = true;
    TDownloadThread.reset();
    TDownloadThread =
        std::make_unique<TURLDownloadWorker>(Handle, UpdateAddresses().HelpPDFAddress, tmp + PDFName, 'Q');
}

void TFCHelp::LVHClick() {}

void TFCHelp::LPClick() {
    if (Downloading && TDownloadThread) TDownloadThread->Abort();
}

void TFCHelp::Progress(int64_t total, int64_t done) {
    if (!Downloading) return;
    ProgressBar1->setMaximum(int(std::min<int64_t>(total, INT32_MAX)));
    ProgressBar1->setValue(int(std::min(done, total)));
    LP->setText(AnsiToQString(IntToStr(std::llround(double(done) / 1000)) + " kB of " +
                              IntToStr(std::llround(double(total) / 1000)) +
                              " kB downloaded.\nClick to ABORT download!"));
}

void TFCHelp::DownloadFailed() {
    TDownloadThread.reset();
    Downloading = false;
    LP->setText(QStringLiteral("Download aborted or error!"));
    ProgressBar1->setValue(0);
}

void TFCHelp::DownloadDone() {
    ProgressBar1->setValue(0);
    TDownloadThread.reset();
    LP->setText(QStringLiteral("Download successful!"));
    Downloading = false;
    const std::string downloaded = ProgramFolder() + "tmp/" + PDFName;
    // Only a PDF document is taken: an error page or anything else stays where it was fetched.
    std::string head;
    if (!ReadFileHead(downloaded, 5, head) || head != "%PDF-") {
        LP->setText(QStringLiteral("Download aborted or error!"));
        return;
    }
    const std::string target = ProgramFolder() + PDFName;
    if (!MoveFiles(downloaded, target, false)) return;
    Core.HelpPDFPath = target;
    LPDF->setText(QString::fromLatin1(PDFName));
    R_PDF->setChecked(true);
    R_PDF->setFocus();
    R_PDFClick();
}

void TFCHelp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    KeepOnScreen(this);
    FormActivate();
}

void TFCHelp::done(int result) {
    Files.WindowBounds[wtFCH] = WindowBoundsOf(this);
    QDialog::done(result);
}

bool TFCHelp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return QDialog::eventFilter(watched, event);
    if (watched == LViewer)
        LViewerClick();
    else if (watched == LPDF)
        LPDFClick();
    else if (watched == L_D_PDF)
        L_D_PDFClick();
    else if (watched == LP)
        LPClick();
    else if (watched == LGetWH32)
        LGetWH32Click();
    else if (watched == LVH)
        LVHClick();
    else
        return QDialog::eventFilter(watched, event);
    return true;
}

}  // namespace quib
