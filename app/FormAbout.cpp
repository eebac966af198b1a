// app/FormAbout.cpp
#include "app/FormAbout.h"

#include "app/DebugReport.h"
#include "core/ProgramFolder.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/DisplayState.h"

#include <QDateTime>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QSysInfo>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quib {

namespace {

QString Lines(const std::string& text) {
    return AnsiToQString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

const char* const Credits =
    "This program uses these outside components:\r\r"
    "Qt 6 (The Qt Company, LGPL-3): windows, printing, networking, serial ports\r"
    "FFTW 3 (M. Frigo, S. G. Johnson, GPL-2): the time-domain transform\r"
    "OpenSSL (The OpenSSL Project, Apache-2.0): ciphers, digests, certificates\r"
    "libzip (D. Baron, T. Klausner, BSD-3): archives\r"
    "libusb 0.1 (LGPL-2.1): the USB instrument\r"
    "PulseAudio client library (LGPL-2.1): audio capture\r\r"
    "The parallel-port hardware needs the kernel's ppdev driver: the user must be allowed to open\r"
    "/dev/parport0 (group lp).";

}  // namespace

std::string OperatingSystemText() {
    const std::string bits = QSysInfo::WordSize == 64 ? " /  64 bit " : " /  32 bit ";
    return QStringToAnsi(QSysInfo::prettyProductName()) + bits + "detected.";
}

std::string BuildDateTimeText() {
    const QString stamp = QString::fromLatin1(__DATE__ " " __TIME__).simplified();
    const QDateTime built = QLocale::c().toDateTime(stamp, QStringLiteral("MMM d yyyy hh:mm:ss"));
    return QStringToAnsi(built.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")));
}

TFormAbout::TFormAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("About QX7MRL QUIB Software"));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);

    auto* general = new QWidget;
    auto* g = new QVBoxLayout(general);
    Label1 = new QLabel(QStringLiteral("QX7MRL Vector Network Analyzer Software"), general);
    QFont big = Label1->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    Label1->setFont(big);
    Image2 = new QLabel(general);
    Label4 = new QLabel(QStringLiteral("for the QX7MRL QUIB"), general);
    Label5 = new QLabel(QStringLiteral("  featured by  "), general);
    Image1 = new QLabel(general);
    LVersion = new QLabel(AnsiToQString("Version " + App.ProgramVersion), general);
    for (QLabel* l : {Label1, LVersion, Label4, Image2, Label5, Image1}) {
        l->setAlignment(Qt::AlignHCenter);
        g->addWidget(l);
    }
    g->addStretch();
    PageControl1->addTab(general, QStringLiteral("General"));

    auto* system = new QWidget;
    auto* s = new QVBoxLayout(system);
    Label2 = new QLabel(
        Lines("Version:\r\r" + App.ProgramVersion + " of " + BuildDateTimeText() + " with USB support" +
              "\r" + "      for Linux." + "\r\r" + OperatingSystemText() + "\r\r" + "Look at main menu" +
              "\r      Help - Home -" + "\r" + "for software updates!"),
        system);
    s->addWidget(Label2);
    GroupEmail = new QGroupBox(QStringLiteral("Report Software Problem"), system);
    auto* e = new QVBoxLayout(GroupEmail);
    Label6 = new QLabel(QStringLiteral("Please use this feature with consideration!"), GroupEmail);
    Label7 = new QLabel(
        QStringLiteral("Add a detailed description of the problem to the automatically composed email."),
        GroupEmail);
    Label7->setWordWrap(true);
    BEmail = new QPushButton(QStringLiteral("Email system info and debug info to QX7MRL"), GroupEmail);
    e->addWidget(Label6);
    e->addWidget(Label7);
    e->addWidget(BEmail);
    s->addWidget(GroupEmail);
    s->addStretch();
    PageControl1->addTab(system, QStringLiteral("System Info"));

    Label3 = new QLabel(Lines(Credits));
    Label3->setWordWrap(true);
    PageControl1->addTab(Label3, QStringLiteral("Credits"));

    // The vendor's logo, when the installation has one.
    QPixmap logo;
    const bool hasLogo = logo.load(QString::fromStdString(ProgramFolder() + "logo.bmp"));
    if (hasLogo) Image1->setPixmap(logo);
    Label5->setVisible(hasLogo);
    Image1->setVisible(hasLogo);

    connect(BEmail, &QPushButton::clicked, this, [this] { BEmailClick(); });
    adjustSize();
    setFixedHeight(sizeHint().height());
}

TFormAbout::~TFormAbout() {
    DetachControls(this);
}

void TFormAbout::BEmailClick() {
    SendDebugReport();
}

void TFormAbout::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormAbout::done(int result) {
    Display.RedrawRequested = true;
    QDialog::done(result);
}

}  // namespace quib
