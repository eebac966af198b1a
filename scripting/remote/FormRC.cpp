// The script control window: its controls, the log, script files, the message heartbeat and the
// window-message interface's local sockets.
#include "scripting/remote/FormRC.h"

#include "core/DebugLog.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/SingleInstance.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "core/StringUtils.h"
#include "files/FileBytes.h"
#include "measure/SweepView.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "scripting/remote/RemoteMainView.h"
#include "scripting/remote/RemoteProtocol.h"
#include "state/FilesState.h"
#include "state/ScriptingState.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QShowEvent>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVBoxLayout>

#include <unistd.h>

namespace quib {

namespace {
TRemoteMainView* MainView = nullptr;
constexpr uint32_t WM_StartRemote = WM_USER;
constexpr uint32_t WM_NextCommand = WM_USER + 1;
constexpr uint32_t WM_RemoteCommand = WM_USER + 2;
constexpr size_t MaxScriptBytes = 16 << 20;
}  // namespace

void SetRemoteMainView(TRemoteMainView* view) { MainView = view; }
TRemoteMainView* RemoteMainView() { return MainView; }

TFormRC::TFormRC(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint) {
    setWindowTitle("QUIB Script Control");
    resize(614, 433);
    ListBox1 = new QListWidget(this);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    StatusBar1 = new QStatusBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addWidget(Label3);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    ClearScreen1 = PopupMenu1->addAction("Clear Screen");
    PopupMenu1->addSeparator();
    OpenandrunScript1 = PopupMenu1->addAction("Open and run Script");
    RerunScript1 = PopupMenu1->addAction("Reload and run Script");
    PopupMenu1->addSeparator();
    TCPIP = PopupMenu1->addAction("TCP/IP Server");
    TCPIP->setCheckable(true);
    PopupMenu1->addSeparator();
    ExitQUIB1 = PopupMenu1->addAction("Exit QUIB");
    connect(ClearScreen1, &QAction::triggered, this, [this] { ClearScreen1Click(); });
    connect(OpenandrunScript1, &QAction::triggered, this, [this] { OpenandrunScript1Click(); });
    connect(RerunScript1, &QAction::triggered, this, [this] { RerunScript1Click(); });
    // The menu toggles the item itself before the handler runs; the handler toggles it again.
    connect(TCPIP, &QAction::triggered, this, [this] {
        TCPIP->setChecked(!TCPIP->isChecked());
        TCPIPClick();
    });
    connect(ExitQUIB1, &QAction::triggered, this, [this] { ExitQUIB1Click(); });
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });

    Server = new QTcpServer(this);
    DServer = new QTcpServer(this);
    FServer = new QTcpServer(this);
    connect(Server, &QTcpServer::newConnection, this, [this] { ServerClientConnect(); });
    connect(DServer, &QTcpServer::newConnection, this, [this] { DServerClientConnect(); });
    connect(FServer, &QTcpServer::newConnection, this, [this] { FServerClientConnect(); });

    Messages = std::make_unique<TMessageWindow>(this, [this](TMessage& m) {
        if (m.Msg == WM_StartRemote) WMStartRemote();
        else if (m.Msg == WM_NextCommand) WMNextCommand();
        else if (m.Msg == WM_RemoteCommand) WMRemoteCommand(uint32_t(m.WParam), uint32_t(m.LParam));
    });
    UpdateLabels();
    SetRemoteSweepView(this);
    FormRC = this;
}

TFormRC::~TFormRC() {
    Closing = true;
    if (RemoteSweepView() == this) SetRemoteSweepView(nullptr);
    // The connections die with their servers below; their last signals must not reach a window
    // that is half gone.
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        socket->disconnect(this);
        socket->abort();
    }
    for (QTcpServer* s : {Server, DServer, FServer}) s->close();
    if (MessageServer) MessageServer->close();
    if (FormRC == this) FormRC = nullptr;
}

HWND TFormRC::Handle() const { return Messages->Handle(); }

void TFormRC::PostNext() { PostMessage(Handle(), WM_NextCommand, 0, 0); }

void TFormRC::SetRemoteStatus(int32_t status) { Scripting.RemoteStatus = status; }

void TFormRC::Finish(int32_t status) {
    SetRemoteStatus(status);
    PostNext();
}

void TFormRC::ShowPromptWithoutWindow(const TPrompt& prompt) {
    const std::string what =
        prompt.Kind == TPromptKind::Message ? prompt.Text : PromptKindName(prompt.Kind) + std::string(" cancelled");
    // One line: the line breaks of a box become single blanks.
    std::string text = Trim(prompt.Caption);
    if (!text.empty()) text += " - ";
    bool blank = false;
    for (char c : Trim(what)) {
        const bool isBreak = c == '\r' || c == '\n' || c == ' ';
        if (!isBreak || !blank) text += isBreak ? ' ' : c;
        blank = isBreak;
    }
    Log(text);
    ShowStatus(text);
    WriteDebugLog("Remote command: " + text);
}

void TFormRC::ShowRefusal(const std::string& why) {
    Log(why);
    ShowStatus(why);
}

void TFormRC::Log(const std::string& msg) {
    if (!isVisible()) return;
    ListBox1->addItem(AnsiToQString(msg));
    ListBox1->setCurrentRow(ListBox1->count() - 1);
}

void TFormRC::ShowStatus(const std::string& text) {
    StatusBar1->showMessage(AnsiToQString(text));
    if (TSweepView* view = SweepView()) view->ShowStatus(text);
}

void TFormRC::UpdateLabels() {
    Label1->setText(AnsiToQString("Readfile = \"" + Scripting.RemoteReadFile + "\""));
    Label2->setText(AnsiToQString("Writefile = \"" + Scripting.RemoteWriteFile + "\""));
    Label3->setText(AnsiToQString("Scriptfile = \"" + Scripting.ScriptFileName + "\""));
}

void TFormRC::contextMenuEvent(QContextMenuEvent* event) {
    TCPIP->setChecked(Scripting.TCPRemoteActive);
    PopupMenu1->exec(event->globalPos());
}

void TFormRC::closeEvent(QCloseEvent* event) {
    event->accept();
    StoreBounds();
    if (Scripting.SilentMode) ExitQUIB1Click();
}

void TFormRC::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    ApplyWindowBounds(this, Files.WindowBounds[wtFRC]);
    KeepOnScreen(this);
}

void TFormRC::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) StoreBounds();
}

void TFormRC::StoreBounds() { Files.WindowBounds[wtFRC] = WindowBoundsOf(this); }

bool TFormRC::LoadScript(const std::string& fileName) {
    const std::string name = DecodeSpaces(fileName);
    Scripting.ScriptLines.clear();
    Scripting.ScriptLineIndex = 0;
    std::string bytes;
    if (!ReadFileHead(name, MaxScriptBytes, bytes)) return false;
    Scripting.ScriptLines = ScriptFileLines(bytes);
    return !Scripting.ScriptLines.empty();
}

void TFormRC::ExitQUIB1Click() {
    StoreBounds();
    if (TRemoteMainView* main = RemoteMainView()) main->CloseMainWindow();
    if (Scripting.CallbackEnabled) PostToCallback(0x10000, 1);
}

void TFormRC::ClearScreen1Click() { ListBox1->clear(); }

void TFormRC::OpenandrunScript1Click() {
    TOpenDialog OpenScr;
    OpenScr.Filter = "script files|*.scr";
    if (!OpenScr.Execute()) return;
    Scripting.ScriptFileName = OpenScr.FileName;
    UpdateLabels();
    RerunScript1Click();
}

void TFormRC::RerunScript1Click() {
    if (!LoadScript(Scripting.ScriptFileName))
        Log("No script loaded!");
    else
        PostMessage(Handle(), WM_StartRemote, 0, 0);
}

void TFormRC::ListBox1Click() {
    if (Scripting.TCPRemoteActive) {
        const std::string text = Scripting.TCPListenAddress + " " + IntToStr(Scripting.TCPBasePort);
        QApplication::clipboard()->setText(AnsiToQString(text));
        StatusBar1->showMessage(AnsiToQString("Address " + Scripting.TCPListenAddress + " and port " +
                                              IntToStr(Scripting.TCPBasePort) + " saved to clipboard"));
    } else {
        StatusBar1->clearMessage();
    }
}

void TFormRC::ListBox1DblClick() {
    if (QListWidgetItem* item = ListBox1->currentItem()) QApplication::clipboard()->setText(item->text());
}

// ---- The heartbeat -----------------------------------------------------------------------------

void TFormRC::WMStartRemote() {
    ListBox1->clear();
    Log(Scripting.ScriptLines.empty() ? "Remote control active! " : "Processing script file " + Scripting.ScriptFileName);
    Scripting.ScriptLineIndex = 0;
    Scripting.RemoteStatus = -1;
    PostNext();
}

void TFormRC::WMNextCommand() {
    const int32_t status = Scripting.RemoteStatus;
    if (status >= 0 && Scripting.CallbackEnabled) PostToCallback(uint32_t(status + 1) << 16, 0);
    const int32_t count = int32_t(Scripting.ScriptLines.size());
    if (count > 0 && Scripting.ScriptLineIndex < count && status <= 0) {
        Log("processing command line" + IntToStr(Scripting.ScriptLineIndex + 1) + " of " + IntToStr(count) + "  \"" +
            Scripting.ScriptLines[size_t(Scripting.ScriptLineIndex)] + "\"");
        ExecuteScriptLine();
        return;
    }
    const bool ownEnd = Scripting.SilentMode && !Scripting.RemoteDebug && !Scripting.TCPRemoteActive;
    if (status > 0 && Scripting.ScriptRunning) {
        Log("  ERROR while processing last script command!");
        if (Scripting.TCPRemoteActive) SendToCommandClient("Script terminated with errors");
        // A script that failed is over: a later acknowledgement does not end the program again.
        Scripting.ScriptLines.clear();
        if (ownEnd) ExitQUIB1Click();
    } else if (Scripting.ScriptRunning && Scripting.ScriptLineIndex == count) {
        if (Scripting.TCPRemoteActive) {
            Scripting.ScriptRunning = false;
            SendToCommandClient("Script terminated successfully");
        }
        if (Scripting.ScriptRunning && ownEnd) ExitQUIB1Click();
    }
}

// ---- The window-message interface ------------------------------------------------------------

std::string TFormRC::WindowMessageSocket() const {
    const std::string folder = PrivateRuntimeFolder();
    return folder.empty() ? std::string() : folder + "quib-rc-" + IntToStr(int64_t(::getpid()));
}

bool TFormRC::StartWindowMessages() {
    const std::string path = WindowMessageSocket();
    if (path.empty()) return false;
    if (!MessageServer) {
        MessageServer = new QLocalServer(this);
        MessageServer->setSocketOptions(QLocalServer::UserAccessOption);
        connect(MessageServer, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = MessageServer->nextPendingConnection()) {
                auto buffer = std::make_shared<std::string>();
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
                    const QByteArray bytes = socket->readAll();
                    buffer->append(bytes.constData(), size_t(bytes.size()));
                    // Each command is queued like a posted message, behind what is queued already.
                    for (const TWireMessage& m : TakeWireMessages(*buffer))
                        if (m.Msg == WM_RemoteCommand) PostMessage(Handle(), WM_RemoteCommand, m.WParam, m.LParam);
                });
            }
        });
        const QString name = QFile::decodeName(QByteArray::fromStdString(path));
        QLocalServer::removeServer(name);
        if (!MessageServer->listen(name)) return false;
    }
    if (Scripting.CallbackEnabled && !CallbackSocket) {
        std::string address = Scripting.CallbackWindow;
        if (!address.empty() && address[0] != '/') address = PrivateRuntimeFolder() + address;
        CallbackSocket = new QLocalSocket(this);
        CallbackSocket->connectToServer(QFile::decodeName(QByteArray::fromStdString(address)));
        if (!CallbackSocket->waitForConnected(2000)) {
            Log("Callback window " + Scripting.CallbackWindow + " not reachable");
            Scripting.CallbackEnabled = false;
            return true;
        }
        // The client learns where to send its commands: the "handle" is our process number, the
        // socket "quib-rc-<pid>" beside its own.
        PostToCallback(WM_RemoteCommand, uint32_t(::getpid()));
    }
    return true;
}

void TFormRC::PostToCallback(uint32_t wParam, uint32_t lParam) {
    if (!CallbackSocket || CallbackSocket->state() != QLocalSocket::ConnectedState) return;
    const std::string text = WireMessageText({Scripting.CallbackMessage, wParam, lParam});
    CallbackSocket->write(text.data(), qint64(text.size()));
    CallbackSocket->flush();
}

}  // namespace quib

// ---- Entry points of the start-up ----------------------------------------------------------------

#include "scripting/remote/RemoteControl.h"

namespace quib {

TFormRC* CreateScriptWindow(QWidget* parent) {
    if (!FormRC) new TFormRC(parent);
    return FormRC;
}

void DestroyScriptWindow() { delete FormRC; }

bool StartTCPControl(int32_t port) {
    if (!FormRC) return false;
    Scripting.RemoteMode = true;
    Scripting.TCPBasePort = port;
    return FormRC->SetTCPServers(true);
}

bool StartWindowMessageInterface() {
    if (!FormRC) return false;
    Scripting.RemoteMode = true;
    const bool listening = FormRC->StartWindowMessages();
    PostMessage(FormRC->Handle(), WM_StartRemote, 0, 0);
    return listening;
}

void ShowScriptWindow(bool visible) {
    if (FormRC) FormRC->setVisible(visible);
}

}  // namespace quib
