// core/DownloadURL.h
#pragma once
#include "platform/Messages.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

class QObject;

namespace quib {

// Fetches one address into one file, synchronously in the calling thread, with progress
// reports that can cancel. Only https addresses are fetched (with the system's certificate
// checks); plain http only from a loopback address (127.0.0.0/8, ::1), which is what local tests
// serve; every other address, and every redirect to such an address, is refused. The file is
// written under a temporary name and appears only when the whole download succeeded, so a
// failed or cancelled download never leaves a partial file under the target name.

// The binding states, in the order of their classic status codes 1 .. 47.
enum class TURLDownloadStatus : uint8_t {
    dsFindingResource, dsConnecting, dsRedirecting, dsBeginDownloadData, dsDownloadingData,
    dsEndDownloadData, dsBeginDownloadComponents, dsInstallingComponents, dsEndDownloadComponents,
    dsUsingCachedCopy, dsSendingRequest, dsClassIDAvailable, dsMIMETypeAvailable,
    dsCacheFileNameAvailable, dsBeginSyncOperation, dsEndSyncOperation, dsBeginUploadData,
    dsUploadingData, dsEndUploadData, dsProtocolClassID, dsEncoding, dsVerifiedMIMETypeAvailable,
    dsClassInstallLocation, dsDecoding, dsLoadingMIMEHandler, dsContentDispositionAttach,
    dsFilterReportMIMEType, dsCLSIDCanInstantiate, dsIUnknownAvailable, dsDirectBind,
    dsRawMIMEType, dsProxyDetecting, dsAcceptRanges, dsCookieSent, dsCompactPolicyReceived,
    dsCookieSuppressed, dsCookieStateUnknown, dsCookieStateAccept, dsCookieStateReject,
    dsCookieStatePrompt, dsCookieStateLeash, dsCookieStateDowngrade, dsPolicyHREF, dsP3PHeader,
    dsSessionCookieReceived, dsPersistentCookieReceived, dsSessionCookiesAllowed
};

// Status code c (1 .. 47) to its state; any other code is dsDownloadingData.
TURLDownloadStatus URLDownloadStatusOfCode(int code);

// The failures of a download: "Error downloading URL: %s" with the address, and "Unable to load
// %s" when the secure transport cannot be loaded.
class EURLDownloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An action bound to an address. It handles any target and is enabled when it has an address.
class TURLAction {
public:
    virtual ~TURLAction() = default;
    std::string URL;
    bool Enabled = true;
    virtual bool HandlesTarget(QObject* target);
    virtual void UpdateTarget(QObject* target);
    virtual void ExecuteTarget(QObject* target) = 0;
};

class TDownLoadURL;

// Progress and ProgressMax are bytes (ProgressMax 0 while the size is unknown); StatusText is
// the host, the address or the content type the state is about. Setting Cancel stops the
// download, which then fails.
using TDownloadProgressEvent = std::function<void(TDownLoadURL& sender, uint32_t progress, uint32_t progressMax,
                                                  TURLDownloadStatus statusCode, const std::string& statusText,
                                                  bool& cancel)>;

class TDownLoadURL : public TURLAction {
public:
    std::string Filename;  // the local file, a native path
    TDownloadProgressEvent OnDownloadProgress;
    // A transfer that receives nothing for this long fails, so a stalled server cannot hold a
    // worker thread for ever.
    int StallTimeoutMs = 30000;

    // Raises EURLDownloadError on every failure: a refused address, a network or server error
    // (any answer but 2xx), a file that cannot be written, a cancel from the progress event.
    void ExecuteTarget(QObject* target = nullptr) override;
};

// The messages of a download worker to its window.
constexpr uint32_t WM_DOWNLOAD_PROGRESS = WM_USER;      // wParam total bytes, lParam bytes so far
constexpr uint32_t WM_DOWNLOAD_FAILED = WM_USER + 1;    // failed or aborted
constexpr uint32_t WM_DOWNLOAD_DONE = WM_USER + 2;      // wParam as given to the worker

// The worker thread of the download windows: it deletes the target file, downloads the address
// into it and posts progress, failure and completion to its window. The window may ask it to
// abort at any time (the download stops at its next progress report, which comes at least every
// quarter second). Destroying the worker aborts a running download and waits for the thread.
class TURLDownloadWorker {
public:
    TURLDownloadWorker(HWND window, std::string url, std::string fileName, intptr_t doneWParam = 0);
    ~TURLDownloadWorker();
    TURLDownloadWorker(const TURLDownloadWorker&) = delete;
    TURLDownloadWorker& operator=(const TURLDownloadWorker&) = delete;

    void Abort() { Aborted = true; }
    bool Failed() const { return FailedFlag; }
    bool Finished() const { return FinishedFlag; }
    // The failure text, once Failed.
    std::string ErrorText() const;

private:
    void Run();

    HWND Window;
    std::string Address;
    std::string Target;
    intptr_t DoneWParam;
    std::atomic<bool> Aborted{false};
    std::atomic<bool> FailedFlag{false};
    std::atomic<bool> FinishedFlag{false};
    std::string Error;  // written by the thread before FinishedFlag
    std::thread Thread;
};

}  // namespace quib
