// lanbridge/server/LanServer.cpp
#include "lanbridge/server/LanServer.h"

#include "core/NumberFormat.h"

#include <QTcpSocket>

namespace quib {

TLanServer::TLanServer(int port, QObject* parent)
    : QObject(parent), ListenPort(port), BridgeState([this](const std::string& text) { Log(text); }) {
    connect(&Server, &QTcpServer::newConnection, this, &TLanServer::ServerAccept);
}

TLanServer::~TLanServer() {
    // The connections die with the listening socket, after this object's members: they must
    // not call back into it.
    for (auto& connection : Buffers) connection.first->disconnect(this);
    Server.close();
}

void TLanServer::Log(const std::string& text) {
    emit LogText(QString::fromLatin1(text.data(), qsizetype(text.size())));
}

bool TLanServer::Start() {
    if (Server.isListening()) return true;
    if (!Server.listen(QHostAddress::AnyIPv4, quint16(ListenPort))) {
        Log("Could not start server on port " + IntToStr(ListenPort));
        return false;
    }
    Log("TCP Server listening to port " + IntToStr(ListenPort));
    return true;
}

void TLanServer::ServerAccept() {
    while (QTcpSocket* socket = Server.nextPendingConnection()) {
        Buffers[socket] = std::make_unique<TMessageBuffer>(TMessageBuffer::TEmptyMessages::Skip);
        Log("Connected to client with address " + socket->peerAddress().toString().toStdString());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ServerReceive(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { ServerError(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { ServerDisconnect(socket); });
    }
}

void TLanServer::ServerReceive(QTcpSocket* socket) {
    auto buffer = Buffers.find(socket);
    if (buffer == Buffers.end()) return;
    QByteArray data = socket->readAll();
    TBridgeServer::TArrival arrival = BridgeState.Receive(*buffer->second, std::string_view(data.data(), data.size()));
    for (const std::string& answer : arrival.Answers) {
        std::string framed = Frame(answer);
        socket->write(framed.data(), qint64(framed.size()));
    }
    if (arrival.Quit) {
        socket->flush();
        emit QuitRequested();
    }
}

void TLanServer::ServerError(QTcpSocket* socket) {
    // A client that goes away is reported as a disconnection, not as an error.
    if (socket->error() == QAbstractSocket::RemoteHostClosedError) return;
    Log("Socket error " + socket->errorString().toStdString());
}

void TLanServer::ServerDisconnect(QTcpSocket* socket) {
    Log("Connection to client terminated");
    Buffers.erase(socket);
    socket->deleteLater();
}

}  // namespace quib
