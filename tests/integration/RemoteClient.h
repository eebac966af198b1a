// tests/integration/RemoteClient.h
#pragma once
#include "tests/integration/QuibProcess.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <string>

namespace quib::test {

// A base port whose two neighbours are free as well.
inline int FreeBasePort() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) continue;
        const int base = probe.serverPort();
        probe.close();
        if (base > 65000) continue;
        bool free = true;
        for (int k = 0; k < 3 && free; ++k) {
            QTcpServer s;
            free = s.listen(QHostAddress::LocalHost, quint16(base + k));
        }
        if (free) return base;
    }
    return 0;
}

// quib started with its TCP servers on Port (or with Arguments).
class TRemoteQuib : public TQuibProcess {
public:
    TRemoteQuib(const std::string& home, int port) : TRemoteQuib(home, QStringList{"-tcpip", QString::number(port)}) {}
    TRemoteQuib(const std::string& home, const QStringList& arguments) : TQuibProcess(home) { Start(arguments); }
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
