// app/FCHelp.h
#pragma once
#include <QDialog>

#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class QRadioButton;

namespace quib {

class TURLDownloadWorker;

// "Configure Help Document Viewer": the help is the PDF manual or the HTML manual, opened with
// the desktop's viewer; each is chosen by browsing, and the PDF manual can be downloaded (over
// HTTPS, in the background, with progress; a click on the progress aborts). A finished download
// becomes the program folder's "QUIB_HELP.pdf" and is chosen at once. The program does not close
// while it downloads.
class TFCHelp : public QDialog {
    Q_OBJECT
public:
    explicit TFCHelp(QWidget* parent = nullptr);
    ~TFCHelp() override;

    QRadioButton* R_MS;   // the old system's help viewer: never offered here
    QRadioButton* R_VH;   // "HTML Help"
    QRadioButton* R_PDF;  // "PDF Help"
    QLabel* Label1;
    QLabel* LGetWH32;
    QLabel* LViewer;  // "browse for HTML"
    QLabel* LPDF;     // "browse for PDF"
    QLabel* L_D_PDF;  // "Download latest PDF"
    QLabel* LVH;      // the viewer download: never offered here
    QLabel* LB;
    QLabel* LP;  // progress; a click aborts
    QProgressBar* ProgressBar1;

    bool Downloading = false;

    void FormActivate();
    void R_MSClick();
    void R_VHClick();
    void R_PDFClick();
    void LGetWH32Click();
    void LViewerClick();
    void LPDFClick();
    void L_D_PDFClick();
    void LVHClick();
    void LPClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Progress(int64_t total, int64_t done);
    void DownloadFailed();
    void DownloadDone();
    std::unique_ptr<TURLDownloadWorker> TDownloadThread;
    uint32_t Handle = 0;
};

// The window, created on first use and kept for the run.
TFCHelp* HelpConfiguration();
TFCHelp* HelpConfigurationIfCreated();
void DestroyHelpConfiguration();

}  // namespace quib
