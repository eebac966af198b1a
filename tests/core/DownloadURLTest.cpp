// tests/core/DownloadURLTest.cpp
#include "core/DownloadURL.h"

#include "tests/core/TestHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace quib {
namespace {

QByteArray Pattern(int size) {
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return data;
}

QByteArray ReadAll(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

struct TReport {
    uint32_t Progress, ProgressMax;
    TURLDownloadStatus Status;
    std::string Text;
};

class DownloadURL : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    TTestHttpServer Server;
    std::string Target() const { return Dir.filePath("file.bin").toStdString(); }
};

TEST_F(DownloadURL, FetchesTheFileWithProgress) {
    const QByteArray body = Pattern(200 * 1024);
    Server.Route("/QUIB_HELP.pdf", TTestHttpServer::Ok(body, 16 * 1024, 2));

    TDownLoadURL action;
    action.URL = Server.Url("/QUIB_HELP.pdf");
    action.Filename = Target();
    std::vector<TReport> reports;
    action.OnDownloadProgress = [&](TDownLoadURL& sender, uint32_t progress, uint32_t progressMax,
                                    TURLDownloadStatus status, const std::string& text, bool& cancel) {
        EXPECT_EQ(&sender, &action);
        EXPECT_FALSE(cancel);
        reports.push_back({progress, progressMax, status, text});
    };
    action.ExecuteTarget();

    EXPECT_EQ(ReadAll(Target()), body);
    ASSERT_GE(reports.size(), 4u);
    EXPECT_EQ(reports.front().Status, TURLDownloadStatus::dsFindingResource);
    EXPECT_EQ(reports.front().Text, "127.0.0.1");
    EXPECT_EQ(reports.back().Status, TURLDownloadStatus::dsEndDownloadData);
    EXPECT_EQ(reports.back().Progress, static_cast<uint32_t>(body.size()));
    EXPECT_EQ(reports.back().ProgressMax, static_cast<uint32_t>(body.size()));
    int downloading = 0;
    uint32_t last = 0;
    for (const TReport& r : reports) {
        EXPECT_GE(r.Progress, last);  // never goes back
        last = r.Progress;
        if (r.Status == TURLDownloadStatus::dsDownloadingData) {
            ++downloading;
            EXPECT_EQ(r.ProgressMax, static_cast<uint32_t>(body.size()));
        }
    }
    EXPECT_GT(downloading, 1);
}

TEST_F(DownloadURL, ServerErrorFailsAndLeavesNoFile) {
    TDownLoadURL action;
    action.URL = Server.Url("/missing.zip");
    action.Filename = Target();
    try {
        action.ExecuteTarget();
        FAIL() << "a 404 must fail";
    } catch (const EURLDownloadError& e) {
        EXPECT_EQ(std::string(e.what()), "Error downloading URL: " + action.URL);
    }
    EXPECT_EQ(Server.Requests("/missing.zip"), 1);
    EXPECT_FALSE(Exists(Target()));  // not even the error page

    // An older file of that name is left as it was.
    QFile old(QString::fromStdString(Target()));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();
    EXPECT_THROW(action.ExecuteTarget(), EURLDownloadError);
    EXPECT_EQ(ReadAll(Target()), "previous");
}

TEST_F(DownloadURL, CancelStopsTheTransfer) {
    // The server promises a megabyte, sends 8 kB and falls silent; the handler cancels as soon
    // as data came, and no report follows the cancel.
    Server.Route("/big", TTestHttpServer::Stalling(Pattern(8 * 1024), 1 << 20));
    TDownLoadURL action;
    action.URL = Server.Url("/big");
    action.Filename = Target();
    int reportsAfterCancel = 0;
    bool cancelled = false;
    action.OnDownloadProgress = [&](TDownLoadURL&, uint32_t progress, uint32_t, TURLDownloadStatus,
                                    const std::string&, bool& cancel) {
        if (cancelled) ++reportsAfterCancel;
        if (progress > 0) cancel = cancelled = true;
    };
    EXPECT_THROW(action.ExecuteTarget(), EURLDownloadError);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(reportsAfterCancel, 0);
    EXPECT_FALSE(Exists(Target()));

    // Cancelled at the very first report: nothing reaches the server.
    action.URL = Server.Url("/never");
    action.OnDownloadProgress = [](TDownLoadURL&, uint32_t, uint32_t, TURLDownloadStatus, const std::string&,
                                   bool& cancel) { cancel = true; };
    EXPECT_THROW(action.ExecuteTarget(), EURLDownloadError);
    EXPECT_EQ(Server.Requests("/never"), 0);
}

TEST_F(DownloadURL, StalledServerTimesOut) {
    Server.Route("/stall", TTestHttpServer::Stalling(Pattern(100), 5000));
    TDownLoadURL action;
    action.URL = Server.Url("/stall");
    action.Filename = Target();
    action.StallTimeoutMs = 300;
    EXPECT_THROW(action.ExecuteTarget(), EURLDownloadError);
    EXPECT_FALSE(Exists(Target()));
}

TEST_F(DownloadURL, RefusesAddressesOutsideTheRules) {
    const std::string port = std::to_string(QUrl(QString::fromStdString(Server.Url("/"))).port());
    for (const std::string& url : {std::string("http://192.0.2.1/x"), std::string("http://localhost:") + port + "/x",
                                  std::string("ftp://127.0.0.1/x"), std::string("file:///etc/passwd"),
                                  std::string(""), std::string("no address at all")}) {
        TDownLoadURL action;
        action.URL = url;
        action.Filename = Target();
        bool reported = false;
        action.OnDownloadProgress = [&](TDownLoadURL&, uint32_t, uint32_t, TURLDownloadStatus, const std::string&,
                                        bool&) { reported = true; };
        EXPECT_THROW(action.ExecuteTarget(), EURLDownloadError) << url;
        EXPECT_FALSE(reported) << url;
    }
    EXPECT_FALSE(Exists(Target()));
}

TEST_F(DownloadURL, RedirectsOnlyWithinTheRules) {
    Server.Route("/data", TTestHttpServer::Ok("payload"));
    Server.Route("/moved", TTestHttpServer::Redirect("/data"));
    Server.Route("/away", TTestHttpServer::Redirect("http://192.0.2.1/data"));

    TDownLoadURL action;
    action.Filename = Target();
    std::vector<TURLDownloadStatus> states;
    action.OnDownloadProgress = [&](TDownLoadURL&, uint32_t, uint32_t, TURLDownloadStatus s, const std::string&,
                                    bool&) { states.push_back(s); };
    action.URL = Server.Url("/moved");
    action.ExecuteTarget();
    EXPECT_EQ(ReadAll(Target()), "payload");
    EXPECT_NE(std::find(states.begin(), states.end(), TURLDownloadStatus::dsRedirecting), states.end());

    ASSERT_TRUE(QFile::remove(QString::fromStdString(Target())));
    action.URL = Server.Url("/away");  // plain http to another machine
    EXPECT_THROW(action.ExecuteTarget(), EURLDownloadError);
    EXPECT_FALSE(Exists(Target()));
}

TEST_F(DownloadURL, HttpsChecksTheCertificate) {
    const TTestCertificate certificate = TTestCertificate::Make();
    TTestHttpServer secure(&certificate);
    secure.Route("/file", TTestHttpServer::Ok("secret payload"));
    secure.Route("/down", TTestHttpServer::Redirect(QByteArray::fromStdString(Server.Url("/plain"))));
    Server.Route("/plain", TTestHttpServer::Ok("plain payload"));

    TDownLoadURL action;
    action.URL = secure.Url("/file");
    action.Filename = Target();
    EXPECT_THROW(action.ExecuteTarget(), EURLDownloadError);  // a certificate nobody vouches for
    EXPECT_EQ(secure.Requests("/file"), 0);                   // the request never left
    EXPECT_FALSE(Exists(Target()));

    // Once the system trusts its issuer, the same server serves.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificate(certificate.Certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    action.ExecuteTarget();
    EXPECT_EQ(ReadAll(Target()), "secret payload");

    // From https a redirect may not lead to plain http, not even on this machine.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(Target())));
    action.URL = secure.Url("/down");
    EXPECT_THROW(action.ExecuteTarget(), EURLDownloadError);
    EXPECT_EQ(Server.Requests("/plain"), 0);
    EXPECT_FALSE(Exists(Target()));
    QSslConfiguration::setDefaultConfiguration(before);
}

TEST(URLAction, EnabledOnlyWithAnAddressAndStatusCodes) {
    TDownLoadURL action;
    action.UpdateTarget(nullptr);
    EXPECT_FALSE(action.Enabled);
    action.URL = "https://example.invalid/kit.zip";
    action.UpdateTarget(nullptr);
    EXPECT_TRUE(action.Enabled);
    EXPECT_TRUE(action.HandlesTarget(nullptr));

    struct Case {
        int code;
        TURLDownloadStatus state;
    } cases[] = {
        {1, TURLDownloadStatus::dsFindingResource},   {3, TURLDownloadStatus::dsRedirecting},
        {13, TURLDownloadStatus::dsMIMETypeAvailable}, {47, TURLDownloadStatus::dsSessionCookiesAllowed},
        {0, TURLDownloadStatus::dsDownloadingData},    {48, TURLDownloadStatus::dsDownloadingData},
        {-5, TURLDownloadStatus::dsDownloadingData},
    };
    for (const Case& c : cases) EXPECT_EQ(URLDownloadStatusOfCode(c.code), c.state) << c.code;
}

// The worker posts to a window; the test's own event processing serves the HTTP server.
class DownloadWorker : public DownloadURL {
protected:
    struct TPosted {
        uint32_t Msg;
        intptr_t WParam, LParam;
    };
    std::vector<TPosted> Posted;
    QObject Window;
    TMessageWindow* Messages = new TMessageWindow(&Window, [this](TMessage& m) {
        Posted.push_back({m.Msg, m.WParam, m.LParam});
        if (m.Msg == WM_DOWNLOAD_PROGRESS && OnProgress) OnProgress();
    });
    std::function<void()> OnProgress;

    bool WaitForEnd() {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!Posted.empty() && Posted.back().Msg != WM_DOWNLOAD_PROGRESS) return true;
        }
        return false;
    }
};

TEST_F(DownloadWorker, PostsProgressThenDone) {
    const QByteArray body = Pattern(64 * 1024);
    Server.Route("/kit.zip", TTestHttpServer::Ok(body, 8 * 1024, 2));
    QFile stale(QString::fromStdString(Target()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();

    TURLDownloadWorker worker(Messages->Handle(), Server.Url("/kit.zip"), Target(), 'Q');
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Posted.back().Msg, WM_DOWNLOAD_DONE);
    EXPECT_EQ(Posted.back().WParam, 'Q');
    EXPECT_TRUE(worker.Finished());
    EXPECT_FALSE(worker.Failed());
    EXPECT_EQ(ReadAll(Target()), body);
    ASSERT_GE(Posted.size(), 2u);
    const TPosted& lastProgress = Posted[Posted.size() - 2];
    EXPECT_EQ(lastProgress.Msg, WM_DOWNLOAD_PROGRESS);
    EXPECT_EQ(lastProgress.WParam, body.size());  // wParam total, lParam so far
    EXPECT_EQ(lastProgress.LParam, body.size());
}

TEST_F(DownloadWorker, ServerErrorPostsFailure) {
    TURLDownloadWorker worker(Messages->Handle(), Server.Url("/nothing"), Target());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Posted.back().Msg, WM_DOWNLOAD_FAILED);
    EXPECT_TRUE(worker.Failed());
    EXPECT_EQ(worker.ErrorText(), "Error downloading URL: " + Server.Url("/nothing"));
    EXPECT_FALSE(Exists(Target()));
}

TEST_F(DownloadWorker, AbortFromTheWindowEndsWithFailure) {
    Server.Route("/installer", TTestHttpServer::Stalling(Pattern(4096), 1 << 20));
    std::unique_ptr<TURLDownloadWorker> worker;
    OnProgress = [&] {
        if (!Posted.empty() && Posted.back().LParam > 0) worker->Abort();  // the user's Abort click
    };
    worker = std::make_unique<TURLDownloadWorker>(Messages->Handle(), Server.Url("/installer"), Target());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Posted.back().Msg, WM_DOWNLOAD_FAILED);
    EXPECT_TRUE(worker->Failed());
    EXPECT_FALSE(Exists(Target()));
    worker.reset();  // joins the ended thread
}

TEST_F(DownloadWorker, DestroyingARunningWorkerStopsIt) {
    Server.Route("/slow", TTestHttpServer::Stalling(Pattern(100), 1 << 20));
    {
        TURLDownloadWorker worker(Messages->Handle(), Server.Url("/slow"), Target());
        QDeadlineTimer deadline(5000);
        while (Server.Requests("/slow") == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }  // returns within a progress tick instead of waiting for the stall timeout
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(Posted.empty());
    EXPECT_EQ(Posted.back().Msg, WM_DOWNLOAD_FAILED);
    EXPECT_FALSE(Exists(Target()));
}

}  // namespace
}  // namespace quib
