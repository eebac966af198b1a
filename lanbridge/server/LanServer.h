// lanbridge/server/LanServer.h
#pragma once
#include "lanbridge/server/BridgeServer.h"

#include <QObject>
#include <QTcpServer>

#include <map>
#include <memory>

class QTcpSocket;

namespace quib {

// The TCP side of lanserver: listens on all interfaces (lending the instrument to other
// machines is its job), keeps one receive buffer per connection and answers every complete
// request on the connection that brought it.
class TLanServer : public QObject {
    Q_OBJECT
public:
    explicit TLanServer(int port, QObject* parent = nullptr);
    ~TLanServer() override;

    // Starts listening (once); false when the port cannot be had. Logs either way.
    bool Start();
    bool Listening() const { return Server.isListening(); }
    int Port() const { return ListenPort; }
    TBridgeServer& Bridge() { return BridgeState; }

signals:
    void LogText(const QString& text);  // every log line, as single-byte text
    void QuitRequested();               // a client sent "quit"; its answer is on its way

private:
    void ServerAccept();
    void ServerReceive(QTcpSocket* socket);
    void ServerError(QTcpSocket* socket);
    void ServerDisconnect(QTcpSocket* socket);
    void Log(const std::string& text);

    int ListenPort;
    QTcpServer Server;
    TBridgeServer BridgeState;
    std::map<QTcpSocket*, std::unique_ptr<TMessageBuffer>> Buffers;
};

}  // namespace quib
