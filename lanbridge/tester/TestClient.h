// lanbridge/tester/TestClient.h
#pragma once
#include "lanbridge/server/BridgeWire.h"

#include <QObject>
#include <QTcpSocket>

#include <string>

namespace quib {

// The requests lantester offers when it starts, one per line.
inline const std::string DefaultScript =
    "1 hellolinux\r2 init\r3 open\r4 getstrsmp 1 256\r5 getstrsmp 2 256\r6 close\r7 quit";

// The bytes a script sends: every character below 32 (line breaks in particular) becomes a NUL
// and one NUL ends the text, so each line is one request. Empty lines give empty messages,
// which the server skips.
std::string ScriptToMessages(const std::string& script);

// lantester's connection to a lanserver: sends scripts and logs every answer.
class TTestClient : public QObject {
    Q_OBJECT
public:
    explicit TTestClient(QObject* parent = nullptr);

    // Starts connecting; false (and nothing logged) while a connection exists or is being made.
    bool Connect(const QString& host, quint16 port);
    void Disconnect();
    // Sends the script's messages in one piece; nothing happens while not connected.
    void Send(const QString& script);
    QAbstractSocket::SocketState State() const { return Client.state(); }

signals:
    void LogText(const QString& line);  // one line of the window's log

private:
    void ClientConnect();
    void ClientDisconnect();
    void ClientError();
    void ClientReceive();
    void Log(const QString& line) { emit LogText(line); }

    QTcpSocket Client;
    TMessageBuffer Buffer{TMessageBuffer::TEmptyMessages::Deliver};
};

}  // namespace quib
