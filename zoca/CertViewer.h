// zoca/CertViewer.h
#pragma once
#include <QDialog>

class QLineEdit;

namespace quib {

class TCertContext;

// Read-only view of one certificate: who it was issued to and by, how long it is valid, its
// serial number and its fingerprints, for comparing with what the authority publishes.
class TCertViewer : public QDialog {
    Q_OBJECT
public:
    TCertViewer(const TCertContext& cert, const QString& title, QWidget* parent = nullptr);

    QLineEdit* EditSubject;
    QLineEdit* EditIssuer;
    QLineEdit* EditValidFrom;
    QLineEdit* EditValidTo;
    QLineEdit* EditSerialNumber;
    QLineEdit* EditSHA256;
    QLineEdit* EditSHA1;
    QLineEdit* EditMD5;
};

}  // namespace quib
