// scripting/remote/FormRCServers.cpp
// The TCP command, data and file servers of the script control window and the command language.
#include "scripting/remote/FormRC.h"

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
#include <QTcpServer>
#include <QTcpSocket>

#include <limits>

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
    if (port < 0 || port > 65535) return false;
    if (server->listen(QHostAddress(QString::fromStdString(Scripting.TCPListenAddress)), quint16(port))) return true;
    Log("Servers: " + WinSockErrorText(10048));
    return false;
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
    TCPIP->setChecked(!TCPIP->isChecked());
    if (TCPIP->isChecked()) {
        Scripting.TCPListenAddress = ListenAddressSetting();
        ListenAt(DServer, Scripting.TCPBasePort + 1);
        if (!Server->isListening()) {
            CommandBuffer.clear();
            ListenAt(Server, Scripting.TCPBasePort);
            ListenAt(FServer, Scripting.TCPBasePort + 2);
        }
    } else {
        for (QTcpServer* s : {Server, DServer, FServer}) s->close();
        for (QTcpSocket* c : CommandClients) c->disconnectFromHost();
        for (QTcpSocket* c : DataClients) c->disconnectFromHost();
        if (FileClient) FileClient->disconnectFromHost();
        StatusBar1->clearMessage();
    }
    Scripting.TCPRemoteActive = Server->isListening() && DServer->isListening() && FServer->isListening();
    DataServerOpen = DServer->isListening();
    TCPIP->setChecked(Scripting.TCPRemoteActive);
    SetCaption();
    Log(Scripting.TCPRemoteActive ? "TCP/IP server started" : "TCP/IP servers stopped");
}

bool TFormRC::SetTCPServers(bool on) {
    TCPIP->setChecked(!on);
    TCPIPClick();
    return Scripting.TCPRemoteActive;
}

bool TFormRC::SetDataServer(bool on) {
    if (on) {
        Scripting.TCPListenAddress = ListenAddressSetting();
        ListenAt(DServer, Scripting.TCPBasePort + 1);
    } else {
        DServer->close();
        for (QTcpSocket* c : DataClients) c->disconnectFromHost();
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
        CommandBuffer.clear();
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
        DataClients.push_back(socket);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        Log("Port " + IntToStr(DServer->serverPort()) + " connected to  " + PeerText(socket));
        // Data clients only listen.
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { ServerClientDisconnect(socket, DServer->serverPort()); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { ServerClientError(socket); });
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
        Log("Port " + IntToStr(FServer->serverPort()) + " connected to  " + PeerText(socket));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { FServerClientRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { ServerClientDisconnect(socket, FServer->serverPort()); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { ServerClientError(socket); });
    }
}

void TFormRC::FServerClientRead(QTcpSocket* socket) {
    const QByteArray bytes = socket->readAll();
    if (!FileSession) return;
    TFileServerSession::TReply reply = FileSession->HandleBlock(std::string_view(bytes.constData(), size_t(bytes.size())),
                                                                socket->peerAddress().toString().toStdString());
    if (!reply.UploadName.empty()) {
        Scripting.RemoteWriteFile = reply.UploadName;
        UpdateLabels();
    }
    for (const std::string& line : reply.Log) Log(line);
    if (!reply.Send.empty()) socket->write(reply.Send.data(), qint64(reply.Send.size()));
    FitListBoxWidth(ListBox1);
}

void TFormRC::ServerClientDisconnect(QTcpSocket* socket, quint16 localPort) {
    CommandBuffer.clear();
    std::erase(CommandClients, socket);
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

void TFormRC::SendToCommandClient(const std::string& text) {
    if (!Scripting.TCPRemoteActive || CommandClients.size() != 1) return;
    const std::string bytes = text + Scripting.CommandTerminator;
    CommandClients.front()->write(bytes.data(), qint64(bytes.size()));
}

void TFormRC::ServerClientRead(const std::string& bytes, const std::string& remote, QTcpSocket* socket) {
    TCommandLines taken = TakeCommandLines(CommandBuffer, bytes, Scripting.CommandTerminator);
    Log(remote + ": receiving packet of size " + IntToStr(int64_t(bytes.size())));
    Log(remote + ": " + taken.LogText);
    FitListBoxWidth(ListBox1);
    for (const std::string& line : taken.Lines) HandleCommandLine(line, socket);
}

void TFormRC::HandleCommandLine(const std::string& line, QTcpSocket* socket) {
    bool answered = false;
    AnsweringCommand = true;
    ExecuteCommand(line, answered, socket);
    AnsweringCommand = false;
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
    if (AnsweringCommand)
        PendingSweepEnd = text;
    else
        CommandClients.front()->write(text.data(), qint64(text.size()));
}

void TFormRC::ContinueScript() { PostNext(); }

// ---- The data stream -------------------------------------------------------------------------

void TFormRC::WriteToDataClients(const std::string& bytes) {
    for (QTcpSocket* c : DataClients) c->write(bytes.data(), qint64(bytes.size()));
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
        break;
    case 3: out = SweepStoppedMessage; break;
    default: break;
    }
    if (!out.empty()) WriteToDataClients(out);
    return true;
}

}  // namespace quib
