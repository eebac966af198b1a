// tests/integration/RemoteClient.h
#pragma once
#include "tests/integration/QuibProcess.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <random>
#include <sstream>
#include <string>
#include <vector>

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

// A client of the window-message interface: it listens on its callback socket in the runtime
// folder (Name, as given to "-callback" with its Message), learns quib's command socket from the
// start-up notice, and sends numbered commands, each after the acknowledgement of the one before.
class TMessageClient {
public:
    TMessageClient(std::string name, uint32_t message)
        : Runtime(qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString() + "/"), Name(std::move(name)), Message(message) {}
    bool Listen() { return Callback.listen(QString::fromStdString(Runtime + Name)); }
    // The start-up notice taken and the command socket it names connected.
    bool Connect(int timeoutMs = 30000) {
        if (!Callback.waitForNewConnection(timeoutMs)) return false;
        Acks = Callback.nextPendingConnection();
        const std::vector<uint32_t> notice = Next(timeoutMs);
        if (notice.size() != 3 || notice[0] != Message || notice[1] != 0x402) return false;
        Commands.connectToServer(QString::fromStdString(Runtime + "quib-rc-" + std::to_string(notice[2])));
        return Commands.waitForConnected(5000);
    }
    // The next message to the callback socket: message, wParam, lParam; empty on a timeout.
    std::vector<uint32_t> Next(int timeoutMs = 60000) {
        QDeadlineTimer limit(timeoutMs);
        for (;;) {
            const size_t end = Received.find('\n');
            if (end != std::string::npos) {
                std::istringstream line(Received.substr(0, end));
                Received.erase(0, end + 1);
                uint32_t msg = 0, w = 0, l = 0;
                line >> msg >> w >> l;
                return {msg, w, l};
            }
            if (!Acks || limit.hasExpired() ||
                (!Acks->waitForReadyRead(200) && Acks->state() != QLocalSocket::ConnectedState))
                return {};
            Received += Acks->readAll().toStdString();
        }
    }
    // Sends a command and answers the wParam of its acknowledgement, 0 when none came.
    uint32_t Command(uint32_t code, uint32_t parameter) {
        const std::string text = std::to_string(0x402) + " " + std::to_string(code) + " " + std::to_string(parameter) + "\n";
        Commands.write(text.data(), qint64(text.size()));
        Commands.waitForBytesWritten(5000);
        const std::vector<uint32_t> ack = Next();
        return ack.size() == 3 && ack[0] == Message ? ack[1] : 0u;
    }
    // The read-file name built a character at a time (code 6); False when one was refused.
    bool ReadFileName(const std::string& name) {
        if (Command(6, 0) != 0x10000u) return false;
        for (char ch : name)
            if (Command(6, uint8_t(ch)) != 0x10000u) return false;
        return true;
    }

private:
    std::string Runtime, Name;
    uint32_t Message;
    QLocalServer Callback;
    QLocalSocket* Acks = nullptr;
    QLocalSocket Commands;
    std::string Received;
};

}  // namespace quib::test
