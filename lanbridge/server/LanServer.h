// lanbridge/server/LanServer.h
#pragma once
#include "lanbridge/server/BridgeServer.h"

#include <QObject>
#include <QTcpServer>

#include <map>
#include <memory>
#include <string>
#include <string_view>

class QTcpSocket;

namespace quib {

// A log line longer than MaxLogLineChars keeps its start and says how long it was, so that
// logging a request of a megabyte costs no more than logging a short one.
constexpr size_t MaxLogLineChars = 200;
std::string CapLogLine(std::string_view line);

// The TCP side of lanserver: listens on all interfaces (lending the instrument to other
// machines is its job), keeps one receive buffer per connection and answers every complete
// request on the connection that brought it.
//
// A client that sends requests but does not read the answers must not make the server hold
// ever more answers: once a connection's unsent answers reach MaxQueuedAnswers, the server
// stops answering and reading it (TCP then holds the client's further requests back) and
// carries on when the client has taken enough of them. Other connections are served meanwhile.
class TLanServer : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxQueuedAnswers = 1 << 20;
    static constexpr qint64 ReadChunk = 64 << 10;  // what Qt reads ahead of the server per connection

    explicit TLanServer(int port, QObject* parent = nullptr);
    ~TLanServer() override;

    // Starts listening (once); false when the port cannot be had. Logs either way.
    bool Start();
    bool Listening() const { return Server.isListening(); }
    int Port() const { return ListenPort; }
    TBridgeServer& Bridge() { return BridgeState; }

    // What all connections hold now: answers not yet taken by the network, and requests read
    // from it but not yet answered.
    qint64 QueuedAnswerBytes() const;
    qint64 HeldRequestBytes() const;

signals:
    void LogText(const QString& text);  // every log line (capped), as single-byte text
    void QuitRequested();               // a client sent "quit"; its answer is on its way

private:
    void ServerAccept();
    void ServerReceive(QTcpSocket* socket);  // also called when answers have drained
    void ServerError(QTcpSocket* socket);
    void ServerDisconnect(QTcpSocket* socket);
    void Log(const std::string& text);

    int ListenPort;
    QTcpServer Server;
    TBridgeServer BridgeState;
    struct TConnection {
        TMessageBuffer Buffer{TMessageBuffer::TEmptyMessages::Skip};
        bool Serving = false;  // guards against a signal re-entering ServerReceive
    };
    std::map<QTcpSocket*, std::unique_ptr<TConnection>> Connections;
};

}  // namespace quib
