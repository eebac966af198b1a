// core/Help.cpp
#include "core/Help.h"

#include "state/CoreState.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/FileUtils.h"
#include "core/TextFiles.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <signal.h>

namespace quib {

namespace {

// The process runs (a process that ended but was not yet collected by its parent counts as
// ended; a detached program's parent is the system's init, which may collect late).
bool ProcessRuns(qint64 pid) {
    if (::kill(pid_t(pid), 0) != 0) return false;
    QFile stat(QString::fromStdString("/proc/" + IntToStr(pid) + "/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');  // the state follows the name in parentheses
    return end < 0 || end + 2 >= line.size() || (line[end + 2] != 'Z' && line[end + 2] != 'X');
}

// Runs the program detached (it may outlive this one) and waits for it.
bool RunProgramAndWait(const QString& path) {
    qint64 pid = 0;
    if (!QProcess::startDetached(path, {}, QFileInfo(path).absolutePath(), &pid) || pid <= 0) return false;
    QEventLoop loop;  // an exit of the program ends this loop too
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!ProcessRuns(pid)) loop.quit();
    });
    poll.start(100);
    loop.exec();
    return true;
}

}  // namespace

void InitHelpSystem() {
    Core.HelpViewerPath.clear();
    Core.HelpPDFPath.clear();
    const std::string folder = ProgramFolder();
    if (CheckFileExists(folder + "QUIB_HELP.pdf")) {
        Core.HelpMode = 2;
        Core.HelpPDFPath = folder + "QUIB_HELP.pdf";
    }
    if (CheckFileExists(folder + "QUIB_HELP.html")) {
        Core.HelpMode = 1;
        Core.HelpViewerPath = folder + "QUIB_HELP.html";
    }
}

void ApplyHelpSettings() {
    if (Core.HelpByExe == 1 && !Core.HelpViewer.empty() && CheckFileExists(Core.HelpViewer)) {
        Core.HelpMode = 1;
        Core.HelpViewerPath = Core.HelpViewer;
    } else if (Core.HelpByExe == 2 && !Core.HelpPDF.empty() && CheckFileExists(Core.HelpPDF)) {
        Core.HelpMode = 2;
        Core.HelpPDFPath = Core.HelpPDF;
    }
}

bool HasWinHelpViewer() { return false; }

void RunAndWait(const std::string& fileName) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(fileName));
    const bool started = IsRunnableProgram(fileName) ? RunProgramAndWait(path)
                                         : QFileInfo(path).isFile() && OpenWithDesktop(fileName);
    if (!started) MessageBox("Fehler beim Starten des Programms", "Programm Starten", MB_OK | MB_ICONERROR);
}

}  // namespace quib
