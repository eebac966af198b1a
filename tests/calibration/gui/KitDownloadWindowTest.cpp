// The kit download of the kit window as the user runs it: "Download Cal Kit File(s) from Web" on
// the load button's menu, a code, the download button; the kit maker's server is a local one
// over TLS whose certificate the program trusts only where the test says so.
#include "calibration/CalKitFile.h"
#include "calibration/KitDownload.h"
#include "calibration/gui/FormCalSettings.h"
#include "core/ProgramFolder.h"
#include "state/CalibrationState.h"
#include "tests/core/TestHttpServer.h"
#include "tests/support/RawZip.h"
#include "tests/support/StandInMainWindow.h"
#include "tests/support/TestFiles.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSslConfiguration>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace quib;
using namespace quib::test;
namespace fs = std::filesystem;

namespace {

// The request expected for the code KIT-42, the default of StartDownload. The same string sets the
// server's answer and looks up its request count, so it has to match what the window asks for.
constexpr const char* KitPath = "/index.php?route=calkitmodel/download&f=KIT-42";

// Points the program at a local TLS server and starts each test without a kit folder or work
// folder. The default TLS configuration and the download site are global, so both are saved and
// put back.
class KitDownloadWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Before = QSslConfiguration::defaultConfiguration();
        SiteBefore = Calibration.KitDownloadSite;
        Calibration.KitDownloadSite = Server.Url("/");
        Kits = ProgramFolder() + DefaultCalKitsFolder;
        fs::remove_all(Kits);
        fs::remove_all(ProgramFolder() + "tmp");
        Form = std::make_unique<TFormCalSettings>();
        Form->show();
    }
    void TearDown() override {
        // The window goes first, so that nothing of it is still using the configuration or the
        // folders restored and removed below.
        Form.reset();
        QSslConfiguration::setDefaultConfiguration(Before);
        Calibration.KitDownloadSite = SiteBefore;
        fs::remove_all(Kits);
        fs::remove_all(ProgramFolder() + "tmp");
    }
    void Trust(const TTestCertificate& authority) {
        // Starts from the saved configuration and not from the current one, so authorities do not
        // pile up: after Trust(stranger) an earlier Trust(Certificate) no longer counts.
        QSslConfiguration trusting = Before;
        trusting.addCaCertificate(authority.Certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    // Builds the zip in a file, because the writer works on files, and returns its bytes as a body
    // for the server. The raw writer also takes entry names that point out of the folder.
    static QByteArray Archive(const std::vector<TRawEntry>& entries) {
        const std::string file = ProgramFolder() + "archive-for-server.zip";
        WriteRawZip(file, entries);
        const std::string bytes = ReadFileBytes(file);
        fs::remove(file);
        return QByteArray::fromStdString(bytes);
    }
    // The user's way in: the menu item, the code typed, the button.
    void StartDownload(const char* code = "KIT-42") {
        Form->DownloadCalKitFiles1->trigger();
        ASSERT_FALSE(Form->PDL->isHidden());
        EXPECT_EQ(Form->SBar->currentMessage(), "Enter download code and press download button!");
        Form->EDownload->setText(code);
        Form->BDownload->click();
        EXPECT_EQ(Form->BDownload->text(), "Abort");
        EXPECT_EQ(Calibration.KitDownloadActive, 1);
    }
    // The transfer advances only while events are processed, so waiting means pumping them until
    // the active flag drops; false means that it never did.
    bool Ended() { return PumpUntil([] { return Calibration.KitDownloadActive == 0; }); }
    std::string Status() const { return Form->SBar->currentMessage().toStdString(); }
    // Nothing of the download is left behind in the private folders.
    void ExpectNoWorkFolderLeft() const {
        const std::string tmp = ProgramFolder() + "tmp";
        EXPECT_TRUE(!fs::exists(tmp) || fs::is_empty(tmp));
    }

    TTestCertificate Certificate = TTestCertificate::Make();
    // Takes the address of Certificate, which therefore has to be declared, and so constructed,
    // before it.
    TTestHttpServer Server{&Certificate};
    QSslConfiguration Before;
    std::string SiteBefore, Kits;
    std::unique_ptr<TFormCalSettings> Form;
};

TEST_F(KitDownloadWindow, AKitArrivesInTheKitFolder) {
    Trust(Certificate);
    Server.Route(KitPath, TTestHttpServer::Ok(Archive({{"maker kit.ckf", "CalStdType=M\r\n" + std::string(300, ' ')},
                                                      {"maker kit.jpg", "jpeg"},
                                                      {"setup.sh", "#!/bin/sh\n"}}),
                                              256, 5));
    ASSERT_NO_FATAL_FAILURE(StartDownload());
    ASSERT_TRUE(Ended()) << Status();
    EXPECT_EQ(Status(), "Download successful!");
    // Only the kit file is named to the user. The picture is stored without mention, and the
    // script in the archive is not stored at all.
    EXPECT_EQ(Form->LResult->text().toStdString(),
              "Successfully downloaded cal kit model files:\n\nmaker kit.ckf\n\nFile(s) saved to " + Kits);
    EXPECT_FALSE(Form->BDOK->isHidden());
    EXPECT_EQ(Form->BDownload->text(), "Download");
    EXPECT_EQ(ReadFileBytes(Kits + "maker kit.ckf"), "CalStdType=M\r\n" + std::string(300, ' '));
    EXPECT_EQ(ReadFileBytes(Kits + "maker kit.jpg"), "jpeg");
    EXPECT_FALSE(fs::exists(Kits + "setup.sh"));
    ExpectNoWorkFolderLeft();
    Form->BDOK->click();
    EXPECT_TRUE(Form->PDL->isHidden());
}

TEST_F(KitDownloadWindow, RefusedDownloadsLeaveNoKit) {
    const TTestCertificate stranger = TTestCertificate::Make();
    // One refused download each. An empty status stands for a message checked only by its
    // beginning, as the rest of it varies.
    struct Case {
        const char* what;
        const TTestCertificate* trusted;
        TTestHttpServer::TAnswer answer;
        std::string status;
        int requests;
    } cases[] = {
        {"a code the server does not know", &Certificate, TTestHttpServer::Ok("unknown code"),
         "Error: Kit file not found on server! Check download key!", 1},
        {"an archive that climbs out of its folder", &Certificate,
         TTestHttpServer::Ok(Archive({{"../../escaped.ckf", std::string(300, 'x')}})), "", 1},
        {"a server the program does not trust", &stranger, TTestHttpServer::Ok(Archive({{"a.ckf", std::string(300, 'x')}})),
         "Download aborted or error!", 0},
    };
    for (Case& c : cases) {
        Trust(*c.trusted);
        // The server counts over all cases, so each case compares with the count before its own
        // download.
        const int before = Server.Requests(KitPath);
        Server.Route(KitPath, c.answer);
        ASSERT_NO_FATAL_FAILURE(StartDownload());
        ASSERT_TRUE(Ended()) << c.what;
        if (c.status.empty())
            EXPECT_EQ(Status().rfind("Error: Could not unzip ", 0), 0u) << c.what << ": " << Status();
        else
            EXPECT_EQ(Status(), c.status) << c.what;
        EXPECT_EQ(Server.Requests(KitPath) - before, c.requests) << c.what;
        EXPECT_TRUE(Form->PDL->isHidden()) << c.what;
        // The folder may be missing or empty; either way no kit was stored.
        EXPECT_TRUE(!fs::exists(Kits) || fs::is_empty(Kits)) << c.what;
        EXPECT_FALSE(fs::exists(ProgramFolder() + "escaped.ckf"));
        EXPECT_FALSE(fs::exists(ProgramFolder() + "../escaped.ckf"));
        ExpectNoWorkFolderLeft();
    }
}

TEST_F(KitDownloadWindow, TheButtonAbortsARunningDownload) {
    Trust(Certificate);
    Server.Route(KitPath, TTestHttpServer::Stalling(QByteArray(1000, 'k'), 100000));
    ASSERT_NO_FATAL_FAILURE(StartDownload());
    // Waits for the first progress message, so that the abort meets a transfer already running and
    // not one still connecting.
    ASSERT_TRUE(PumpUntil([&] { return Status().find("kB downloaded.") != std::string::npos; })) << Status();
    Form->BDownload->click();  // the toggle's second press: abort
    // The button stays disabled until the abort has gone through, so a further press cannot start
    // a new download meanwhile.
    EXPECT_FALSE(Form->BDownload->isEnabled());
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Status(), "Download aborted or error!");
    EXPECT_TRUE(Form->BDownload->isEnabled());
    EXPECT_EQ(Form->BDownload->text(), "Download");
    EXPECT_TRUE(!fs::exists(Kits) || fs::is_empty(Kits));
    ExpectNoWorkFolderLeft();
}

}  // namespace
