// app/ShellHooks.h
#pragma once
#include <functional>
#include <string>
#include <utility>

namespace quib {

// What the shell calls of parts of the program that are installed separately: the script
// control window with the TCP servers, the software updater and the help download, and the
// instrument-state files. Each is empty while that part is not there; the shell then leaves out
// the step (a missing updater never blocks the close, a missing remote control starts nothing).
struct TShellHooks {
    // The script control window.
    std::function<void(const std::string& fileName)> LoadScript;
    // Switches the three TCP servers on or off; answers whether they run.
    std::function<bool(bool on)> SetTCPServers;
    // Switches the data server on or off; answers whether it runs.
    std::function<bool(bool on)> SetDataServer;
    std::function<bool()> DataServerActive;
    std::function<void(bool visible)> ShowScriptWindow;
    // The script or the window-message interface starts (WM_USER to the script window).
    std::function<void()> StartRemoteControl;

    // The hardware setup dialog: shown in front (with its automatic setup to run when it is
    // activated), its close handler, its automatic setup with a script's argument (answers its
    // result).
    std::function<void(bool autoSetupOnActivate)> ShowSetupDialog;
    std::function<void()> CloseSetup;
    std::function<int32_t(int32_t arg)> AutoSetup;

    // The update check at start, and whether a download of the updater or of the help runs.
    std::function<void()> StartUpdateCheck;
    std::function<bool()> VersionCheckBusy;
    std::function<bool()> HelpDownloadBusy;

    // Instrument states: loading one (Full: with the hardware settings), saving the whole state
    // under a name, saving the memory spaces. False when it failed.
    std::function<bool(const std::string& fileName, bool full)> LoadInstrumentState;
    std::function<bool(const std::string& fileName)> WriteInstrumentState;
    std::function<bool()> SaveMemorySpaces;
};

inline TShellHooks ShellHooks;

// Calls a hook when it is installed; Otherwise when it is not.
template <class R, class... A, class... Args>
R CallHook(const std::function<R(A...)>& hook, R otherwise, Args&&... args) {
    return hook ? hook(std::forward<Args>(args)...) : otherwise;
}

}  // namespace quib
