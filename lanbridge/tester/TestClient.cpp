// lanbridge/tester/TestClient.cpp
#include "lanbridge/tester/TestClient.h"

namespace quib {

std::string ScriptToMessages(const std::string& script) {
    std::string messages = script;
    for (char& c : messages)
        if (static_cast<unsigned char>(c) < 32) c = '\0';
    messages.push_back('\0');
    return messages;
}

TTestClient::TTestClient(QObject* parent) : QObject(parent) {
    connect(&Client, &QTcpSocket::connected, this, &TTestClient::ClientConnect);
    connect(&Client, &QTcpSocket::disconnected, this, &TTestClient::ClientDisconnect);
    connect(&Client, &QTcpSocket::errorOccurred, this, &TTestClient::ClientError);
    connect(&Client, &QTcpSocket::readyRead, this, &TTestClient::ClientReceive);
}

bool TTestClient::Connect(const QString& host, quint16 port) {
    if (Client.state() != QAbstractSocket::UnconnectedState) return false;
    Buffer = TMessageBuffer(TMessageBuffer::TEmptyMessages::Deliver);
    Client.connectToHost(host, port);
    Log("Establishing connection ...");
    return true;
}

void TTestClient::Disconnect() { Client.abort(); }

void TTestClient::Send(const QString& script) {
    if (Client.state() != QAbstractSocket::ConnectedState) return;
    QByteArray text = script.toLatin1();
    std::string messages = ScriptToMessages(std::string(text.data(), text.size()));
    Client.write(messages.data(), qint64(messages.size()));
}

void TTestClient::ClientConnect() {
    Log("Connected to server with address " + Client.peerAddress().toString() + " established");
}

void TTestClient::ClientDisconnect() { Log("Connection interrupted"); }

void TTestClient::ClientError() {
    // The server closing the connection is reported by the disconnection alone.
    if (Client.error() == QAbstractSocket::RemoteHostClosedError) return;
    Log("Error: " + Client.errorString());
}

// Every complete answer is logged, an empty one too, so answers never wait for the next
// arrival of data.
void TTestClient::ClientReceive() {
    QByteArray data = Client.readAll();
    Buffer.Append(std::string_view(data.data(), data.size()));
    std::string message;
    while (Buffer.Next(message)) Log("Received: " + QString::fromLatin1(message.data(), qsizetype(message.size())));
}

}  // namespace quib
