// lanbridge/server/LanServer.cpp
#include "lanbridge/server/LanServer.h"

#include "core/NumberFormat.h"

#include <QTcpSocket>

namespace quib {

std::string CapLogLine(std::string_view line) {
    if (line.size() <= MaxLogLineChars) return std::string(line);
    return std::string(line.substr(0, MaxLogLineChars)) + " ... (" + IntToStr(int64_t(line.size())) + " bytes)";
}

TLanServer::TLanServer(int port, QObject* parent)
    : QObject(parent), ListenPort(port), BridgeState([this](const std::string& text) { Log(text); }) {
    connect(&Server, &QTcpServer::newConnection, this, &TLanServer::ServerAccept);
}

TLanServer::~TLanServer() {
    // The connections die with the listening socket, after this object's members: they must
    // not call back into it.
    for (auto& connection : Connections) connection.first->disconnect(this);
    Server.close();
}

void TLanServer::Log(const std::string& text) {
    std::string line = CapLogLine(text);
    emit LogText(QString::fromLatin1(line.data(), qsizetype(line.size())));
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
        Connections[socket] = std::make_unique<TConnection>();
        // Qt stops taking bytes from the network when this much is unread, so a connection the
        // server does not read holds no more than that.
        socket->setReadBufferSize(ReadChunk);
        Log("Connected to client with address " + socket->peerAddress().toString().toStdString());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ServerReceive(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { ServerReceive(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { ServerError(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { ServerDisconnect(socket); });
    }
}

void TLanServer::ServerReceive(QTcpSocket* socket) {
    auto found = Connections.find(socket);
    if (found == Connections.end() || found->second->Serving) return;
    TConnection& connection = *found->second;
    connection.Serving = true;
    bool quit = false;
    for (;;) {
        qint64 queued = socket->bytesToWrite();
        if (queued >= MaxQueuedAnswers) break;  // resumed by bytesWritten
        TBridgeServer::TArrival arrival = BridgeState.Serve(connection.Buffer, size_t(MaxQueuedAnswers - queued));
        for (const std::string& answer : arrival.Answers) {
            std::string framed = Frame(answer);
            socket->write(framed.data(), qint64(framed.size()));
        }
        quit = quit || arrival.Quit;
        if (arrival.Held) continue;
        if (socket->bytesAvailable() == 0) break;
        // Reading all that Qt holds lets it take more from the network.
        QByteArray data = socket->readAll();
        connection.Buffer.Append(std::string_view(data.data(), size_t(data.size())));
    }
    connection.Serving = false;
    if (quit) emit QuitRequested();
}

qint64 TLanServer::QueuedAnswerBytes() const {
    qint64 bytes = 0;
    for (const auto& [socket, connection] : Connections) bytes += socket->bytesToWrite();
    return bytes;
}

qint64 TLanServer::HeldRequestBytes() const {
    qint64 bytes = 0;
    for (const auto& [socket, connection] : Connections)
        bytes += socket->bytesAvailable() + qint64(connection->Buffer.Pending());
    return bytes;
}

void TLanServer::ServerError(QTcpSocket* socket) {
    // A client that goes away is reported as a disconnection, not as an error.
    if (socket->error() == QAbstractSocket::RemoteHostClosedError) return;
    Log("Socket error " + socket->errorString().toStdString());
}

void TLanServer::ServerDisconnect(QTcpSocket* socket) {
    Log("Connection to client terminated");
    Connections.erase(socket);
    socket->deleteLater();
}

}  // namespace quib
