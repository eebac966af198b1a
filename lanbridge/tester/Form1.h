// lanbridge/tester/Form1.h
#pragma once
#include "lanbridge/tester/TestClient.h"

#include <QLineEdit>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quib {

inline const QString TesterCaption = "USB LAN Test-Client";
inline const QString DefaultServerAddress = "127.0.0.1";

// An edit with its caption above it.
class TLabeledEdit : public QLineEdit {
public:
    TLabeledEdit(const QString& caption, QWidget* parent);
    QLabel* EditLabel;

protected:
    void moveEvent(QMoveEvent* event) override;
};

// lantester's window: server address and port, the script of requests and the log.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // settingsFile keeps the server address between runs; empty keeps nothing.
    static constexpr int MinScriptHeight = 60;

    explicit TForm1(const QString& settingsFile = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    QPushButton* Button1;  // "Connect"
    QPushButton* Button2;  // "Disconnect"
    QPushButton* Button3;  // "Send"
    TLabeledEdit* LabeledEdit1;  // port
    TLabeledEdit* LabeledEdit2;  // server address
    QPlainTextEdit* Memo1;       // the log
    QPlainTextEdit* Edit1;       // the script, one request per line
    TTestClient Client;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Log(const QString& line);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormResize();
    void SaveSettings() const;
    QString SettingsFile;
};

}  // namespace quib
