// zoca/CertViewer.cpp
#include "zoca/CertViewer.h"

#include "zoca/CertStore.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quib {

namespace {

QLineEdit* ReadOnlyField(const std::string& text, bool fixedPitch) {
    auto* edit = new QLineEdit(QString::fromStdString(text));
    edit->setReadOnly(true);
    edit->setCursorPosition(0);
    if (fixedPitch) {
        edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // Room for the 32 bytes of the SHA-256 fingerprint.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(100, QLatin1Char('0'))));
    }
    return edit;
}

std::string Fingerprint(THashAlgorithm algorithm, const TCertContext& cert) {
    return FingerprintText(HashCertificate(algorithm, cert.Der())).substr(1);
}

}  // namespace

TCertViewer::TCertViewer(const TCertContext& cert, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    TCertInfo info = cert.Info();
    EditSubject = ReadOnlyField(info.Subject, false);
    EditIssuer = ReadOnlyField(info.Issuer, false);
    EditValidFrom = ReadOnlyField(info.NotBefore, false);
    EditValidTo = ReadOnlyField(info.NotAfter, false);
    EditSerialNumber = ReadOnlyField(info.SerialNumber, true);
    EditSHA256 = ReadOnlyField(Fingerprint(THashAlgorithm::SHA256, cert), true);
    EditSHA1 = ReadOnlyField(Fingerprint(THashAlgorithm::SHA1, cert), true);
    EditMD5 = ReadOnlyField(Fingerprint(THashAlgorithm::MD5, cert), true);

    auto* form = new QFormLayout;
    form->addRow(tr("Issued to:"), EditSubject);
    form->addRow(tr("Issued by:"), EditIssuer);
    form->addRow(tr("Valid from:"), EditValidFrom);
    form->addRow(tr("Valid to:"), EditValidTo);
    form->addRow(tr("Serial number:"), EditSerialNumber);
    form->addRow(tr("SHA-256 fingerprint:"), EditSHA256);
    form->addRow(tr("SHA-1 fingerprint:"), EditSHA1);
    form->addRow(tr("MD5 fingerprint:"), EditMD5);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

}  // namespace quib
