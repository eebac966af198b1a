// The data client: a second copy of the program, in a folder of its own ("QUIB_TCP_Client" in
// the program folder), that measures through the data-client library, which takes the sweeps of
// this copy from its TCP data server. The same program is started again with that folder as its
// program folder; nothing of the program is copied.
#include "app/FormMain.h"

#include "app/ShellHooks.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "instrument/DLLDevices.h"
#include "measure/RemoteSweepView.h"
#include "state/AppState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <filesystem>

namespace quib {

namespace {

// The program a data client runs: this one, unless a test names another.
std::string ClientProgram;

// The stream's header mask that says "all four S-parameters, sent again".
constexpr int32_t ResendMask = 16776961;

}  // namespace

void SetDataClientProgram(const std::string& program) { ClientProgram = program; }

void TFormMain::MyInstanceControlMaxInstancesReachedException(TMyInstanceControl&, bool& raiseLimit) {
    raiseLimit = IsDataClientInstance();
}

std::string DataClientFolder() { return ProgramFolder() + "QUIB_TCP_Client/"; }

bool PrepareDataClientFolder(const std::string& folder, int32_t dataPort) {
    const std::string source = DataClientLibrarySource();
    if (source.empty()) return false;
    if (!QDir().mkpath(QString::fromStdString(folder + "dll_devices"))) return false;
    if (!WriteFileAtomically(folder + "forcedataclient", "")) return false;
    const std::string library = folder + "dll_devices/" + DataClientLibraryName;
    if (!CheckFileExists(library) && !CopyFileWritable(source, library, true)) return false;
    // Where the library finds this copy's data server; the port follows this copy's settings.
    const std::string host = Scripting.TCPListenAddress.empty() || Scripting.TCPListenAddress == "0.0.0.0"
                                 ? std::string("127.0.0.1")
                                 : Scripting.TCPListenAddress;
    const std::string ini = "Host=" + host + "\r\nPort=" + IntToStr(dataPort) + "\r\n";
    return WriteFileAtomically(folder + "QUIB_client.ini", ini) && CheckFileExists(library);
}

void TFormMain::DataClient1Click() {
    if (App.DataClientMode) return;
    DataClientLaunched = true;
    const std::string folder = DataClientFolder();
    // A missing library leaves the client unprepared: nothing is started.
    if (!PrepareDataClientFolder(folder, Scripting.TCPBasePort + 1)) return;
    const bool running = CallHook(ShellHooks.SetDataServer, false, true);
    ShowStatus(running ? "TCP/IP data server running" : "TCP/IP data server OFF");
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUIB_HOME", QString::fromStdString(folder));
    client.setProcessEnvironment(env);
    client.setProgram(ClientProgram.empty() ? QCoreApplication::applicationFilePath() : QString::fromStdString(ClientProgram));
    client.setArguments({QStringLiteral("-csweep")});
    client.setWorkingDirectory(QString::fromStdString(folder));
    qint64 pid = 0;
    if (client.startDetached(&pid) && pid > 0)
        DataClientPids.push_back(pid);
    else
        ShowStatus("Error: the data client could not be started");
}

void TFormMain::SendSijdatatoclient1Click() {
    TRemoteSweepView* remote = RemoteSweepView();
    if (!remote || !remote->SendSweepData(0, ResendMask)) {
        ShowStatus("Cannot send. Data server not active!");
        return;
    }
    for (int32_t k = 1; k <= Sweep.NumPoints; ++k) remote->SendSweepData(1, k);
    remote->SendSweepData(2, 0);
}

void TFormMain::CloseDataClients() {
    if (!DataClientLaunched) return;
    // Only the copies this one started are asked to end; each saves its settings as it closes.
    // A client that ended already may have left its number to another process: only a process
    // that still works in the client's folder is asked.
    std::error_code real;
    std::string folder = std::filesystem::canonical(DataClientFolder(), real).string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    for (qint64 pid : DataClientPids) {
        std::error_code ec;
        const std::string cwd = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec).string();
        if (pid > 0 && !ec && !real && cwd == folder) ::kill(pid_t(pid), SIGTERM);
    }
    DataClientPids.clear();
    CallHook(ShellHooks.SetDataServer, false, false);
    CallHook(ShellHooks.SetTCPServers, false, false);
    DataClientLaunched = false;
    QCoreApplication::processEvents();
}

}  // namespace quib
