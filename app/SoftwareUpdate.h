// app/SoftwareUpdate.h
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace quib {

// The check for a newer version of the program. The version information is fetched over HTTPS
// with the system's certificate checks; a newer version is offered by opening its download page
// in the desktop's browser. Nothing downloaded is ever run.

// Where the version information and the download page are. The program's own addresses are
// stored enciphered and deciphered with the pass phrase setting; "update.ini" in the program
// folder ("VersionAddress=", "DownloadPage=", plain text) names others.
struct TUpdateAddresses {
    std::string VersionAddress;
    std::string DownloadPage;
    std::string HelpPDFAddress;  // "HelpPDFAddress=": the PDF manual of the help configuration
};
TUpdateAddresses UpdateAddresses();

// The request of the version information: the version address with the program's version as its
// one query field. Nothing else about the installation or the instrument is sent.
std::string VersionRequest(const TUpdateAddresses& addresses, const std::string& programVersion);

// The version information file: a line containing "New release QUIB", then the version and
// " replaces" on that line; optionally a line containing "Reason for update:" followed by the
// reason on the next line.
enum class TVersionInfoResult { Found, Malformed };
struct TVersionInfo {
    std::string Version;
    std::string Reason;
};
TVersionInfoResult ParseVersionInfo(std::string_view text, TVersionInfo& info);

// The check at start: fetches the version information in a worker thread and, when it names a
// newer version than the running one, posts WM_NEW_VERSION to the main window. Any failure ends
// it quietly. Busy while it runs (the program does not close then).
constexpr uint32_t WM_NEW_VERSION_MESSAGE = 1024 + 7;
class TDownloadVerThread {
public:
    TDownloadVerThread();
    ~TDownloadVerThread();
    void Start();
    bool Busy() const;
    // The version and reason found by the last check.
    std::string RemoteVersion;
    std::string Reason;

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};

}  // namespace quib
