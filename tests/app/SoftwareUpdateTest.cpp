// The software update check against a local TLS server that a test authority vouches for: a
// newer version opens its download page (nothing is downloaded or run), the same version says
// so, a malformed reply is reported, and a server whose certificate the program does not trust
// gives nothing. The check at start asks the user only about a newer version.
#include "app/FormMain.h"
#include "app/FormSoft.h"
#include "app/ShellHooks.h"
#include "app/SoftwareUpdate.h"
#include "tests/app/OffscreenMainWindow.h"

#include "core/ProgramFolder.h"
#include "platform/Desktop.h"
#include "state/AppState.h"
#include "tests/core/TestHttpServer.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QSslConfiguration>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

using namespace quib;

namespace {

TEST(VersionInfo, ReleaseLineAndReason) {
    struct Case { const char* text; TVersionInfoResult result; const char* version; const char* reason; } cases[] = {
        {"Welcome\r\nNew release QUIB 3.2.1.0 replaces 3.2.0.0 and older\r\nReason for update:\r\nsafer sweeps\r\n",
         TVersionInfoResult::Found, "3.2.1.0", "safer sweeps"},
        {"New release QUIB 4.0 replaces 3.9\n", TVersionInfoResult::Found, "4.0", ""},
        {"New release QUIB 4.0\n", TVersionInfoResult::Malformed, "", ""},        // no "replaces"
        {"<html>not found</html>", TVersionInfoResult::Malformed, "", ""},
        {"New release QUIB  replaces 3.9\n", TVersionInfoResult::Malformed, "", ""},  // no version
    };
    for (const Case& c : cases) {
        // A fresh object for each row keeps a version found earlier from passing for the result of
        // a later one.
        TVersionInfo info;
        EXPECT_EQ(ParseVersionInfo(c.text, info), c.result) << c.text;
        // For malformed replies only the result is checked; the empty strings in those rows are
        // not compared with anything.
        if (c.result != TVersionInfoResult::Found) continue;
        EXPECT_EQ(info.Version, c.version);
        EXPECT_EQ(info.Reason, c.reason);
    }
}

TEST(UpdateAddresses, StoredEncipheredOrNamedByTheProgramFolder) {
    // An update.ini left in the program folder would override the built-in addresses checked next.
    // If there is none, the failed removal is harmless and its result is ignored.
    std::remove((ProgramFolder() + "update.ini").c_str());
    TUpdateAddresses a = UpdateAddresses();
    EXPECT_EQ(a.VersionAddress, "https://www.tramwel.example/quib/versioninfo.txt");
    EXPECT_EQ(a.DownloadPage, "https://www.tramwel.example/quib/download/");
    // Only the program's version goes with the request.
    EXPECT_EQ(VersionRequest(a, "1.2.3.4"), "https://www.tramwel.example/quib/versioninfo.txt?version=1.2.3.4");
    // The file names one key only. The version address must change while the download page keeps
    // its built-in value, so each key is overridden on its own.
    test::WriteFileBytes(ProgramFolder() + "update.ini", "VersionAddress=https://127.0.0.1:4443/v.txt\r\n");
    // The second call has to see the file written since the first one, so the addresses may not be
    // kept from an earlier call.
    a = UpdateAddresses();
    EXPECT_EQ(a.VersionAddress, "https://127.0.0.1:4443/v.txt");
    EXPECT_EQ(a.DownloadPage, "https://www.tramwel.example/quib/download/");
    std::remove((ProgramFolder() + "update.ini").c_str());
}

// A TLS server with a certificate of its own, which the program trusts while Trusted is set.
class UpdateServer : public ::testing::Test {
protected:
    // Before must be saved ahead of Trust, which builds on it. The ini file can already name the
    // server's address because the fixture's members are constructed before SetUp runs.
    void SetUp() override {
        // This version becomes part of the request, and Serve routes exactly that query string.
        // The two must be changed together.
        App.ProgramVersion = "3.2.0.0";
        Before = QSslConfiguration::defaultConfiguration();
        Trust(Certificate);
        test::WriteFileBytes(ProgramFolder() + "update.ini", "VersionAddress=" + Server.Url("/versioninfo.txt") +
                                                                 "\r\nDownloadPage=https://downloads.example/quib/\r\n");
        // Pages are recorded instead of being opened on the desktop. The lambda holds a pointer to
        // the fixture, so TearDown has to replace it before the fixture is gone.
        SetDesktopOpener([this](const std::string& target) {
            Opened.push_back(target);
            return true;
        });
    }
    void TearDown() override {
        SetDesktopOpener({});
        // The default TLS configuration belongs to the whole process, so without this the
        // following tests would go on trusting this test's certificate.
        QSslConfiguration::setDefaultConfiguration(Before);
        std::remove((ProgramFolder() + "update.ini").c_str());
        DestroySoftwareUpdater();
    }
    // The set is built from Before and not from the current default, so a second call replaces the
    // first authority instead of adding to it. The test with the wrong authority relies on that.
    void Trust(const TTestCertificate& authority) {
        QSslConfiguration trusting = Before;
        trusting.addCaCertificate(authority.Certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    void Serve(const char* body) { Server.Route("/versioninfo.txt?version=3.2.0.0", TTestHttpServer::Ok(body)); }
    static QStringList Lines(const TFormSoft& w) {
        QStringList lines;
        for (int i = 0; i < w.LB->count(); ++i) lines << w.LB->item(i)->text();
        return lines;
    }
    // The order of these members matters: Server takes the address of Certificate, so the
    // certificate must be constructed first. Destruction runs in reverse, so it also outlives the
    // server.
    TTestCertificate Certificate = TTestCertificate::Make();
    TTestHttpServer Server{&Certificate};
    QSslConfiguration Before;
    std::vector<std::string> Opened;
};

TEST_F(UpdateServer, NewerVersionOpensItsDownloadPage) {
    Serve("New release QUIB 3.3.0.0 replaces 3.2.0.0\r\nReason for update:\r\nfaster calibration\r\n");
    TFormSoft* w = SoftwareUpdater();
    // The form is driven by direct calls without an event loop in the test. The lines are compared
    // right after the call, so the check must be finished when FormShow returns.
    w->FormShow();
    EXPECT_EQ(Lines(*w), (QStringList{"New QUIB Software version 3.3.0.0 available.", "Installed QUIB Software version is 3.2.0.0 .",
                                      "", "Reason for update:", "faster calibration", "",
                                      "Press Ok to open the download page, else press abort."}));
    EXPECT_TRUE(w->NewVersion);
    w->BOKClick();
    // The page comes from DownloadPage in update.ini, as the reply holds no address. Comparing the
    // whole vector also proves that it was opened once only.
    EXPECT_EQ(Opened, std::vector<std::string>{"https://downloads.example/quib/"});
    EXPECT_EQ(Server.Requests("/versioninfo.txt?version=3.2.0.0"), 1);  // and nothing else was fetched
}

TEST_F(UpdateServer, SameVersionAndMalformedReplies) {
    struct Case { const char* body; QStringList lines; } cases[] = {
        {"New release QUIB 3.2.0.0 replaces 3.1.0.0\r\n",
         {"Downloadable software version 3.2.0.0 is not newer than", "installed software version 3.2.0.0"}},
        {"New release QUIB 3.2.0.0\r\n", {"Error: Unexpected version info format!"}},
        {"<html><body>moved</body></html>", {"Error: Unexpected version info format!"}},
    };
    for (const Case& c : cases) {
        // Each row routes the same address again, so the newest body must replace the previous
        // one.
        Serve(c.body);
        TFormSoft* w = SoftwareUpdater();
        w->FormShow();
        EXPECT_EQ(Lines(*w), c.lines) << c.body;
        EXPECT_FALSE(w->NewVersion);
        w->BOKClick();  // closes, opens nothing
    }
    // Opened collects over the whole loop, so one check at the end covers the BOKClick of each
    // row.
    EXPECT_TRUE(Opened.empty());
}

TEST_F(UpdateServer, AServerTheProgramDoesNotTrustGivesNothing) {
    // The offered version is far above the installed one, so the test would notice if this reply
    // got through.
    Serve("New release QUIB 9.0.0.0 replaces 3.2.0.0\r\n");
    const TTestCertificate other = TTestCertificate::Make();
    QSslConfiguration::setDefaultConfiguration(Before);
    Trust(other);  // a wrong authority
    TFormSoft* w = SoftwareUpdater();
    w->FormShow();
    EXPECT_EQ(Lines(*w), (QStringList{"Downloading version info ...", "Download Error!"}));
    EXPECT_FALSE(w->NewVersion);
    // The handshake fails before an HTTP request is sent, so the server does not even learn the
    // installed version.
    EXPECT_EQ(Server.Requests("/versioninfo.txt?version=3.2.0.0"), 0);
}

class UpdateFromTheMainWindow : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        // A fatal failure inside a helper ends only that helper. The macro makes SetUp stop as
        // well, before a form is created on a half-made setup.
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        CreateFormWithTrace1();
        App.ProgramVersion = "3.2.0.0";
        Before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = Before;
        trusting.addCaCertificate(Certificate.Certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        test::WriteFileBytes(ProgramFolder() + "update.ini", "VersionAddress=" + Server.Url("/versioninfo.txt") +
                                                                 "\r\nDownloadPage=https://downloads.example/quib/\r\n");
        Server.Route("/versioninfo.txt?version=3.2.0.0", TTestHttpServer::Ok("New release QUIB 3.3.0.0 replaces 3.2.0.0\r\n"));
        SetDesktopOpener([this](const std::string& target) {
            Opened.push_back(target);
            return true;
        });
    }
    void TearDown() override {
        SetDesktopOpener({});
        QSslConfiguration::setDefaultConfiguration(Before);
        std::remove((ProgramFolder() + "update.ini").c_str());
        // An override does not run the base version by itself. It comes last, after the opener,
        // the TLS default and the ini file have been put back.
        TOffscreenMainWindow::TearDown();
    }
    TTestCertificate Certificate = TTestCertificate::Make();
    TTestHttpServer Server{&Certificate};
    QSslConfiguration Before;
    std::vector<std::string> Opened;
};

TEST_F(UpdateFromTheMainWindow, MenuItemChecksNowAndOkOpensThePage) {
    ASSERT_NE(Form->CheckforSoftwareUpdates1, nullptr);
    QTimer poll;
    poll.setInterval(20);
    // Opened is checked directly after trigger(), with no wait between, so the form has to be
    // answered while trigger() is still running. The timer does this from the event loop that runs
    // meanwhile.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TFormSoft* w = SoftwareUpdater();
        // Visibility alone is not enough: until the reply has been read NewVersion is false, and
        // OK would close the form without opening the page.
        if (!w->isVisible() || !w->NewVersion) return;
        // Stopping before the click keeps another tick from clicking again.
        poll.stop();
        w->BOK->click();
    });
    poll.start();
    Form->CheckforSoftwareUpdates1->trigger();
    EXPECT_EQ(Opened, std::vector<std::string>{"https://downloads.example/quib/"});
}

TEST_F(UpdateFromTheMainWindow, CheckAtStartAsksAboutANewerVersion) {
    // Calling an empty hook would throw, so the test ends here if the hook is not set.
    ASSERT_TRUE(ShellHooks.StartUpdateCheck);
    TTestDialogs dialogs;
    // The answer is prepared before the check starts, since the question comes up later from the
    // event loop. Cancel is why Opened must stay empty at the end.
    dialogs.AnswerMessage("New QUIB Software Version available. Do you want to download?", mrCancel,
                          "QUIB Software Updates Check");
    ShellHooks.StartUpdateCheck();
    // The second argument is the opposite of the expected value, here and in the later call, so a
    // result that merely echoed it would fail.
    EXPECT_TRUE(CallHook(ShellHooks.VersionCheckBusy, false));
    // The close waits for the check.
    EXPECT_FALSE(Form->close());
    // The wait handles events, which lets the reply arrive and the question appear. It ends as
    // soon as the question is answered, or fails after 20 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.AllAnswered(); }, 20000));
    EXPECT_FALSE(CallHook(ShellHooks.VersionCheckBusy, true));
    EXPECT_TRUE(Opened.empty());
}

TEST_F(UpdateFromTheMainWindow, AutoCheckTickIsTheSetting) {
    // The setting is global, so the test compares with the value it finds instead of assuming one,
    // and the second trigger puts it back for the tests that follow.
    const bool before = App.AutoCheckSoft;
    Form->AutoSoft->trigger();
    EXPECT_EQ(App.AutoCheckSoft, !before);
    EXPECT_EQ(Form->AutoSoft->isChecked(), !before);
    Form->AutoSoft->trigger();
    EXPECT_EQ(App.AutoCheckSoft, before);
}

}  // namespace
