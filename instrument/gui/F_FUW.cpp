// instrument/gui/F_FUW.cpp
#include "instrument/gui/F_FUW.h"

#include "instrument/UUSB.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

namespace quib {

namespace {

constexpr int ListLeft = 8;
constexpr int ListTop = 8;
constexpr int ListWidth = 600;
constexpr int ListHeight = 260;
constexpr int ButtonTop = ListTop + ListHeight + 8;
constexpr int ButtonWidth = 90;
constexpr int ButtonHeight = 28;

}  // namespace

TF_FUW::TF_FUW(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Wizard(*this) {
    setWindowTitle("QUIB Firmware Upgrade Wizard");
    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(ListLeft, ListTop, ListWidth, ListHeight);
    QPalette palette = ListBox1->palette();
    palette.setColor(QPalette::Text, Qt::blue);
    ListBox1->setPalette(palette);
    BOK = new QPushButton("OK", this);
    BOK->setGeometry(ListLeft, ButtonTop, ButtonWidth, ButtonHeight);
    BOK->setAutoDefault(false);
    BAbort = new QPushButton("Abort", this);
    BAbort->setGeometry(ListLeft + ListWidth - ButtonWidth, ButtonTop, ButtonWidth, ButtonHeight);
    BAbort->setAutoDefault(false);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    connect(BOK, &QPushButton::clicked, this, [this] { BOKClick(); });
    connect(BAbort, &QPushButton::clicked, this, [this] { BAbortClick(); });
    FormCreate();
    F_FUW = this;
}

TF_FUW::~TF_FUW() {
    if (F_FUW == this) F_FUW = nullptr;
}

void TF_FUW::FormCreate() {
    if (const QWidget* main = parentWidget()) move(main->pos() + QPoint(40, 40));
    const int statusHeight = StatusBar1->sizeHint().height();
    const int height = ButtonTop + ButtonHeight + statusHeight + 10;
    setFixedSize(ListWidth + 2 * ListLeft, height);
    StatusBar1->setGeometry(0, height - statusHeight, width(), statusHeight);
}

void TF_FUW::FormActivate() { Wizard.Activate(); }

void TF_FUW::FormShow() {
    // Errors of the instrument must not leave the window's handlers.
    try {
        Wizard.Show();
    } catch (const EUSBError& e) {
        MessageDlg(e.what(), mtError, {mbOK});
    }
}

void TF_FUW::BOKClick() {
    try {
        Wizard.OKClick();
    } catch (const EUSBError& e) {
        MessageDlg(e.what(), mtError, {mbOK});
    }
}

void TF_FUW::BAbortClick() { Wizard.AbortClick(); }

void TF_FUW::FormKeyPress(int key) {
    if (key == Qt::Key_Escape) Wizard.EscapePressed();
}

bool TF_FUW::FormCloseQuery() { return Wizard.CanClose(); }

void TF_FUW::ClearList() { ListBox1->clear(); }

void TF_FUW::AddLine(const std::string& text) { ListBox1->addItem(AnsiToQString(text)); }

void TF_FUW::ShowButtons(bool okVisible, bool abortVisible) {
    BOK->setVisible(okVisible);
    BAbort->setVisible(abortVisible);
}

void TF_FUW::ShowStatus(const std::string& text) {
    StatusBar1->showMessage(AnsiToQString(text));
    // Flashing blocks the event loop between blocks: paint now.
    StatusBar1->repaint();
    ListBox1->repaint();
}

void TF_FUW::CloseWizard(int modalResult) { done(modalResult); }

bool TF_FUW::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QDialog::event(event);
}

void TF_FUW::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // After the modal loop runs: the page may close the window at once (up to date).
    QMetaObject::invokeMethod(this, &TF_FUW::FormShow, Qt::QueuedConnection);
}

void TF_FUW::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(event->key());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_FUW::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TF_FUW::reject() {
    // Closing the window (not a button): only while Abort is offered.
    if (FormCloseQuery()) done(mrCancel);
}

}  // namespace quib
