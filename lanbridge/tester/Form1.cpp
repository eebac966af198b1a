// lanbridge/tester/Form1.cpp
#include "lanbridge/tester/Form1.h"

#include "core/NumberFormat.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>

namespace quib {

TLabeledEdit::TLabeledEdit(const QString& caption, QWidget* parent) : QLineEdit(parent) {
    EditLabel = new QLabel(caption, parent);
}

void TLabeledEdit::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    EditLabel->adjustSize();
    EditLabel->move(x(), y() - EditLabel->height() - 2);
}

TForm1::TForm1(const QString& settingsFile, QWidget* parent) : QWidget(parent), SettingsFile(settingsFile) {
    setWindowTitle(TesterCaption);
    resize(640, 480);

    LabeledEdit2 = new TLabeledEdit("Server IP Address", this);
    LabeledEdit2->setGeometry(8, 28, 150, 24);
    LabeledEdit1 = new TLabeledEdit("Port", this);
    LabeledEdit1->setGeometry(166, 28, 70, 24);
    LabeledEdit1->setText("56789");
    Button1 = new QPushButton("Connect", this);
    Button1->setGeometry(248, 26, 90, 28);
    Button2 = new QPushButton("Disconnect", this);
    Button2->setGeometry(344, 26, 90, 28);
    Button3 = new QPushButton("Send", this);
    Button3->setGeometry(440, 26, 90, 28);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setGeometry(8, 64, 624, 220);
    Edit1 = new QPlainTextEdit(this);
    Edit1->setGeometry(8, 292, 260, 176);
    Edit1->setPlainText(QString::fromLatin1(DefaultScript.c_str()));
    // Never so small that a button or the script disappears.
    setMinimumSize(Button3->geometry().right() + 1 + Memo1->x(), Edit1->y() + MinScriptHeight + 12);

    QString address = DefaultServerAddress;
    if (!SettingsFile.isEmpty()) {
        QSettings settings(SettingsFile, QSettings::IniFormat);
        address = settings.value("ServerIP", DefaultServerAddress).toString();
    }
    LabeledEdit2->setText(address);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(&Client, &TTestClient::LogText, this, &TForm1::Log);
    FormResize();
}

TForm1::~TForm1() { SaveSettings(); }

void TForm1::SaveSettings() const {
    if (SettingsFile.isEmpty()) return;
    QSettings settings(SettingsFile, QSettings::IniFormat);
    settings.setValue("ServerIP", LabeledEdit2->text());
}

void TForm1::Log(const QString& line) {
    Memo1->appendPlainText(line);
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

void TForm1::Button1Click() {
    int port = 0;
    QByteArray text = LabeledEdit1->text().toLatin1();
    if (!TryStrToInt(std::string_view(text.data(), text.size()), port) || port < 1 || port > 65535) {
        Log("Error: \"" + LabeledEdit1->text() + "\" is not a valid port number");
        LabeledEdit1->setFocus();
        return;
    }
    Client.Connect(LabeledEdit2->text().trimmed(), quint16(port));
    SaveSettings();
}

void TForm1::Button2Click() { Client.Disconnect(); }

void TForm1::Button3Click() { Client.Send(Edit1->toPlainText()); }

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TForm1::FormResize() {
    Edit1->resize(Edit1->width(), std::max(0, height() - Edit1->y() - 12));
    Memo1->resize(std::max(0, width() - 2 * Memo1->x()), Memo1->height());
}

}  // namespace quib
