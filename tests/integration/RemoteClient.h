// tests/integration/RemoteClient.h
#pragma once
#include "tests/integration/QuibProcess.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <random>
#include <string>

namespace quib::test {

// A base port whose two neighbours are free as well.
inline int FreeBasePort() {
    // Below the kernel's range of ephemeral ports (32768 and up), so that no client connection of
    // a test running beside this one takes one of the three ports between this probe and the
    // program's start.
    static std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> base(20000, 32000);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = base(pick);
        bool free = true;
        for (int k = 0; k < 3 && free; ++k) {
            QTcpServer s;
            free = s.listen(QHostAddress::LocalHost, quint16(port + k));
        }
        if (free) return port;
    }
    return 0;
}

// quib started with its TCP servers on Port (or with Arguments).
class TRemoteQuib : public TQuibProcess {
public:
    TRemoteQuib(const std::string& home, int port, bool boxesAnswered = false)
        : TRemoteQuib(home, QStringList{"-tcpip", QString::number(port)}, boxesAnswered) {}
    TRemoteQuib(const std::string& home, const QStringList& arguments, bool boxesAnswered = false) : TQuibProcess(home) {
        BoxesAnswered = boxesAnswered;
        Start(arguments);
    }
};

// A client of one of the servers: messages end in NUL or LF.
class TClient {
public:
    bool Connect(int port, int timeoutMs = 30000) {
        QDeadlineTimer limit(timeoutMs);
        while (!limit.hasExpired()) {
            Socket.connectToHost(QHostAddress::LocalHost, quint16(port));
            if (Socket.waitForConnected(1000)) return true;
            Socket.abort();
            QThread::msleep(100);
        }
        return false;
    }
    void Write(const std::string& bytes) {
        Socket.write(bytes.data(), qint64(bytes.size()));
        Socket.waitForBytesWritten(5000);
    }
    // The next message (without its end), or "<timeout>".
    std::string Next(int timeoutMs = 60000) {
        QDeadlineTimer limit(timeoutMs);
        for (;;) {
            const size_t end = Buffer.find_first_of(std::string("\n\0", 2));
            if (end != std::string::npos) {
                std::string message = Buffer.substr(0, end);
                Buffer.erase(0, end + 1);
                return message;
            }
            if (limit.hasExpired()) return "<timeout>";
            if (Socket.waitForReadyRead(200)) {
                const QByteArray bytes = Socket.readAll();
                Buffer.append(bytes.constData(), size_t(bytes.size()));
            } else if (Socket.state() != QAbstractSocket::ConnectedState) {
                return "<closed>";
            }
        }
    }
    std::string Send(const std::string& line) {
        Write(line + "\n");
        return Next();
    }
    QTcpSocket Socket;
    std::string Buffer;
};

}  // namespace quib::test
