// core/DownloadURL.cpp
#include "core/DownloadURL.h"

#include "core/NumberFormat.h"
#include "platform/AnsiText.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <exception>
#include <limits>
#include <mutex>

namespace quib {

namespace {

constexpr int ProgressTickMs = 250;

std::once_flag TransportOnce;
bool TransportReady = false;

bool IsLoopbackHost(const QUrl& url) {
    QHostAddress address;
    return address.setAddress(url.host()) && address.isLoopback();
}

// https anywhere; plain http only from this machine.
bool AddressAllowed(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && IsLoopbackHost(url);
}

// A redirect may not lower the protection of the first address: from https only to https.
bool RedirectAllowed(const QUrl& from, const QUrl& to) {
    if (!AddressAllowed(to)) return false;
    return from.scheme().toLower() != QLatin1String("https") || to.scheme().toLower() == QLatin1String("https");
}

uint32_t ClampToCardinal(qint64 v) {
    if (v <= 0) return 0;
    return v > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(v);
}

std::string StatusText(const QString& text) { return QStringToAnsi(text.trimmed()); }

}  // namespace

TURLDownloadStatus URLDownloadStatusOfCode(int code) {
    if (code < 1 || code > 47) return TURLDownloadStatus::dsDownloadingData;
    return static_cast<TURLDownloadStatus>(code - 1);
}

bool TURLAction::HandlesTarget(QObject*) { return true; }

void TURLAction::UpdateTarget(QObject*) { Enabled = !URL.empty(); }

void TDownLoadURL::ExecuteTarget(QObject*) {
    const std::string failure = Format("Error downloading URL: %s", {URL});
    const QUrl url(QString::fromUtf8(URL.data(), static_cast<qsizetype>(URL.size())), QUrl::StrictMode);
    if (!AddressAllowed(url)) throw EURLDownloadError(failure);
    if (url.scheme().toLower() == QLatin1String("https")) {
        // Loading the TLS backend once, even when several workers start together.
        std::call_once(TransportOnce, [] { TransportReady = QSslSocket::supportsSsl(); });
        if (!TransportReady) throw EURLDownloadError(Format("Unable to load %s", {"TLS"}));
    }

    QSaveFile file(QFile::decodeName(QByteArray::fromStdString(Filename)));
    if (!file.open(QIODevice::WriteOnly)) throw EURLDownloadError(failure);

    uint32_t received = 0, total = 0;
    bool cancelled = false;
    std::exception_ptr handlerError;
    TURLDownloadStatus state = TURLDownloadStatus::dsFindingResource;
    std::string stateText = StatusText(url.host());

    // One progress report; False when the handler cancelled (now or before).
    auto report = [&](TURLDownloadStatus status, std::string text) {
        state = status;
        stateText = std::move(text);
        if (cancelled || !OnDownloadProgress) return !cancelled;
        bool cancel = false;
        try {
            OnDownloadProgress(*this, received, total, status, stateText, cancel);
        } catch (...) {
            // Never let it unwind through the network layer's event handling.
            handlerError = std::current_exception();
            cancel = true;
        }
        if (cancel) cancelled = true;
        return !cancelled;
    };

    if (!report(TURLDownloadStatus::dsFindingResource, StatusText(url.host())) ||
        !report(TURLDownloadStatus::dsConnecting, StatusText(url.host())) ||
        !report(TURLDownloadStatus::dsSendingRequest, StatusText(url.toDisplayString()))) {
        if (handlerError) std::rethrow_exception(handlerError);
        throw EURLDownloadError(failure);
    }

    QNetworkAccessManager manager;
    if (url.scheme().toLower() == QLatin1String("http")) manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setMaximumRedirectsAllowed(10);
    request.setTransferTimeout(StallTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));

    bool refused = false, writeFailed = false, dataBegun = false, httpFailed = false;
    QUrl current = url;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(ProgressTickMs);

    QObject::connect(reply.get(), &QNetworkReply::redirected, [&](const QUrl& target) {
        const QUrl next = current.resolved(target);
        if (!RedirectAllowed(current, next)) {
            refused = true;
            reply->abort();
            return;
        }
        current = next;
        if (!report(TURLDownloadStatus::dsRedirecting, StatusText(next.toDisplayString()))) {
            reply->abort();
            return;
        }
        emit reply->redirectAllowed();
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] {
        if (dataBegun || httpFailed) return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400) return;  // the redirect handling decides
        if (status < 200 || status > 299) {
            httpFailed = true;  // the answer is read to its end and thrown away
            return;
        }
        dataBegun = true;
        total = ClampToCardinal(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        if ((!type.isEmpty() && !report(TURLDownloadStatus::dsMIMETypeAvailable, StatusText(type))) ||
            !report(TURLDownloadStatus::dsBeginDownloadData, StatusText(current.toDisplayString())))
            reply->abort();
    });
    // Progress is reported for every piece of data that arrives (the network layer's own
    // progress signal is throttled, which would leave a cancel request waiting).
    qint64 written = 0;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
        const QByteArray chunk = reply->readAll();
        if (!dataBegun || cancelled || refused || writeFailed) return;  // an error page, a redirect body
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
            return;
        }
        written += chunk.size();
        received = ClampToCardinal(written);
        if (!report(TURLDownloadStatus::dsDownloadingData, StatusText(current.toDisplayString()))) reply->abort();
    });
    // A transfer that stalls still reports, so a cancel request is seen in time.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!report(state, stateText)) reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);

    tick.start();
    if (!reply->isFinished()) loop.exec();
    tick.stop();

    if (dataBegun && !cancelled && !refused && !writeFailed && reply->bytesAvailable() > 0) {
        const QByteArray rest = reply->readAll();
        writeFailed = file.write(rest) != rest.size();
        written += rest.size();
        received = ClampToCardinal(written);
    }
    if (handlerError) std::rethrow_exception(handlerError);
    if (cancelled || refused || writeFailed || httpFailed || !dataBegun ||
        reply->error() != QNetworkReply::NoError)
        throw EURLDownloadError(failure);
    if (!report(TURLDownloadStatus::dsEndDownloadData, StatusText(current.toDisplayString()))) {
        if (handlerError) std::rethrow_exception(handlerError);
        throw EURLDownloadError(failure);
    }
    if (!file.commit()) throw EURLDownloadError(failure);
}

TURLDownloadWorker::TURLDownloadWorker(HWND window, std::string url, std::string fileName, intptr_t doneWParam)
    : Window(window), Address(std::move(url)), Target(std::move(fileName)), DoneWParam(doneWParam) {
    Thread = std::thread([this] { Run(); });
}

TURLDownloadWorker::~TURLDownloadWorker() {
    Aborted = true;
    if (Thread.joinable()) Thread.join();
}

std::string TURLDownloadWorker::ErrorText() const { return FinishedFlag ? Error : std::string(); }

void TURLDownloadWorker::Run() {
    QFile::remove(QFile::decodeName(QByteArray::fromStdString(Target)));
    TDownLoadURL action;
    action.URL = Address;
    action.Filename = Target;
    action.OnDownloadProgress = [this](TDownLoadURL&, uint32_t progress, uint32_t progressMax, TURLDownloadStatus,
                                       const std::string&, bool& cancel) {
        PostMessage(Window, WM_DOWNLOAD_PROGRESS, progressMax, progress);
        cancel = Aborted;
    };
    uint32_t finalMsg = WM_DOWNLOAD_DONE;
    try {
        action.ExecuteTarget();
    } catch (const std::exception& e) {
        Error = e.what();
        FailedFlag = true;
        finalMsg = WM_DOWNLOAD_FAILED;
    }
    FinishedFlag = true;
    PostMessage(Window, finalMsg, finalMsg == WM_DOWNLOAD_DONE ? DoneWParam : 0, 0);
}

}  // namespace quib
