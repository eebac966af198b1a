// zoca/ZOCADlg.cpp
#include "zoca/ZOCADlg.h"

#include "zoca/CertViewer.h"
#include "zoca/ZocaShell.h"

#include "core/NumberFormat.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quib {

const char* const ZocaIntroText =
    "This tool will install the X509 ZOCA ROOT Certificate V2 on your system!\r\n\r\n"
    "The Certificate can be used to validate drivers (and software) that can be installed on "
    "this system. Driver validation by this Certificate is mandatory on Windows8 x64 systems."
    "\r\n\r\n"
    "The certificate will be installed on the LOCAL_MACHINE/Root and the "
    "LOCAL_MACHINE/TrustedPublisher store. After installing the root certificate, a driver (or "
    "program) signed with a client certificate from the root certificate can be installed on "
    "this system! If you do not want this, don't press \"Install Cert\".\r\n";

namespace {

constexpr const char* FriendlyName = "ZOCA";
constexpr const char* AboutItemText = "&About ZOCA...";

// The system's trust update takes seconds; the pointer says so meanwhile.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString Fingerprint(THashAlgorithm algorithm, const TBytes& der) {
    return QString::fromStdString(FingerprintText(HashCertificate(algorithm, der)));
}

}  // namespace

QIcon ZocaIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        qreal s = size;
        // A seal: a dark blue disc with a golden ring and a white "Z" drawn as a path.
        p.setPen(QPen(QColor(0xD4, 0xA0, 0x17), s / 16));
        p.setBrush(QColor(0x1F, 0x3A, 0x68));
        p.drawEllipse(QRectF(s / 16, s / 16, s * 14 / 16, s * 14 / 16));
        QPainterPath z;
        z.moveTo(s * 0.32, s * 0.32);
        z.lineTo(s * 0.68, s * 0.32);
        z.lineTo(s * 0.32, s * 0.68);
        z.lineTo(s * 0.68, s * 0.68);
        p.setPen(QPen(Qt::white, s / 10, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(z);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About ZOCA");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(ZocaIcon().pixmap(32, 32));
    StaticVersion = new QLabel("ZOCA, Version 1.0", this);
    StaticNote = new QLabel("Root-certificate installer for Linux", this);
    ButtonOK = new QPushButton("OK", this);
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(StaticVersion);
    texts->addWidget(StaticNote);
    auto* top = new QHBoxLayout;
    top->addWidget(iconLabel, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    top->addWidget(ButtonOK, 0, Qt::AlignTop);
    setLayout(top);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

CZOCADlg::CZOCADlg(QWidget* parent, const char* pem) : QDialog(parent), PemText(pem) {
    setWindowTitle(ZocaCaption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Dialog units: a quarter of the font's average character width across, an eighth of its
    // height down, so the layout keeps its proportions with any font.
    QFontMetrics metrics(font());
    static const QString alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    BaseUnitX = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    BaseUnitY = metrics.height();

    // Created in the dialog's order, which is also the order of the keyboard focus.
    StaticIntro = new QLabel(this);
    StaticIntro->setWordWrap(true);
    StaticIntro->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceControl(StaticIntro, 6, 7, 277, 81);
    StaticWebsite = new QLabel(this);
    StaticWebsite->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlaceControl(StaticWebsite, 6, 99, 242, 8);
    ButtonGoto = new QPushButton("Goto", this);
    PlaceControl(ButtonGoto, 254, 96, 29, 14);
    EditCert = new QPlainTextEdit(this);
    EditCert->setReadOnly(true);
    EditCert->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    PlaceControl(EditCert, 6, 114, 277, 52);
    ButtonShowCert = new QPushButton("Show Cert", this);
    PlaceControl(ButtonShowCert, 6, 171, 50, 14);
    ButtonDeleteCert = new QPushButton("Delete Cert", this);
    PlaceControl(ButtonDeleteCert, 64, 171, 50, 14);
    ButtonInstallCert = new QPushButton("Install Cert", this);
    PlaceControl(ButtonInstallCert, 176, 171, 50, 14);
    ButtonExit = new QPushButton("Exit", this);
    ButtonExit->setDefault(true);
    PlaceControl(ButtonExit, 233, 171, 50, 14);
    setFixedSize(290 * BaseUnitX / 4, 192 * BaseUnitY / 8);

    for (QPushButton* button : {ButtonShowCert, ButtonDeleteCert, ButtonInstallCert, ButtonGoto})
        button->setAutoDefault(false);
    connect(ButtonInstallCert, &QPushButton::clicked, this, &CZOCADlg::ButtonInstallCertClick);
    connect(ButtonDeleteCert, &QPushButton::clicked, this, &CZOCADlg::ButtonDeleteCertClick);
    connect(ButtonShowCert, &QPushButton::clicked, this, &CZOCADlg::ButtonShowCertClick);
    connect(ButtonGoto, &QPushButton::clicked, this, &CZOCADlg::ButtonGotoClick);
    connect(ButtonExit, &QPushButton::clicked, this, &QDialog::accept);

    // Linux window managers keep their window menus to themselves, so the about item lives in
    // the dialog's own context menu.
    ActionAbout = new QAction(AboutItemText, this);
    connect(ActionAbout, &QAction::triggered, this, &CZOCADlg::ShowAboutBox);
    addAction(ActionAbout);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

CZOCADlg::~CZOCADlg() = default;

void CZOCADlg::PlaceControl(QWidget* control, int x, int y, int width, int height) {
    control->setGeometry(x * BaseUnitX / 4, y * BaseUnitY / 8, width * BaseUnitX / 4,
                         height * BaseUnitY / 8);
}

bool CZOCADlg::OnInitDialog() {
    Icon = ZocaIcon();
    setWindowIcon(Icon);

    EditFont = QFont("Courier New");
    EditFont.setStyleHint(QFont::TypeWriter);
    EditFont.setPixelSize(10);
    EditCert->setFont(EditFont);
    EditCert->setPlainText(DisplayText(PemText));

    StaticIntro->setText(DisplayText(ZocaIntroText));
    // Fonts wider or taller than the one the layout was drawn with wrap the introduction into
    // more lines: the dialog grows by what is missing rather than cut the text off.
    int missing = StaticIntro->heightForWidth(StaticIntro->width()) - StaticIntro->height();
    if (missing > 0) {
        for (QWidget* control : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (control != StaticIntro && control->y() > StaticIntro->y())
                control->move(control->x(), control->y() + missing);
        StaticIntro->resize(StaticIntro->width(), StaticIntro->height() + missing);
        setFixedSize(width(), height() + missing);
    }
    StaticWebsite->setText(QString("Website ZOCA - ") + ZocaWebAddress);

    int error = 0;
    if (!DecodePemCertificate(PemText.toStdString(), CertDer, error)) {
        ShowCryptError("Error in CryptStringToBinaryA #%d", {error}, ErrorNumberText(error));
        LoadFailed = true;
        return false;
    }
    Cert = TCertContext::Create(CertDer, error);
    if (!Cert) {
        ShowCryptError("Error in CertCreateCertificateContext #%d", {error}, ErrorNumberText(error));
        LoadFailed = true;
        return false;
    }

    // Nothing is installed without the user: quiet mode only skips the dialog when there is
    // nothing left to do.
    if (Quiet && IsInStore("Root") && IsInStore("TrustedPublisher")) return false;
    return true;
}

int CZOCADlg::DoModal() {
    if (!OnInitDialog()) return LoadFailed ? -1 : QDialog::Accepted;
    return exec();
}

void CZOCADlg::ShowCryptError(std::string_view format, std::initializer_list<TFormatArg> args,
                              const std::string& reason, const std::string& folder) {
    std::string text = Format(format, args);
    if (!reason.empty()) text += " (" + reason + ")";
    if (!folder.empty()) text += "\r\nStore folder: " + folder;
    if (SecondStore) text += "\r\n\r\n" + WhereCertificateIs();
    ShowMessageBox(this, QString::fromStdString(text), "Crypt error", TMsgIcon::Error);
}

CZOCADlg::TStoreCheck CZOCADlg::CheckStore(const std::string& storeName, bool report) {
    TCertStore store;
    std::vector<std::string> copies;
    if (!store.Open(storeName) || !store.FindExisting(*Cert, copies)) {
        if (report)
            ShowCryptError("failed to open system store '%s': #%d", {storeName, store.LastError()},
                           store.LastErrorText(), store.Folder());
        return TStoreCheck::Failed;
    }
    return copies.empty() ? TStoreCheck::Lacks : TStoreCheck::Holds;
}

bool CZOCADlg::IsInStore(const std::string& storeName) {
    return CheckStore(storeName, true) == TStoreCheck::Holds;
}

std::string CZOCADlg::WhereCertificateIs() {
    // A store that cannot be read counts as not holding it: nothing can use it from there.
    std::vector<std::string> holding;
    for (const char* name : {"Root", "TrustedPublisher"})
        if (CheckStore(name, false) == TStoreCheck::Holds) holding.push_back(name);
    if (holding.empty()) return "The certificate is now in neither store.";
    if (holding.size() == 2) return "The certificate is now in both stores, 'Root' and 'TrustedPublisher'.";
    return "The certificate is now only in the store '" + holding[0] + "' (" + StoreFolder(holding[0]) + ").";
}

bool CZOCADlg::AddToStore(const std::string& storeName) {
    TCertStore store;
    if (!store.Open(storeName)) {
        ShowCryptError("failed to open system store '%s': #%d", {storeName, store.LastError()},
                       store.LastErrorText(), store.Folder());
        return false;
    }
    int error = 0;
    if (!Cert->SetFriendlyName(FriendlyName, error)) {
        ShowCryptError("coud not set friendly name: #%d", {error}, ErrorNumberText(error));
        return false;
    }
    bool added = false, updated = false;
    {
        TWaitCursor wait;
        added = store.Add(*Cert);
        updated = added && store.UpdateTrust();
    }
    if (!added) {
        ShowCryptError("failed to add certificate to system store '%s': #%d", {storeName, store.LastError()},
                       store.LastErrorText(), store.Folder());
        return false;
    }
    if (!updated) {
        ShowCryptError("update-ca-certificates failed for system store '%s': #%d",
                       {storeName, store.LastError()}, store.LastErrorText(), store.Folder());
        return false;
    }
    return true;
}

bool CZOCADlg::RemoveFromStore(const std::string& storeName) {
    TCertStore store;
    std::vector<std::string> copies;
    if (!store.Open(storeName) || !store.FindExisting(*Cert, copies)) {
        ShowCryptError("failed to open system store '%s': #%d", {storeName, store.LastError()},
                       store.LastErrorText(), store.Folder());
        return false;
    }
    // A copy that stays behind is a failure: no success may be reported after it.
    int deleteError = 0;
    std::string deleteReason;
    bool updated = false;
    {
        TWaitCursor wait;
        for (const std::string& copy : copies) {
            if (!store.Delete(copy)) {
                deleteError = store.LastError();
                deleteReason = store.LastErrorText();
                break;
            }
        }
        // Copies deleted before a failure are gone all the same: the system learns of it.
        updated = store.UpdateTrust();
    }
    if (deleteError) {
        ShowCryptError("failed to delete certificate from system store '%s': #%d", {storeName, deleteError},
                       deleteReason, store.Folder());
        return false;
    }
    if (!updated) {
        ShowCryptError("update-ca-certificates failed for system store '%s': #%d",
                       {storeName, store.LastError()}, store.LastErrorText(), store.Folder());
        return false;
    }
    return true;
}

void CZOCADlg::ButtonInstallCertClick() {
    if (!Cert) return;
    // MD5 as the line users may know from elsewhere, SHA-256 below it: a root is never to be
    // trusted on MD5 alone.
    QString question = QString("Ready to install the certificate in the MicroSoft Certificate store?") +
                       "\r\r" + "MD5:" + Fingerprint(THashAlgorithm::MD5, CertDer) + "\r" +
                       "SHA-256:" + Fingerprint(THashAlgorithm::SHA256, CertDer);
    if (ShowMessageBox(this, question, "Question", TMsgIcon::Question, TMsgButtons::YesNo) !=
        TMsgAnswer::Yes)
        return;
    // A store that cannot be read here could not be written either: its error is shown once,
    // and nothing is changed.
    const TStoreCheck root = CheckStore("Root", true);
    if (root == TStoreCheck::Failed) return;
    if (root == TStoreCheck::Holds) {
        const TStoreCheck publisher = CheckStore("TrustedPublisher", true);
        if (publisher == TStoreCheck::Failed) return;
        if (publisher == TStoreCheck::Holds) {
            ShowMessageBox(this, "The Certificate is already installed on this system.", "Warning",
                           TMsgIcon::Warning);
            return;
        }
    }
    if (!AddToStore("Root")) return;
    SecondStore = true;
    const bool stored = AddToStore("TrustedPublisher");
    SecondStore = false;
    if (stored)
        ShowMessageBox(this, "The certificate is stored successfully.", "Success", TMsgIcon::Information);
}

void CZOCADlg::ButtonDeleteCertClick() {
    if (!Cert) return;
    if (!RemoveFromStore("Root")) return;
    SecondStore = true;
    const bool removed = RemoveFromStore("TrustedPublisher");
    SecondStore = false;
    if (removed)
        ShowMessageBox(this, "The certificate is DELETED successfully.", "Success", TMsgIcon::Information);
}

void CZOCADlg::ButtonShowCertClick() {
    if (!Cert || Viewer) return;
    Viewer = new TCertViewer(*Cert, ZocaViewerTitle, this);
    Viewer->setAttribute(Qt::WA_DeleteOnClose);
    Viewer->open();
}

void CZOCADlg::ButtonGotoClick() { ZocaShell().OpenUrl(ZocaWebAddress); }

void CZOCADlg::ShowAboutBox() {
    if (AboutBox) return;
    AboutBox = new CAboutDlg(this);
    AboutBox->setAttribute(Qt::WA_DeleteOnClose);
    AboutBox->open();
}

}  // namespace quib
