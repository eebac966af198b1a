// app/StartUp.cpp
#include "app/StartUp.h"

#include "app/DesktopSession.h"
#include "app/FSplash.h"
#include "app/FormMain.h"
#include "app/ShellHooks.h"
#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Random.h"
#include "core/SingleInstance.h"
#include "core/TextFiles.h"
#include "core/gui/ScreenHelpers.h"
#include "files/SweepLogWriter.h"
#include "files/WriteJobs.h"
#include "platform/WindowPlacement.h"
#include "instrument/gui/F_FUW.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "tools/FAllanPlot.h"
#include "tools/FCombine.h"
#include "tools/FCustomPlot.h"
#include "tools/FFit.h"
#include "tools/Form3Port.h"
#include "tools/FormDelay.h"
#include "tools/FormMatch.h"
#include "tools/FormTools.h"
#include "tools/FSmithR.h"
#include "tools/FormSpec.h"
#include "tools/UCrystal.h"
#include "tools/UPSweep.h"
#include "tools/UTXLevel.h"

#include <QApplication>
#include <QLocale>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>

#include <chrono>
#include <clocale>
#include <csignal>
#include <functional>
#include <memory>
#include <unistd.h>

#ifndef QUIB_VERSION
#define QUIB_VERSION "0.0.0.0"
#endif

namespace quib {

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

// A close the window refuses (a sweep that must end first, which the refusal has asked for) is
// tried again until it goes through: a termination request is not the user's to retry.
void CloseOnTerminationSignals(TFormMain* window) {
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, window);
    auto* retry = new QTimer(window);
    retry->setInterval(100);
    QObject::connect(retry, &QTimer::timeout, window, [window, retry] {
        if (window->close() || App.Closing) retry->stop();
    });
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window, retry] {
        char byte;
        [[maybe_unused]] const ssize_t n = read(SignalPipe[0], &byte, 1);
        TerminationRequested = true;
        if (!window->close() && !App.Closing) retry->start();
    });
}

void Log(int32_t aboveLevel, const std::string& text) {
    if (Core.DebugLevel > aboveLevel) WriteDebugLog(text);
}

// The windows made after the main window, each by its unit; a window whose unit the program
// does not have keeps its place in the order and is left out.
struct TStartupWindow {
    const char* Name;
    std::function<QWidget*()> Create;
};

const std::vector<TStartupWindow>& FirstWindows() {
    static const std::vector<TStartupWindow> windows{
        {"TFDrop", {}}, {"TFZentrimDiag", {}}, {"TFormCalStd", {}}, {"TFTMarker", {}}};
    return windows;
}

const std::vector<TStartupWindow>& LaterWindows() {
    static const std::vector<TStartupWindow> windows{
        {"TFPSweep", [] { return new TFPSweep; }},     {"TF_snp", {}},        {"TFAllanPlot", [] { return new TFAllanPlot; }},   {"TFCustomPlot", [] { return new TFCustomPlot; }},
        {"TFCalImag", {}},    {"TFFit", [] { return new TFFit; }},
        {"TFGrid", {}},       {"TFLParser", {}},     {"TF_FUW", [] { return new TF_FUW; }},
        {"TFPower", {}},      {"TFTXLevel", [] { return new TFTXLevel; }},     {"TF_Mults", {}},      {"TF_OpenCal", {}},
        {"TF_OpenCalStd", {}}, {"TFInput", {}},      {"TFormSoft", {}},     {"TFormSpec", [] { return new TFormSpec; }},
        {"TFCHelp", {}},      {"TF_Import", {}},     {"TFormAy", {}},       {"TFormAx", {}},
        {"TFormSettings", {}}, {"TFormMatch", [] { return new TFormMatch; }},   {"TFormPort", {}},     {"TFormAbout", {}},
        {"TFSmithR", [] { return new TFSmithR; }},     {"TFormCalFull", {}},  {"TFormSetUp", {}},    {"TFmCom", {}},
        {"TFormTime", {}},    {"TFParser", {}},      {"TFqf6tSetUp", {}},   {"TFormCalSettings", {}},
        {"TFQF6TSweep", {}},  {"TFFList", {}},       {"TFormMarker", {}},   {"TFormAA", {}},
        {"TFormMult", {}},    {"TFormTools", [] { return new TFormTools; }},    {"TFormSA", {}},       {"TFormXtal", [] { return new TFormXtal; }},
        {"TForm3Port", [] { return new TForm3Port; }},   {"TFormDelay", [] { return new TFormDelay; }},
        {"TFCombine", [] { return new TFCombine; }}};
    return windows;
}

// Creates the windows of a group in order, counting and logging each one made. They live until
// the program ends; the list owns them.
void CreateWindows(const std::vector<TStartupWindow>& windows, int& count,
                   std::vector<std::unique_ptr<QWidget>>& owned) {
    for (const TStartupWindow& w : windows) {
        if (!w.Create) continue;
        owned.emplace_back(w.Create());
        ++count;
        Log(4, "Form" + IntToStr(count) + " created");
    }
}

}  // namespace

std::vector<std::string> StartupWindowNames(bool firstGroup) {
    std::vector<std::string> names;
    for (const TStartupWindow& w : firstGroup ? FirstWindows() : LaterWindows()) names.emplace_back(w.Name);
    if (!firstGroup) names.emplace_back("TFormRC");
    return names;
}

bool ApplyCommandLine(TFormMain& form, const std::vector<std::string>& params) {
    if (params.empty()) return true;
    const TCommandLineOptions o = ParseCommandLine(params);
    if (o.LoadState) {
        App.LoadCommandLineFile = false;
        if (!CallHook(ShellHooks.LoadInstrumentState, false, o.LoadState->FileName, o.LoadState->Full))
            Log(-1, "Instrument state " + o.LoadState->FileName + " not loaded");
    }
    if (o.ContinuousAtStart) {
        App.ContinuousAtStart = true;
        App.LoadCommandLineFile = false;
    }
    Scripting.RemoteMode = o.RemoteMode;
    Scripting.TCPRemoteActive = o.TCPRemoteActive;
    if (o.TCPRemoteActive) Scripting.TCPBasePort = o.TCPBasePort;
    if (o.ScriptRunning) {
        Scripting.ScriptFileName = o.ScriptFileName;
        Scripting.ScriptRunning = true;
        if (ShellHooks.LoadScript) ShellHooks.LoadScript(o.ScriptFileName);
    }
    if (Scripting.RemoteMode) {
        App.LoadCommandLineFile = false;
        Scripting.SilentMode = o.SilentMode;
        Scripting.RemoteDebug = o.RemoteDebug;
        Scripting.CallbackEnabled = o.CallbackEnabled;
        Scripting.CallbackWindow = o.CallbackWindow;
        Scripting.CallbackMessage = o.CallbackMessage;
        if (ShellHooks.ShowScriptWindow) ShellHooks.ShowScriptWindow(Scripting.RemoteDebug);
        // A silent run never shows its window: what showing and activating it would do, happens
        // once here.
        if (Scripting.SilentMode) {
            form.FormActivate();
            form.FormShow();
        }
        if (!Scripting.TCPRemoteActive && ShellHooks.StartRemoteControl) ShellHooks.StartRemoteControl();
    }
    if (Scripting.TCPRemoteActive && !CallHook(ShellHooks.SetTCPServers, false, true)) {
        Log(-1, "TCP servers not started");
        return false;
    }
    return true;
}

int RunQuib(int argc, char** argv) {
    // What the writers left in the program folder before this moment was left by a run that
    // ended while it saved.
    const auto started = std::chrono::system_clock::now();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quib"));
    QApplication::setApplicationVersion(QStringLiteral(QUIB_VERSION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    std::vector<std::string> params;
    for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
    App.CommandLineParams = params;
    // Without a display a box is logged and answered with its default; a test that starts the
    // program asks for the abort instead, so that a box it did not expect fails it.
    if (qEnvironmentVariable("QUIB_UNANSWERED_PROMPTS") == QLatin1String("abort"))
        SetUnansweredPrompts(TUnansweredPrompts::Abort);

    // Every number text of the program uses "."; the user's separator is kept for the texts that
    // leave the program for the user. The application object has set the C library's locale from
    // the environment: numbers go back to the C form.
    const QString localePoint = QLocale().decimalPoint();
    Core.LocaleDecimalSeparator = localePoint.size() == 1 ? char(localePoint.at(0).toLatin1()) : '.';
    Core.FormatDecimalSeparator = '.';
    std::setlocale(LC_NUMERIC, "C");

    App.ProgramVersion = GetFileVersionText("", "%d.%d.%d.%d");
    const std::string folder = ProgramFolder();

    // Every window opens whole on the screen, as large as its content needs.
    InstallWindowPlacement(nullptr);
    auto* splash = new Tfsplash;
    splash->show();
    splash->move(800, splash->y());

    Randomize();
    ApplyScreenDpi();

    if (StartDebugLog()) Log(-1, "QUIB Version " + App.ProgramVersion + " started");

    if (CheckFileExists(folder + "forcedataclient")) {
        App.DataClientMode = true;
        Sweep.EnfSweep = 15;
        app.setObjectName(QStringLiteral("QUIBClient"));
    }

    Log(-1, "App. initialized");
    QApplication::setApplicationDisplayName(QStringLiteral("QUIB"));
    // The data logging after every sweep writes through the background writers.
    InstallBackgroundLogWriter();

    const bool signalsCaught = CatchTerminationSignals();
    int result = 0;
    {
        Log(-1, "creating FormMain...");
        QApplication::processEvents();
        TFormMain form;
        // Placed by the window placement as it is shown, unless the settings hold its bounds.
        form.resize(TFormMain::FirstStartSize);
        form.QuitWhenClosed = true;
        if (signalsCaught) CloseOnTerminationSignals(&form);
        // Only one copy runs, apart from a data client beside the first one. A refused copy has
        // brought the first copy's window to the front.
        TMyInstanceControl instanceControl(&form);
        instanceControl.MaxInstances = 1;
        instanceControl.OnMaxInstancesReachedException = [&form](TMyInstanceControl& sender, bool& exception) {
            form.MyInstanceControlMaxInstancesReachedException(sender, exception);
        };
        instanceControl.OnMaxInstancesReached = [](TMyInstanceControl&, uint32_t) {
            Log(-1, "Another copy of the program runs");
        };
        instanceControl.OnRaiseRequest = [&form] { form.BringToFront(); };
        App.DataClientInstance = form.IsDataClientInstance();
        instanceControl.Loaded();
        // The session's end saves the state; suspend and resume take the instrument along.
        TDesktopSession session;
        session.OnEndOfSession = [&form] { form.WMQueryEndSession(); };
        session.OnSuspend = [&form] { form.WMPowerBroadcast(4); };
        session.OnResume = [&form] { form.WMPowerBroadcast(7); };
        form.FormCreate();
        Log(-1, "FormMain created.");
        QApplication::processEvents();

        int windowCount = 0;
        std::vector<std::unique_ptr<QWidget>> windows;
        CreateWindows(FirstWindows(), windowCount, windows);
        if (instanceControl.Terminating()) {
            delete splash;
            form.QuitWhenClosed = false;
            return 0;
        }
        // Only now is it certain that no other copy saves into this folder at the same time (a
        // data client may run beside this one: it leaves the folder alone).
        if (!App.DataClientMode) {
            const int removed = RemoveStaleTemporaryFiles(folder, started);
            if (removed > 0) Log(-1, "Removed " + IntToStr(removed) + " temporary files of an interrupted save");
        }
        CreateWindows(LaterWindows(), windowCount, windows);
        Log(-1, "All Forms created");

        // The data initialisation must already know whether it runs under remote control.
        if (IsRemoteStart(params)) Scripting.RemoteMode = true;
        form.InitializeData();
        // Where the window was when the state was last saved.
        form.ApplyMainWindowBounds();

        Log(5, "Next step is checking for updates: " + IntToStr(int64_t(params.size())) + " " +
                   (form.AutoSoft->isChecked() ? "1" : "0"));
        if (params.empty() && form.AutoSoft->isChecked() && !App.FirstStart && ShellHooks.StartUpdateCheck)
            ShellHooks.StartUpdateCheck();

        const bool started = ApplyCommandLine(form, params);
        // Without a display nobody could see why the servers asked for are missing, and a
        // client would wait for them forever: the program ends with an error instead.
        const QString platform = QGuiApplication::platformName();
        const bool headless = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
        if (!started && headless) result = 1;

        Log(4, "Application RUN");
        if (fsplash) fsplash->CloseAllowed = true;
        if (!TerminationRequested && result == 0) {
            if (!Scripting.SilentMode) form.show();
            result = QApplication::exec();
        }
        form.QuitWhenClosed = false;
        // The event loop may also have ended without the window's close.
        if (!App.Closing) form.FormClose();
    }
    delete fsplash;
    // Files still being written in the background are completed before the program ends.
    WaitForPendingWrites();
    return result;
}

}  // namespace quib
