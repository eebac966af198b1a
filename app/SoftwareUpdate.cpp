// app/SoftwareUpdate.cpp
#include "app/SoftwareUpdate.h"

#include "core/DebugLog.h"
#include "core/DownloadURL.h"
#include "core/FileUtils.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "core/TextCipher.h"
#include "files/FileBytes.h"
#include "platform/Messages.h"
#include "state/AppState.h"
#include "state/CoreState.h"

#include <QDir>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>

#include <filesystem>

namespace quib {

namespace {

// The program's own addresses, enciphered with the default update pass phrase.
constexpr const char* StoredVersionAddress =
    "M0KjqY9c/PItfOiDUU4uMaIhKlsiwPLsA+JAu2JSFjNo8h0pZJow5wKquhJ6ha2R";
constexpr const char* StoredDownloadPage = "M0KjqY9c/PItfOiDUU4uMaIhKlsiwPLsA+JAu2JSFjNo4NvGSQiPVU3F";
constexpr const char* DefaultHelpPDFAddress = "https://www.tramwel.example/QX7MRL/QUIB/QUIB_HELP.pdf";

constexpr size_t MaxVersionInfoBytes = 1 << 20;

// The rest of the first line holding Key, and the line after it.
bool FindKeyLine(std::string_view text, std::string_view key, std::string& rest, std::string& next) {
    const size_t at = text.find(key);
    if (at == std::string_view::npos) return false;
    const size_t start = at + key.size();
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    rest = std::string(text.substr(start, end - start));
    if (!rest.empty() && rest.back() == '\r') rest.pop_back();
    next.clear();
    if (end < text.size()) {
        size_t nextEnd = text.find('\n', end + 1);
        if (nextEnd == std::string_view::npos) nextEnd = text.size();
        next = std::string(text.substr(end + 1, nextEnd - end - 1));
        if (!next.empty() && next.back() == '\r') next.pop_back();
    }
    return true;
}

std::string ReadUpdateKey(const std::string& text, const char* key) {
    std::string rest, next;
    return FindKeyLine(text, key, rest, next) ? Trim(rest) : std::string();
}

}  // namespace

TUpdateAddresses UpdateAddresses() {
    TUpdateAddresses a;
    DecryptText(StoredVersionAddress, Core.UpdatePassPhrase, a.VersionAddress);
    DecryptText(StoredDownloadPage, Core.UpdatePassPhrase, a.DownloadPage);
    a.HelpPDFAddress = DefaultHelpPDFAddress;
    std::string text;
    if (ReadFileHead(ProgramFolder() + "update.ini", 64 * 1024, text)) {
        if (const std::string v = ReadUpdateKey(text, "VersionAddress="); !v.empty()) a.VersionAddress = v;
        if (const std::string v = ReadUpdateKey(text, "DownloadPage="); !v.empty()) a.DownloadPage = v;
        if (const std::string v = ReadUpdateKey(text, "HelpPDFAddress="); !v.empty()) a.HelpPDFAddress = v;
    }
    return a;
}

std::string VersionRequest(const TUpdateAddresses& addresses, const std::string& programVersion) {
    QUrl url(QString::fromStdString(addresses.VersionAddress));
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("version"), QString::fromStdString(programVersion));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

TVersionInfoResult ParseVersionInfo(std::string_view text, TVersionInfo& info) {
    std::string rest, next;
    if (!FindKeyLine(text, "New release QUIB", rest, next)) return TVersionInfoResult::Malformed;
    const size_t replaces = rest.find(" replaces");
    if (replaces == std::string::npos) return TVersionInfoResult::Malformed;
    info.Version = Trim(rest.substr(0, replaces));
    if (info.Version.empty()) return TVersionInfoResult::Malformed;
    info.Reason.clear();
    if (FindKeyLine(text, "Reason for update:", rest, next)) info.Reason = next;
    return TVersionInfoResult::Found;
}

struct TDownloadVerThread::TImpl {
    std::unique_ptr<TMessageWindow> Window;
    std::unique_ptr<TURLDownloadWorker> Worker;
    std::string File;
};

TDownloadVerThread::TDownloadVerThread() : Impl(std::make_unique<TImpl>()) {
    Impl->Window = std::make_unique<TMessageWindow>(nullptr, [this](TMessage& message) {
        if (message.Msg != WM_DOWNLOAD_DONE && message.Msg != WM_DOWNLOAD_FAILED) return;
        Impl->Worker.reset();
        if (Core.DebugLevel > 5) WriteDebugLog("Executing Checking for updates successful");
        std::string text;
        TVersionInfo info;
        if (message.Msg == WM_DOWNLOAD_DONE && ReadFileHead(Impl->File, MaxVersionInfoBytes, text) &&
            ParseVersionInfo(text, info) == TVersionInfoResult::Found) {
            RemoteVersion = info.Version;
            Reason = info.Reason;
            if (IsNewerVersion(info.Version, App.ProgramVersion))
                PostMessage(App.MainWindowHandle, WM_NEW_VERSION_MESSAGE, 0, 0);
        }
        std::error_code e;
        std::filesystem::remove(Impl->File, e);
        if (Core.DebugLevel > 5) WriteDebugLog("Executing Checking for updates end");
    });
}

TDownloadVerThread::~TDownloadVerThread() {
    Impl->Worker.reset();
    Impl->Window.reset();
}

void TDownloadVerThread::Start() {
    if (Impl->Worker) return;
    if (Core.DebugLevel > 5) WriteDebugLog("Checking for updates");
    QDir().mkpath(QString::fromStdString(ProgramFolder() + "tmp"));
    Impl->File = ProgramFolder() + "tmp/versioncheck.txt";
    Impl->Worker = std::make_unique<TURLDownloadWorker>(
        Impl->Window->Handle(), VersionRequest(UpdateAddresses(), App.ProgramVersion), Impl->File);
    if (Core.DebugLevel > 5) WriteDebugLog("Checking for updates thread created");
}

bool TDownloadVerThread::Busy() const {
    return Impl->Worker != nullptr;
}

}  // namespace quib
