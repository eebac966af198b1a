// The script control window: the hub of remote control, its servers, log and sockets.
#pragma once
#include "measure/RemoteSweepView.h"
#include "platform/Messages.h"
#include "scripting/remote/FileServerSession.h"
#include "scripting/remote/RemoteOperations.h"
#include "scripting/remote/RemoteProtocol.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QLocalServer;
class QLocalSocket;
class QMenu;
class QStatusBar;
class QTcpServer;
class QTcpSocket;

namespace quib {

struct TPrompt;

// "QUIB Script Control": the hub of remote control. It runs script files line by line, hosts the
// TCP command, data and file servers, takes the commands of the window-message interface, and
// hands every remote command to the command table (scripting/remote/RemoteCommands.h), which
// carries it out through this window's operations; they record their outcome in
// Scripting.RemoteStatus and post WM_USER+1 to this window. Hidden, it still serves.
class TFormRC : public QWidget, public TRemoteSweepView, public TRemoteOperations {
    Q_OBJECT
public:
    explicit TFormRC(QWidget* parent = nullptr);
    ~TFormRC() override;

    QListWidget* ListBox1;
    QLabel* Label1;  // "Readfile = "
    QLabel* Label2;  // "Writefile = "
    QLabel* Label3;  // "Scriptfile = "
    QStatusBar* StatusBar1;
    QMenu* PopupMenu1;
    QAction* ClearScreen1;
    QAction* OpenandrunScript1;
    QAction* RerunScript1;
    QAction* TCPIP;
    QAction* ExitQUIB1;

    HWND Handle() const;

    // ---- Script files and the message heartbeat ------------------------------------------
    bool LoadScript(const std::string& fileName);
    void Log(const std::string& msg);
    void WMStartRemote();
    void WMNextCommand();
    void ExecuteScriptLine();
    void WMRemoteCommand(uint32_t code, uint32_t parameter);
    void ExitQUIB1Click() override;
    // The window's place and size into the settings ("FRC.L=" ...).
    void StoreBounds() override;
    void ClearScreen1Click();
    void OpenandrunScript1Click();
    void RerunScript1Click();
    void ListBox1Click();
    void ListBox1DblClick();
    void UpdateLabels() override;

    // ---- TCP servers ---------------------------------------------------------------------
    void TCPIPClick();
    bool SetTCPServers(bool on);
    bool SetDataServer(bool on);
    bool DataServerActive() const { return DataServerOpen; }
    quint16 CommandPort() const;
    void HandleCommandLine(const std::string& line, QTcpSocket* socket);
    // One command line through the command table, its answer (if it gives one) to Socket.
    void ExecuteCommand(const std::string& line, bool& answered, QTcpSocket* socket);
    // Every byte stream of a command client goes here (the socket only moves the bytes).
    void ServerClientRead(const std::string& bytes, const std::string& remote, QTcpSocket* socket);

    // TRemoteSweepView: the sweep engine's reports.
    bool SendSweepData(int32_t event, int32_t count) override;
    void NotifySweepEnd(int32_t state) override;
    void ContinueScript() override;

    // ---- The window-message interface over local sockets -------------------------------
    // Listens on "quib-rc-<pid>" in the user's runtime folder (owner only); when CallbackEnabled
    // connects to the client's socket and posts the start-up notice. False when it cannot listen.
    bool StartWindowMessages();
    std::string WindowMessageSocket() const;

    // ---- Remote command operations (TRemoteOperations) -------------------------------------
    void AddReadFileChar(uint32_t code) override;
    void AddWriteFileChar(uint32_t code) override;
    void SetStartFrequency(uint32_t f) override;
    void SetStopFrequency(uint32_t f) override;
    void SetRFDDSFrequency(uint32_t f) override;
    void SetLODDSFrequency(uint32_t f) override;
    void SetSignalFrequency(uint32_t f) override;
    void SetPointCount(int64_t n) override;
    void SetTXPower(int32_t level) override;
    void SetTimePerPoint(uint32_t us) override;
    void SetSweepScale(uint32_t log) override;
    void RunScriptFile() override;
    bool LoadCalibration(const std::string& fileName) override;
    bool LoadCalKit(const std::string& fileName) override;
    bool SaveCalibration(const std::string& fileName, const std::string& comment) override;
    bool LoadMasterCalibration(const std::string& fileName) override;
    bool ReadSnpFile(int32_t kind, int32_t target, const std::string& fileName) override;
    bool LoadState(const std::string& fileName, bool full) override;
    void SaveState(const std::string& fileName) override;
    void StopSweep(bool stopNow) override;
    void SetDirection(bool reverse) override;
    void StartCalSweep(int32_t step, bool interactive) override;
    void StartSweep(bool s21, bool s11, bool s12, bool s22, bool continuous) override;
    bool WriteS2PList(const std::string& fileName) override;
    bool WriteS1PList(const std::string& fileName, int32_t space) override;
    bool WriteCustomExpression(const std::string& expression, const std::string& fileName) override;
    void SetFrequencyGrid(int32_t gridType, const std::vector<TGridSegment>& segments) override;
    bool LoadSpecFile(const std::string& fileName) override;
    bool SetZentrimState(int32_t state) override;
    bool DownloadZentrimModels() override;
    void StartSpecMeasurement(bool s21, bool s11, bool s12, bool s22) override;
    void ReadSpecResult() override;
    void SetNumPoints(int32_t n) override;
    void SetAxisFrequency(int32_t field, double hz) override;

    // Shows a text in the status bar of the script window and of the main window.
    void ShowStatus(const std::string& text) override;
    void Finish(int32_t status) override;  // status, then WM_USER+1
    // Why an argument was refused, in the status bars and the log: the client gets only the
    // status.
    void ShowRefusal(const std::string& why) override;
    void PostToCallback(uint32_t wParam, uint32_t lParam) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Shown where it was stored, on the desktop; deactivated: stored.
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PostNext();
    void SetRemoteStatus(int32_t status);
    // A box of a command that a remote client waits for: in the status bars and the log instead
    // of a window that would hold the answer (the client learns the failure from the status).
    void ShowPromptWithoutWindow(const TPrompt& prompt);
    void SendToCommandClient(const std::string& text);
    void SetCaption();
    void OpenFileServerConnection(QTcpSocket* socket);
    void ServerClientConnect();
    void DServerGetSocket();
    void DServerClientConnect();
    void FServerClientConnect();
    void ServerClientDisconnect(QTcpSocket* socket, quint16 localPort);
    void FServerClientRead(QTcpSocket* socket);
    void SendFilePieces(QTcpSocket* socket);
    // Ends a connection on the server's side (see FormRCServers.cpp), Why in the log.
    void DropClient(QTcpSocket* socket, const std::string& why);
    // True while Socket is the command client and its unread answers are within bounds; a client
    // beyond them is dropped.
    bool CheckCommandBacklog(QTcpSocket* socket);
    void ReportServerFailure(const std::string& what);
    void ServerClientError(QTcpSocket* socket);
    void WriteToDataClients(const std::string& bytes);
    bool ListenAt(QTcpServer* server, int32_t port);

    std::unique_ptr<TMessageWindow> Messages;
    QTcpServer* Server;
    QTcpServer* DServer;
    QTcpServer* FServer;
    std::vector<QTcpSocket*> CommandClients;
    std::vector<QTcpSocket*> DataClients;
    QTcpSocket* FileClient = nullptr;
    std::unique_ptr<TFileServerSession> FileSession;
    TCommandBuffer CommandBuffer;
    std::string ServerFailure;  // why the last server did not start
    bool DataServerOpen = false;
    bool DataSweepOpen = false;  // the data clients were sent a sweep's start and not yet its end
    bool Closing = false;
    // A sweep end that comes while a command is answered (a running sweep stopped by the
    // command) follows the command's answer: the client reads the answer first.
    std::string PendingSweepEnd;
    QLocalServer* MessageServer = nullptr;
    QLocalSocket* CallbackSocket = nullptr;
};

inline TFormRC* FormRC = nullptr;

// The computer's name, its first IPv4 address ("0.0.0.0" when it has none), for the caption.
std::string GetComputerNameText();
std::string GetHostAddress(const std::string& hostName);
// The log's horizontal scroll range covers its widest line and 10 pixels.
void FitListBoxWidth(QListWidget* listBox);

}  // namespace quib
