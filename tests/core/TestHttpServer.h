// tests/core/TestHttpServer.h
#pragma once
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <map>
#include <memory>
#include <string>

namespace quib {

// A small HTTP/1.1 server on 127.0.0.1 for download tests. It runs in the thread that creates
// it and answers while that thread processes events (a nested event loop of a download in the
// same thread counts). Each path has a canned answer; unknown paths get 404.
class TTestHttpServer {
public:
    struct TAnswer {
        int Status = 200;
        QByteArray Body;
        QByteArray Location;          // for redirects
        qint64 DeclaredLength = -1;   // Content-Length when it is to differ from the body
        int ChunkSize = 0;            // 0: the body at once
        int ChunkDelayMs = 0;
        bool StallAfterFirstChunk = false;  // send one chunk, then hold the connection silent
    };

    // The body, in chunks of chunkSize bytes chunkDelayMs apart (0: at once).
    static TAnswer Ok(QByteArray body, int chunkSize = 0, int chunkDelayMs = 0) {
        TAnswer a;
        a.Body = std::move(body);
        a.ChunkSize = chunkSize;
        a.ChunkDelayMs = chunkDelayMs;
        return a;
    }
    // Announces declaredLength bytes, sends firstChunk and then nothing more.
    static TAnswer Stalling(QByteArray firstChunk, qint64 declaredLength) {
        TAnswer a = Ok(std::move(firstChunk));
        a.DeclaredLength = declaredLength;
        a.StallAfterFirstChunk = true;
        return a;
    }
    static TAnswer Redirect(QByteArray location) {
        TAnswer a;
        a.Status = 302;
        a.Location = std::move(location);
        return a;
    }

    TTestHttpServer() {
        Server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&Server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = Server.nextPendingConnection()) Accept(socket);
        });
    }

    void Route(const std::string& path, TAnswer answer) { Answers[path] = std::move(answer); }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(Server.serverPort()) + path;
    }
    int Requests(const std::string& path) const {
        const auto it = RequestCount.find(path);
        return it == RequestCount.end() ? 0 : it->second;
    }

private:
    struct TConnection {
        QByteArray Request;
        QByteArray Body;
        qsizetype Sent = 0;
        TAnswer Answer;
        bool Answered = false;
    };

    void Accept(QTcpSocket* socket) {
        socket->setParent(&Server);
        auto connection = std::make_shared<TConnection>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, connection] {
            connection->Request += socket->readAll();
            if (connection->Answered || !connection->Request.contains("\r\n\r\n")) return;
            connection->Answered = true;
            Answer(socket, connection);
        });
    }

    static QByteArray Reason(int status) {
        switch (status) {
            case 200: return "OK";
            case 302: return "Found";
            case 404: return "Not Found";
            default: return "Status";
        }
    }

    void Answer(QTcpSocket* socket, const std::shared_ptr<TConnection>& connection) {
        const QList<QByteArray> requestLine = connection->Request.left(connection->Request.indexOf("\r\n")).split(' ');
        const std::string path = requestLine.size() > 1 ? requestLine[1].toStdString() : std::string();
        ++RequestCount[path];
        const auto it = Answers.find(path);
        TAnswer answer;
        if (it != Answers.end()) {
            answer = it->second;
        } else {
            answer.Status = 404;
            answer.Body = "not here";
        }
        const qint64 length = answer.DeclaredLength >= 0 ? answer.DeclaredLength : answer.Body.size();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.Status) + " " + Reason(answer.Status) + "\r\n";
        head += "Content-Type: application/octet-stream\r\n";
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        if (!answer.Location.isEmpty()) head += "Location: " + answer.Location + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        connection->Answer = answer;
        connection->Body = answer.Body;
        SendChunk(socket, connection);
    }

    void SendChunk(QTcpSocket* socket, const std::shared_ptr<TConnection>& connection) {
        const TAnswer& answer = connection->Answer;
        const qsizetype size = answer.ChunkSize > 0 ? answer.ChunkSize : connection->Body.size();
        const QByteArray chunk = connection->Body.mid(connection->Sent, size);
        socket->write(chunk);
        connection->Sent += chunk.size();
        socket->flush();
        if (answer.StallAfterFirstChunk) return;  // silent until the client gives up
        if (connection->Sent >= connection->Body.size()) {
            socket->disconnectFromHost();
            return;
        }
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(answer.ChunkDelayMs, socket, [this, guard, connection] {
            if (guard) SendChunk(guard, connection);
        });
    }

    QTcpServer Server;
    std::map<std::string, TAnswer> Answers;
    std::map<std::string, int> RequestCount;
};

}  // namespace quib
