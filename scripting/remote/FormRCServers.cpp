// The TCP command, data and file servers of the script control window: connections, the command
// connection's lines and answers, the data stream and the file transfers.
#include "scripting/remote/FormRC.h"

#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "measure/SweepControl.h"
#include "measure/SweepGroups.h"
#include "measure/SweepView.h"
#include "scripting/remote/RemoteProtocol.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QListWidget>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <limits>
#include <memory>

#include <malloc.h>

namespace quib {

namespace {

std::string PeerText(QTcpSocket* socket) {
    return socket->peerAddress().toString().toStdString() + " " + socket->peerName().toStdString();
}

// The listening address of the servers: "TCPListenAddress=" of remote.ini in the program folder
// names another one (for example 0.0.0.0 for every network); without it only this computer.
std::string ListenAddressSetting() {
    std::string address = "127.0.0.1";
    TTextFile f;
    if (OpenTextFile(f, ProgramFolder() + "remote.ini")) {
        std::string value;
        if (ReadKeyString(f, "TCPListenAddress=", value) && !QHostAddress(QString::fromStdString(value)).isNull())
            address = value;
    }
    return address;
}

}  // namespace

std::string GetComputerNameText() { return QHostInfo::localHostName().toStdString(); }

std::string GetHostAddress(const std::string& hostName) {
    const QHostInfo info = QHostInfo::fromName(QString::fromStdString(hostName));
    for (const QHostAddress& address : info.addresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol) return address.toString().toStdString();
    return "0.0.0.0";
}

void FitListBoxWidth(QListWidget* listBox) {
    int widest = 0;
    for (int i = 0; i < listBox->count(); ++i)
        widest = std::max(widest, listBox->fontMetrics().horizontalAdvance(listBox->item(i)->text()));
    listBox->horizontalScrollBar()->setRange(0, std::max(0, widest + 10 - listBox->viewport()->width()));
}

quint16 TFormRC::CommandPort() const { return Server->serverPort(); }

bool TFormRC::ListenAt(QTcpServer* server, int32_t port) {
    if (server->isListening()) return true;
    if (port < 0 || port > 65535) {
        ServerFailure = "Port " + IntToStr(port) + " is no port number";
        return false;
    }
    if (server->listen(QHostAddress(QString::fromStdString(Scripting.TCPListenAddress)), quint16(port))) return true;
    ServerFailure = server->serverError() == QAbstractSocket::AddressInUseError
                        ? "Port " + IntToStr(port) + " is taken by another program"
                        : "Port " + IntToStr(port) + " cannot be opened: " + server->errorString().toStdString();
    Log("Servers: " + WinSockErrorText(server->serverError() == QAbstractSocket::AddressInUseError ? 10048 : 10049));
    return false;
}

// A server that did not start says why where the user looks: the script window (shown for it)
// and standard error, for a start without a display.
void TFormRC::ReportServerFailure(const std::string& what) {
    const std::string text = ServerFailure + ": " + what;
    std::fprintf(stderr, "quib: %s\n", text.c_str());
    WriteDebugLog(text);
    if (!isVisible()) show();
    Log(text);
}

void TFormRC::SetCaption() {
    if (!Scripting.TCPRemoteActive) {
        setWindowTitle("QUIB Script Control");
        return;
    }
    const int32_t p = Scripting.TCPBasePort;
    const std::string computer = GetComputerNameText();
    setWindowTitle(QString::fromStdString("QUIB TCP/IP Servers at " + computer + " (" + GetHostAddress(computer) +
                                          "), ports " + IntToStr(p) + ", " + IntToStr(p + 1) + " and " + IntToStr(p + 2)));
}

void TFormRC::TCPIPClick() {
    // A data client beside the first copy would take that copy's ports.
    if (App.DataClientInstance) {
        TCPIP->setChecked(Scripting.TCPRemoteActive);
        return;
    }
    TCPIP->setChecked(!TCPIP->isChecked());
    bool failed = false;
    if (TCPIP->isChecked()) {
        Scripting.TCPListenAddress = ListenAddressSetting();
        // All three or none: a command client waits for the stream's end on the data port, and
        // a server half started would answer commands and never report a sweep.
        const int32_t p = Scripting.TCPBasePort;
        const bool commandWasOpen = Server->isListening();
        std::vector<QTcpServer*> opened;
        for (const auto& [server, port] : {std::pair{DServer, p + 1}, {Server, p}, {FServer, p + 2}}) {
            if (server->isListening()) continue;
            if (!ListenAt(server, port)) {
                failed = true;
                break;
            }
            opened.push_back(server);
        }
        if (failed)
            for (QTcpServer* s : opened) s->close();
        else if (!commandWasOpen)
            CommandBuffer.Clear();
    } else {
        for (QTcpServer* s : {Server, DServer, FServer}) s->close();
        // Copies: a connection may report its end at once and leave the lists.
        for (QTcpSocket* c : std::vector(CommandClients)) c->disconnectFromHost();
        for (QTcpSocket* c : std::vector(DataClients)) c->disconnectFromHost();
        if (FileClient) FileClient->disconnectFromHost();
        StatusBar1->clearMessage();
    }
    Scripting.TCPRemoteActive = Server->isListening() && DServer->isListening() && FServer->isListening();
    DataServerOpen = DServer->isListening();
    TCPIP->setChecked(Scripting.TCPRemoteActive);
    SetCaption();
    if (failed)
        ReportServerFailure("TCP/IP servers not started");
    else
        Log(Scripting.TCPRemoteActive ? "TCP/IP server started" : "TCP/IP servers stopped");
}

bool TFormRC::SetTCPServers(bool on) {
    TCPIP->setChecked(!on);
    TCPIPClick();
    return Scripting.TCPRemoteActive;
}

bool TFormRC::SetDataServer(bool on) {
    if (App.DataClientInstance) return false;
    if (on) {
        Scripting.TCPListenAddress = ListenAddressSetting();
        if (!ListenAt(DServer, Scripting.TCPBasePort + 1)) ReportServerFailure("TCP/IP data server not started");
    } else {
        DServer->close();
        for (QTcpSocket* c : std::vector(DataClients)) c->disconnectFromHost();
    }
    DataServerOpen = DServer->isListening();
    return DataServerOpen;
}

// ---- Connections -------------------------------------------------------------------------------

void TFormRC::ServerClientConnect() {
    while (QTcpSocket* socket = Server->nextPendingConnection()) {
        if (!CommandClients.empty()) {
            Log("Connection rejected:  " + PeerText(socket));
            Log("Only one client allowed.");
            socket->close();
            socket->deleteLater();
            continue;
        }
        CommandClients.push_back(socket);
        CommandBuffer.Clear();
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        Log("Port " + IntToStr(Server->serverPort()) + " connected to  " + PeerText(socket));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            const QByteArray bytes = socket->readAll();
            ServerClientRead(std::string(bytes.constData(), size_t(bytes.size())),
                             socket->peerAddress().toString().toStdString(), socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { ServerClientDisconnect(socket, Server->serverPort()); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { ServerClientError(socket); });
    }
}

void TFormRC::DServerGetSocket() {
    if (isVisible() && !Closing) Log("Port " + IntToStr(DServer->serverPort()) + " : Connected asynchronously (GetSocket)");
}

void TFormRC::DServerClientConnect() {
    while (QTcpSocket* socket = DServer->nextPendingConnection()) {
        DServerGetSocket();
        // Each client holds a descriptor and its own backlog: without a bound, clients that
        // never leave use up the descriptors the other servers need.
        if (DataClients.size() >= MaxDataClients) {
            Log("Connection rejected:  " + PeerText(socket));
            Log("Only " + IntToStr(int64_t(MaxDataClients)) + " data clients allowed.");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        DataClients.push_back(socket);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        Log("Port " + IntToStr(DServer->serverPort()) + " connected to  " + PeerText(socket));
        // Data clients only listen; their first line is looked at only to turn a browser away.
        auto firstLine = std::make_shared<TCommandBuffer>();
        firstLine->MaxLine = 4096;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, firstLine] {
            const QByteArray bytes = socket->readAll();
            if (firstLine->LineTaken) return;
            char terminator = 0;
            if (TakeCommandLines(*firstLine, std::string_view(bytes.constData(), size_t(bytes.size())), terminator).Http)
                DropClient(socket, "closed: it sent an HTTP request, not a data client");
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { ServerClientDisconnect(socket, DServer->serverPort()); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { ServerClientError(socket); });
        // A client that left with a large backlog freed it: the memory goes back to the system.
        connect(socket, &QObject::destroyed, this, [] { malloc_trim(0); });
    }
}

void TFormRC::FServerClientConnect() {
    while (QTcpSocket* socket = FServer->nextPendingConnection()) {
        if (FileClient) {
            Log("Connection rejected:  " + PeerText(socket));
            Log("Only one client allowed.");
            socket->close();
            socket->deleteLater();
            continue;
        }
        FileClient = socket;
        FileSession = std::make_unique<TFileServerSession>(ProgramFolder());
        // While a download is sent the client's next request is not read: what it sends ahead
        // waits in the network instead of this program's memory.
        socket->setReadBufferSize(FileClientReadBuffer);
        Log("Port " + IntToStr(FServer->serverPort()) + " connected to  " + PeerText(socket));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { FServerClientRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { SendFilePieces(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { ServerClientDisconnect(socket, FServer->serverPort()); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { ServerClientError(socket); });
    }
}

void TFormRC::FServerClientRead(QTcpSocket* socket) {
    // One request at a time: the next is read once the download before it is out.
    while (FileSession && FileClient == socket && !FileSession->DownloadActive() && socket->bytesAvailable() > 0) {
        const QByteArray bytes = socket->readAll();
        TFileServerSession::TReply reply = FileSession->HandleBlock(
            std::string_view(bytes.constData(), size_t(bytes.size())), socket->peerAddress().toString().toStdString());
        if (!reply.UploadName.empty()) {
            Scripting.RemoteWriteFile = reply.UploadName;
            UpdateLabels();
        }
        for (const std::string& line : reply.Log) Log(line);
        FitListBoxWidth(ListBox1);
        if (reply.Close) {
            DropClient(socket, "closed: it sent an HTTP request, not a file request");
            return;
        }
        if (!reply.Send.empty()) socket->write(reply.Send.data(), qint64(reply.Send.size()));
        SendFilePieces(socket);
    }
}

void TFormRC::SendFilePieces(QTcpSocket* socket) {
    if (!FileSession || FileClient != socket || !FileSession->DownloadActive()) return;
    std::string piece;
    while (FileSession->DownloadActive() && socket->bytesToWrite() < FileSendWindow) {
        if (!FileSession->TakeDownloadPiece(piece, size_t(FilePieceBytes))) {
            Log("error transfering " + FileSession->DownloadName() + " to client");
            DropClient(socket, "closed: the file changed while it was sent");
            return;
        }
        if (!piece.empty()) socket->write(piece.data(), qint64(piece.size()));
    }
    // The download is out: a request the client sent meanwhile waits in the socket.
    if (!FileSession->DownloadActive() && socket->bytesAvailable() > 0)
        QTimer::singleShot(0, socket, [this, socket] { FServerClientRead(socket); });
}

void TFormRC::ServerClientDisconnect(QTcpSocket* socket, quint16 localPort) {
    // The command client's unfinished line goes with it; another server's client leaving does
    // not cut a command in half.
    if (std::erase(CommandClients, socket) > 0) CommandBuffer.Clear();
    std::erase(DataClients, socket);
    if (FileClient == socket) {
        FileClient = nullptr;
        FileSession.reset();
    }
    if (!Closing)
        Log(DisconnectionLogLine(socket->peerAddress().toString().toStdString(), socket->peerName().toStdString(),
                                 localPort));
    socket->deleteLater();
    if (Scripting.SilentMode && !Scripting.RemoteDebug && !Closing) close();
}

void TFormRC::DropClient(QTcpSocket* socket, const std::string& why) {
    // Its signals are cut first: this is the server's doing, not the client's leaving, so it
    // does not end a silent run either.
    socket->disconnect(this);
    if (std::erase(CommandClients, socket) > 0) CommandBuffer.Clear();
    std::erase(DataClients, socket);
    if (FileClient == socket) {
        FileClient = nullptr;
        FileSession.reset();
    }
    if (!Closing) Log("Connection " + PeerText(socket) + " " + why);
    WriteDebugLog("TCP/IP connection " + PeerText(socket) + " " + why);
    // Abort, not close: what waits for a client that does not read is freed now, and the
    // memory goes back to the system.
    socket->abort();
    socket->deleteLater();
    malloc_trim(0);
}

void TFormRC::ServerClientError(QTcpSocket* socket) {
    static const std::pair<QAbstractSocket::SocketError, int32_t> Codes[] = {
        {QAbstractSocket::ConnectionRefusedError, 10061}, {QAbstractSocket::RemoteHostClosedError, 10054},
        {QAbstractSocket::HostNotFoundError, 11001},      {QAbstractSocket::SocketAccessError, 10013},
        {QAbstractSocket::SocketTimeoutError, 10060},     {QAbstractSocket::NetworkError, 10050},
        {QAbstractSocket::AddressInUseError, 10048},      {QAbstractSocket::SocketAddressNotAvailableError, 10049},
    };
    int32_t code = int32_t(socket->error());
    for (const auto& [error, winCode] : Codes)
        if (socket->error() == error) code = winCode;
    // A client that closes its end is an ordinary disconnection, not worth an error line.
    if (code != 10054) Log("Servers: " + WinSockErrorText(code));
}

// ---- The command connection ------------------------------------------------------------------

bool TFormRC::CheckCommandBacklog(QTcpSocket* socket) {
    if (!socket || std::find(CommandClients.begin(), CommandClients.end(), socket) == CommandClients.end()) return false;
    if (socket->bytesToWrite() <= MaxCommandBacklog) return true;
    DropClient(socket, "dropped: it does not read its answers (more than " + IntToStr(MaxCommandBacklog >> 20) +
                           " MB waiting)");
    return false;
}

void TFormRC::SendToCommandClient(const std::string& text) {
    if (!Scripting.TCPRemoteActive || CommandClients.size() != 1) return;
    const std::string bytes = text + Scripting.CommandTerminator;
    QTcpSocket* socket = CommandClients.front();
    socket->write(bytes.data(), qint64(bytes.size()));
    CheckCommandBacklog(socket);
}

void TFormRC::ServerClientRead(const std::string& bytes, const std::string& remote, QTcpSocket* socket) {
    TCommandLines taken = TakeCommandLines(CommandBuffer, bytes, Scripting.CommandTerminator);
    Log(remote + ": receiving packet of size " + IntToStr(int64_t(bytes.size())));
    // A huge packet is shown by its start: the log keeps every line for as long as it is open.
    constexpr size_t MaxLogText = 1024;
    if (taken.LogText.size() > MaxLogText) taken.LogText.replace(MaxLogText, std::string::npos, "...");
    Log(remote + ": " + taken.LogText);
    FitListBoxWidth(ListBox1);
    if (taken.Http) {
        // A browser, made to connect by a web page: nothing it sent runs.
        if (socket)
            DropClient(socket, "closed: it sent an HTTP request, not a command");
        else
            CommandBuffer.Clear();
        return;
    }
    if (taken.Dropped > 0)
        Log(remote + ": " + IntToStr(taken.Dropped) + " line(s) longer than " + IntToStr(int64_t(CommandBuffer.MaxLine)) +
            " bytes dropped");
    for (const std::string& line : taken.Lines) {
        HandleCommandLine(line, socket);
        // A client dropped for its backlog gets no further commands run.
        if (socket && !CheckCommandBacklog(socket)) return;
    }
}

void TFormRC::HandleCommandLine(const std::string& line, QTcpSocket* socket) {
    bool answered = false;
    Scripting.RemoteCommandRunning = true;
    ExecuteCommand(line, answered, socket);
    Scripting.RemoteCommandRunning = false;
    Log(Scripting.RemoteStatus != 0 ? "Error executing last command" : "OK");
    if (!answered && socket) {
        const std::string text = "Error Code:  " + IntToStr(Scripting.RemoteStatus) + Scripting.CommandTerminator;
        socket->write(text.data(), qint64(text.size()));
    }
    if (!PendingSweepEnd.empty() && CommandClients.size() == 1)
        CommandClients.front()->write(PendingSweepEnd.data(), qint64(PendingSweepEnd.size()));
    PendingSweepEnd.clear();
}

void TFormRC::NotifySweepEnd(int32_t state) {
    if (!Scripting.TCPRemoteActive || CommandClients.size() != 1) return;
    std::string text;
    if (state == 2) text = std::string("sweep_stopped ") + '\0';
    else if (state == 4 || state == 5) text = std::string("sweep_complete") + '\0';
    else return;
    if (Scripting.RemoteCommandRunning) {
        PendingSweepEnd = text;
        return;
    }
    QTcpSocket* socket = CommandClients.front();
    socket->write(text.data(), qint64(text.size()));
    CheckCommandBacklog(socket);
}

void TFormRC::ContinueScript() { PostNext(); }

// ---- The data stream -------------------------------------------------------------------------

void TFormRC::WriteToDataClients(const std::string& bytes) {
    // A copy: a client dropped here leaves the list.
    const std::vector<QTcpSocket*> clients = DataClients;
    for (QTcpSocket* c : clients) {
        c->write(bytes.data(), qint64(bytes.size()));
        if (c->bytesToWrite() > MaxDataBacklog)
            DropClient(c, "dropped: it does not read the data stream (more than " + IntToStr(MaxDataBacklog >> 20) +
                              " MB waiting)");
    }
}

bool TFormRC::SendSweepData(int32_t event, int32_t count) {
    if (!Scripting.TCPRemoteActive && !DServer->isListening()) return false;
    std::string out;
    auto points = [&out](int32_t from, int32_t to) {
        for (int32_t i = std::max(from, 0); i < std::min(to, Sweep.NumPoints); ++i) AppendDataPointMessage(out, i);
    };
    switch (event) {
    case 0:
        Scripting.DataPointsSent = 0;
        DataSweepOpen = true;
        out = SweepStartMessage(count);
        break;
    case 1:
        points(Scripting.DataPointsSent, count);
        Scripting.DataPointsSent = count;
        break;
    case 2:
        points(Scripting.DataPointsSent, Sweep.NumPoints);
        Scripting.DataPointsSent = std::numeric_limits<int32_t>::max();
        out += SweepCompleteMessage(GetRemainingSweepGroup());
        DataSweepOpen = false;
        break;
    case 3:
        // Only a sweep the clients saw start is announced as stopped.
        if (DataSweepOpen) out = SweepStoppedMessage;
        DataSweepOpen = false;
        break;
    default: break;
    }
    if (!out.empty()) WriteToDataClients(out);
    return true;
}

}  // namespace quib
