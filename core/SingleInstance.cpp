// core/SingleInstance.cpp
#include "core/SingleInstance.h"

#include "core/NumberFormat.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <future>

namespace quib {

namespace {

TMyInstanceControl* TheInstance = nullptr;

constexpr int ConnectTimeoutMs = 500;
constexpr int AnswerTimeoutMs = 5000;
constexpr int StartingCopyWaitMs = 3000;  // a first copy that holds the lock but is not yet listening
constexpr qsizetype MaxRequestLength = 64;

}  // namespace

std::string PrivateRuntimeFolder() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return {};
    const QByteArray native = QFile::encodeName(folder);
    struct stat info{};
    if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0)
        return {};
    std::string result = native.toStdString();
    if (result.back() != '/') result += '/';
    return result;
}

namespace {

std::string GroupFile(const std::string& programPath, const char* extension) {
    const std::string folder = PrivateRuntimeFolder();
    if (folder.empty()) return {};
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(TMyInstanceControl::MappingName(programPath)),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return folder + "quib-" + digest.toStdString() + extension;
}

}  // namespace

// The first copy's side of the group: listens on the group's socket and decides each joining
// copy's request on this thread, so a GUI thread that is busy for a while does not leave a
// joining copy without an answer. Requests are served one after the other, which keeps two
// copies joining together from both slipping under the limit.
//
// One request per connection: "JOIN <limit>\n" (limit -1: none). Answers "OK <count> <pid>\n"
// and keeps the connection as the membership, or "FULL <count> <pid>\n" and closes it.
class TJoinServer : public QThread {
public:
    // RaiseRequested runs on the server's thread; it must hand the work on to the GUI thread.
    TJoinServer(QString path, std::function<void()> raiseRequested)
        : Path(std::move(path)), RaiseRequested(std::move(raiseRequested)) {}
    ~TJoinServer() override {
        quit();
        wait();
    }

    // Starts the thread and waits until it listens; False when it cannot.
    bool Start() {
        std::future<bool> listening = Listening.get_future();
        start();
        return listening.get();
    }
    // The later copies connected now.
    int Members() const { return MemberCount.load(); }

protected:
    void run() override {
        // Created here, so the server, its sockets and their signals all belong to this thread.
        QLocalServer server;
        server.setSocketOptions(QLocalServer::UserAccessOption);
        const bool ok = server.listen(Path);
        Listening.set_value(ok);
        if (!ok) return;
        QObject::connect(&server, &QLocalServer::newConnection, &server, [this, &server] {
            while (QLocalSocket* socket = server.nextPendingConnection()) Serve(socket);
        });
        exec();
        server.close();
    }

private:
    void Serve(QLocalSocket* socket) {
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, request] {
            if (request->endsWith('\n')) {  // a member has nothing more to say
                socket->readAll();
                return;
            }
            *request += socket->readAll();
            const qsizetype end = request->indexOf('\n');
            if (end < 0) {
                if (request->size() > MaxRequestLength) socket->abort();
                return;
            }
            const QList<QByteArray> words = request->left(end).split(' ');
            int limit = 0;
            const bool ok =
                words.size() == 2 && words[0] == "JOIN" && TryStrToInt(words[1].toStdString(), limit);
            if (!ok || end > MaxRequestLength) {
                socket->abort();
                return;
            }
            *request = request->left(end + 1);
            const int count = 1 + MemberCount.load();
            const QByteArray pid = QByteArray::fromStdString(IntToStr(QCoreApplication::applicationPid()));
            if (limit < 0 || count < limit) {
                ++MemberCount;
                QObject::connect(socket, &QLocalSocket::disconnected, socket, [this] { --MemberCount; });
                socket->write("OK " + QByteArray::fromStdString(IntToStr(count + 1)) + " " + pid + "\n");
                socket->flush();
                return;
            }
            // Queued before the answer goes out, so the window comes forward even when the
            // refused copy is gone by the time the GUI thread gets to it.
            RaiseRequested();
            socket->write("FULL " + QByteArray::fromStdString(IntToStr(count)) + " " + pid + "\n");
            socket->flush();
            socket->disconnectFromServer();
        });
    }

    const QString Path;
    const std::function<void()> RaiseRequested;
    std::promise<bool> Listening;
    std::atomic<int> MemberCount{0};
};

TMyInstanceControl::TMyInstanceControl(QObject* owner) : QObject(owner) {
    if (TheInstance) throw EInstanceControl("Only one copy of this component can be dropped on a form!");
    TheInstance = this;
}

TMyInstanceControl::~TMyInstanceControl() {
    Server.reset();  // stops serving before the lock goes, so no copy finds a socket without owner
    if (Lock) Lock->unlock();
    if (TheInstance == this) TheInstance = nullptr;
}

std::string TMyInstanceControl::MappingName(const std::string& programPath) {
    std::string name;
    for (char c : programPath)
        if (c != '\\' && c != ' ') name.push_back(c);
    return name;
}

std::string TMyInstanceControl::SocketPathFor(const std::string& programPath) {
    return GroupFile(programPath, ".socket");
}

std::string TMyInstanceControl::LockPathFor(const std::string& programPath) { return GroupFile(programPath, ".lock"); }

int TMyInstanceControl::InstanceCount() const { return Server ? 1 + Server->Members() : JoinedCount; }

void TMyInstanceControl::Loaded() {
    if (!Enabled || Lock || Membership || TerminatingFlag) return;
    const std::string programPath =
        ProgramPath.empty() ? QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString() : ProgramPath;
    const std::string socketPath = SocketPathFor(programPath);
    const std::string lockPath = LockPathFor(programPath);
    if (socketPath.empty()) {
        std::fprintf(stderr, "quib: no private runtime folder, copies of the program are not counted\n");
        return;
    }

    bool askedForException = false;
    int limit = MaxInstances;
    QDeadlineTimer deadline(StartingCopyWaitMs);
    for (;;) {
        auto lock = std::make_unique<QLockFile>(QFile::decodeName(QByteArray::fromStdString(lockPath)));
        lock->setStaleLockTime(0);  // held for the whole run; only a dead holder makes it stale
        if (lock->tryLock(0)) {
            TakeLead(std::move(lock), socketPath);
            return;
        }
        // Another copy runs.
        if (!askedForException) {
            askedForException = true;
            bool exception = false;
            if (OnMaxInstancesReachedException) OnMaxInstancesReachedException(*this, exception);
            if (exception) limit = -1;
        }
        int count = 0;
        uint32_t firstHandle = 0;
        switch (Join(socketPath, limit, count, firstHandle)) {
            case TJoin::Joined:
                JoinedCount = count;
                return;
            case TJoin::Refused:
                Refuse(firstHandle);
                return;
            case TJoin::NoAnswer: {
                // The first copy took the request but gave no answer: it is stopped or hangs
                // as a whole. Only its count could admit this copy under a limit above one.
                if (limit < 0 || limit > 1) return;  // go on as an ordinary copy
                if (lock->tryLock(0)) {              // it ended while we waited
                    TakeLead(std::move(lock), socketPath);
                    return;
                }
                qint64 holder = 0;
                if (!lock->getLockInfo(&holder, nullptr, nullptr) || holder < 0 ||
                    holder > qint64(UINT32_MAX))
                    holder = 0;
                Refuse(uint32_t(holder));
                return;
            }
            case TJoin::NoServer:
                break;  // it is still starting, or has just ended: try again
        }
        if (deadline.hasExpired()) return;
        QThread::msleep(50);
    }
}

void TMyInstanceControl::TakeLead(std::unique_ptr<QLockFile> lock, const std::string& socketPath) {
    Lock = std::move(lock);
    if (!BecomeFirst(socketPath)) {
        std::fprintf(stderr, "quib: cannot serve %s, copies of the program are not counted\n",
                     socketPath.c_str());
        Lock->unlock();
        Lock.reset();
    }
}

void TMyInstanceControl::Refuse(uint32_t firstHandle) {
    CountedFlag = false;
    if (OnMaxInstancesReached) OnMaxInstancesReached(*this, firstHandle);
    TerminatingFlag = true;
    QCoreApplication::exit(0);
}

bool TMyInstanceControl::BecomeFirst(const std::string& socketPath) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(socketPath));
    QLocalServer::removeServer(path);  // left by a copy that crashed; the lock says none serves it
    Server = std::make_unique<TJoinServer>(path, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (OnRaiseRequest) OnRaiseRequest();
            },
            Qt::QueuedConnection);
    });
    if (!Server->Start()) {
        Server.reset();
        return false;
    }
    return true;
}

TMyInstanceControl::TJoin TMyInstanceControl::Join(const std::string& socketPath, int limit, int& count,
                                                  uint32_t& firstHandle) {
    auto* socket = new QLocalSocket(this);
    socket->connectToServer(QFile::decodeName(QByteArray::fromStdString(socketPath)));
    if (!socket->waitForConnected(ConnectTimeoutMs)) {
        delete socket;
        return TJoin::NoServer;
    }
    socket->write("JOIN " + QByteArray::fromStdString(IntToStr(limit)) + "\n");
    socket->flush();
    QByteArray answer;
    QDeadlineTimer deadline(AnswerTimeoutMs);
    while (!answer.contains('\n') && answer.size() <= MaxRequestLength && !deadline.hasExpired()) {
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        answer += socket->readAll();
    }
    const QList<QByteArray> words = answer.left(answer.indexOf('\n')).split(' ');
    bool countOk = false, pidOk = false;
    int64_t pid = 0;
    if (words.size() == 3) {
        countOk = TryStrToInt(words[1].toStdString(), count);
        pidOk = TryStrToInt64(words[2].toStdString(), pid) && pid >= 0 && pid <= int64_t(UINT32_MAX);
        if (pidOk) firstHandle = uint32_t(pid);
    }
    if (!answer.contains('\n') || !countOk || !pidOk) {
        // Closed without a word: the first copy ended meanwhile. Silence: it hangs.
        const bool closed = socket->state() != QLocalSocket::ConnectedState;
        delete socket;
        return answer.isEmpty() && closed ? TJoin::NoServer : TJoin::NoAnswer;
    }
    if (words[0] == "OK") {
        Membership = socket;  // stays open while this copy runs
        return TJoin::Joined;
    }
    delete socket;
    return words[0] == "FULL" ? TJoin::Refused : TJoin::NoAnswer;
}

}  // namespace quib

#include "moc_SingleInstance.cpp"
