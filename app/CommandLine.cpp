// app/CommandLine.cpp
#include "app/CommandLine.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"

namespace quib {

namespace {

std::string Lower(const std::string& s) { return LowerCaseAscii(s); }

bool IsScriptFile(const std::string& param) { return Lower(ExtractFileExt(param)) == ".scr"; }

// The TCP command server takes the base port, the data and file servers the two above it: all
// three must be ports.
constexpr int32_t HighestBasePort = 65535 - 2;

}  // namespace

bool IsRemoteStart(const std::vector<std::string>& params) {
    if (params.empty()) return false;
    const std::string first = Lower(params[0]);
    return IsScriptFile(params[0]) || first == "-remote" || first == "-tcpip";
}

bool FindLoadStateOption(const std::vector<std::string>& params, std::string& fileName, bool& full) {
    bool found = false;
    for (size_t i = 0; i + 1 < params.size(); ++i) {
        if (Lower(params[i]) != "-loadstate") continue;
        fileName = params[i + 1];
        full = i + 2 < params.size() && Lower(params[i + 2]) == "-full";
        found = true;
    }
    return found;
}

bool FindContinuousOption(const std::vector<std::string>& params) {
    for (const std::string& p : params)
        if (Lower(p) == "-csweep") return true;
    return false;
}

bool IsCallbackAddress(const std::string& text) {
    if (text.empty() || text.size() > 200) return false;
    if (text.front() == '/') return text.find('\0') == std::string::npos && text.back() != '/';
    if (text.front() == '-' || text == "." || text == "..") return false;
    for (char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

TCommandLineOptions ParseCommandLine(const std::vector<std::string>& params) {
    TCommandLineOptions o;
    if (params.empty()) return o;

    TLoadStateOption state;
    if (FindLoadStateOption(params, state.FileName, state.Full)) {
        o.LoadState = state;
        o.LoadCommandLineFile = false;
    }
    if (FindContinuousOption(params)) {
        o.ContinuousAtStart = true;
        o.LoadCommandLineFile = false;
    }

    const std::string first = Lower(params[0]);
    if (first == "-remote") o.RemoteMode = true;
    if (first == "-tcpip") {
        o.RemoteMode = true;
        o.TCPRemoteActive = true;
        int32_t port = 0;
        if (params.size() > 1 && TryStrToInt(params[1], port) && port >= 1 && port <= HighestBasePort)
            o.TCPBasePort = port;
    }
    if (IsScriptFile(params[0])) {
        o.ScriptFileName = params[0];
        o.ScriptRunning = true;
        o.RemoteMode = true;
    }
    if (!o.RemoteMode) return o;

    o.LoadCommandLineFile = false;
    for (size_t i = 1; i < params.size(); ++i) {
        const std::string p = Lower(params[i]);
        if (p == "-csweep") o.ContinuousAtStart = true;
        if (p == "-silent") o.SilentMode = true;
        if (p == "-debug") o.RemoteDebug = true;
        if (p == "-callback") {
            int32_t message = -1;
            const bool addressOk = i + 1 < params.size() && IsCallbackAddress(params[i + 1]);
            const bool messageOk =
                i + 2 < params.size() && TryStrToInt(params[i + 2], message) && message >= 0 && message <= 65535;
            o.CallbackEnabled = addressOk && messageOk;
            o.CallbackWindow = addressOk ? params[i + 1] : std::string();
            o.CallbackMessage = messageOk ? uint16_t(message) : 0;
        }
    }
    return o;
}

std::optional<TCommandLineDataFile> CommandLineDataFile(const std::vector<std::string>& params) {
    if (params.empty()) return std::nullopt;
    const std::string p = Lower(params[0]);
    TCommandLineDataFile file;
    file.FileName = params[0];
    if (p.find("s1p") != std::string::npos) {
        file.Kind = 1;
        int32_t target = 0;
        if (params.size() > 1 && TryStrToInt(params[1], target)) file.Target = target;
    } else if (p.find("s2p") != std::string::npos || p.find("pli") != std::string::npos) {
        file.Kind = 2;
    } else if (p.find("s3p") != std::string::npos) {
        file.Kind = 3;
    } else {
        return std::nullopt;
    }
    return file;
}

}  // namespace quib
