// app/main.cpp
// quib: the analyzer program.
#include "app/FormMain.h"

#include "core/DebugLog.h"
#include "core/ProgramFolder.h"
#include "files/SweepLogWriter.h"
#include "files/WriteJobs.h"
#include "state/AppState.h"
#include "state/CoreState.h"

#include <QApplication>
#include <QLocale>
#include <QSocketNotifier>
#include <QStyleFactory>

#include <clocale>
#include <csignal>
#include <unistd.h>

namespace {

// A termination request (the desktop's session end, kill, Ctrl+C) ends the program as closing
// its window does, so the instrument is left as its settings say and the libraries unload. The
// signal only writes a byte; the event loop (or a wait of the start-up, which lets events
// through) closes the window and notes the request.
int SignalPipe[2] = {-1, -1};
bool TerminationRequested = false;

void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(SignalPipe[1], &byte, 1);
}

// From here on a termination signal is kept until the window can act on it.
bool CatchTerminationSignals() {
    if (pipe(SignalPipe) != 0) return false;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
    return true;
}

void CloseOnTerminationSignals(QWidget* window) {
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char byte;
        [[maybe_unused]] const ssize_t n = read(SignalPipe[0], &byte, 1);
        TerminationRequested = true;
        window->close();
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quib"));
    QApplication::setApplicationDisplayName(QStringLiteral("QUIB"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // Every number text of the program uses "."; the user's separator is kept for the texts that
    // leave the program for the user. The application object has set the C library's locale from
    // the environment: numbers go back to the C form.
    const QString localePoint = QLocale().decimalPoint();
    quib::Core.LocaleDecimalSeparator = localePoint.size() == 1 ? char(localePoint.at(0).toLatin1()) : '.';
    quib::Core.FormatDecimalSeparator = '.';
    std::setlocale(LC_NUMERIC, "C");

    // The program folder exists from here on; "Debug.txt" in it switches the debug log on.
    quib::ProgramFolder();
    quib::InitDebugTimeBase();
    quib::StartDebugLog();
    // The data logging after every sweep writes through the background writers.
    quib::InstallBackgroundLogWriter();

    const bool signalsCaught = CatchTerminationSignals();
    int result = 0;
    {
        quib::TFormMain form;
        if (signalsCaught) CloseOnTerminationSignals(&form);
        form.StartInstrument();
        form.ApplyMainWindowBounds();
        // Only for the demo: what a user does first, pressing "Continuous".
        if (qEnvironmentVariable("QUIB_DEMO_CONTINUOUS") == QStringLiteral("1")) quib::App.ContinuousAtStart = true;
        if (!TerminationRequested) {
            form.show();
            result = QApplication::exec();
        }
        form.ShutdownInstrument();
    }
    // Files still being written in the background are completed before the program ends.
    quib::WaitForPendingWrites();
    return result;
}
