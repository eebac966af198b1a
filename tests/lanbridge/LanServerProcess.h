// A lanserver program run by a test: on a free port, with the emulated USB library in its
// library path, killed when the test ends.
#pragma once
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <string>
#include <vector>

namespace quib::bridgetest {

inline int FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::AnyIPv4, 0);
    return probe.serverPort();
}

class TLanServerProcess {
public:
    // analyzers: how many emulated instruments hang on the bus.
    explicit TLanServerProcess(int analyzers = 1) {
        Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("LD_LIBRARY_PATH", QUIB_EMULATOR_FOLDER);
        Environment.insert("QUIB_EMULATOR_DEVICES", QString::number(analyzers));
    }
    ~TLanServerProcess() {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(5000);
        }
    }

    // Starts "lanserver -p <free port>" followed by extra; true once it accepts connections.
    bool Start(const QStringList& extra = {}) {
        Port = FreePort();
        Process.setProcessEnvironment(Environment);
        Process.start(QUIB_LANSERVER_PROGRAM, QStringList{"-p", QString::number(Port)} + extra);
        if (!Process.waitForStarted(10000)) return false;
        for (int tries = 0; tries < 200; ++tries) {
            QTcpSocket probe;
            probe.connectToHost("127.0.0.1", quint16(Port));
            if (probe.waitForConnected(1000)) return true;
            if (Process.state() == QProcess::NotRunning) return false;
            QTest::qWait(25);
        }
        return false;
    }

    bool Connect(QTcpSocket& socket) const {
        socket.connectToHost("127.0.0.1", quint16(Port));
        return socket.waitForConnected(5000);
    }

    QProcessEnvironment Environment;
    QProcess Process;
    int Port = 0;
};

// Writes data and reads until count answers have come (or 10 s passed); each answer without
// its NUL.
inline std::vector<std::string> Exchange(QTcpSocket& socket, const std::string& data, size_t count) {
    socket.write(data.data(), qint64(data.size()));
    socket.flush();
    std::string received;
    std::vector<std::string> answers;
    for (int waits = 0; answers.size() < count && waits < 100; ++waits) {
        if (!socket.bytesAvailable()) socket.waitForReadyRead(100);
        QByteArray bytes = socket.readAll();
        received.append(bytes.data(), size_t(bytes.size()));
        size_t end;
        while ((end = received.find('\0')) != std::string::npos) {
            answers.push_back(received.substr(0, end));
            received.erase(0, end + 1);
        }
    }
    return answers;
}

}  // namespace quib::bridgetest
