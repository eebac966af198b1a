// zoca/ZOCADlg.h
#pragma once
#include "core/NumberFormat.h"
#include "zoca/CertStore.h"
#include "zoca/ZocaCertificate.h"

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QPointer>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quib {

class TCertViewer;

// The dialog's own texts.
extern const char* const ZocaIntroText;
inline constexpr const char* ZocaCaption = "ZOCA - Install the Root certificate V2";
inline constexpr const char* ZocaViewerTitle = "ZOCA, the ROOT Certificate";

// The program's icon: a seal with the authority's initial.
QIcon ZocaIcon();

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    QLabel* StaticVersion;
    QLabel* StaticNote;
    QPushButton* ButtonOK;
};

// The installer's main dialog: installs the authority's root certificate into the stores "Root"
// and "TrustedPublisher", shows it, removes it again and opens the authority's web page.
class CZOCADlg : public QDialog {
    Q_OBJECT
public:
    // `pem` is the certificate to install: the authority's own unless a test passes another.
    explicit CZOCADlg(QWidget* parent = nullptr, const char* pem = ZocaRootCertificatePem);
    ~CZOCADlg() override;

    // Fills the texts and loads the certificate. False when the dialog must not be shown:
    // quiet mode found the certificate in both stores, or the certificate could not be loaded
    // (LoadFailed), which ends the program abnormally.
    bool OnInitDialog();
    // OnInitDialog, then the dialog's own event loop unless it ended at start.
    int DoModal();

    bool Quiet = false;
    bool LoadFailed = false;

    // Controls in the order of the dialog (and of the keyboard focus).
    QLabel* StaticIntro;             // 1006
    QLabel* StaticWebsite;           // 1007
    QPushButton* ButtonGoto;         // 1001
    QPlainTextEdit* EditCert;        // 1002, the PEM text
    QPushButton* ButtonShowCert;     // 1008
    QPushButton* ButtonDeleteCert;   // 1009
    QPushButton* ButtonInstallCert;  // 1000
    QPushButton* ButtonExit;         // the default button
    QAction* ActionAbout;            // the "&About ZOCA..." item of the dialog's menu

    QPointer<TCertViewer> Viewer;
    QPointer<CAboutDlg> AboutBox;

    void ButtonInstallCertClick();
    void ButtonDeleteCertClick();
    void ButtonShowCertClick();
    void ButtonGotoClick();
    void ShowAboutBox();

    bool IsInStore(const std::string& storeName);
    bool AddToStore(const std::string& storeName);
    bool RemoveFromStore(const std::string& storeName);
    // Formats the text and shows it in the "Crypt error" box, with the system's text for the
    // error (`reason`) and the folder of the store involved, when there is one. While the second
    // store of an install or delete is worked on, the box also says where the certificate is.
    void ShowCryptError(std::string_view format, std::initializer_list<TFormatArg> args,
                        const std::string& reason = {}, const std::string& folder = {});

    const TCertContext* CertContext() const { return Cert.get(); }

private:
    enum class TStoreCheck { Holds, Lacks, Failed };
    // Whether the store holds the certificate; a store that cannot be read is reported when
    // `report` is set.
    TStoreCheck CheckStore(const std::string& storeName, bool report);
    // The stores that hold the certificate now, as a sentence for the user.
    std::string WhereCertificateIs();
    // Places a control in dialog units of the dialog's font, as the layout was drawn.
    void PlaceControl(QWidget* control, int x, int y, int width, int height);

    // Set while the second store is changed, after the first one already was: a failure then
    // leaves the stores out of step.
    bool SecondStore = false;

    std::unique_ptr<TCertContext> Cert;
    TBytes CertDer;
    QString PemText;
    QFont EditFont;
    QIcon Icon;
    int BaseUnitX = 6, BaseUnitY = 13;
};

}  // namespace quib
