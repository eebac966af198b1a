// "Configure Help" of the Help menu: the PDF or HTML manual chosen by browsing, and the PDF manual
// downloaded over HTTPS with progress and abort; the program does not close while it downloads.
#include "app/FCHelp.h"
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "core/Help.h"
#include "core/ProgramFolder.h"
#include "platform/Desktop.h"
#include "state/CoreState.h"
#include "tests/core/TestHttpServer.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QSslConfiguration>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace quib;
namespace fs = std::filesystem;

namespace {

class HelpConfigurationTest : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        CreateFormWithTrace1();
        fs::remove(ProgramFolder() + "QUIB_HELP.pdf");
        Before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = Before;
        trusting.addCaCertificate(Certificate.Certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        test::WriteFileBytes(ProgramFolder() + "update.ini", "HelpPDFAddress=" + Server.Url("/QUIB_HELP.pdf") + "\r\n");
    }
    void TearDown() override {
        QSslConfiguration::setDefaultConfiguration(Before);
        std::remove((ProgramFolder() + "update.ini").c_str());
        TOffscreenMainWindow::TearDown();
        fs::remove(ProgramFolder() + "QUIB_HELP.pdf");
        fs::remove(ProgramFolder() + "manual.pdf");
        fs::remove_all(ProgramFolder() + "tmp");
    }
    // "Download latest PDF" clicked, as the user does.
    static void ClickDownload(TFCHelp& w) { QTest::mouseClick(w.L_D_PDF, Qt::LeftButton); }
    TTestCertificate Certificate = TTestCertificate::Make();
    TTestHttpServer Server{&Certificate};
    QSslConfiguration Before;
};

TEST_F(HelpConfigurationTest, BrowseChoosesTheManual) {
    const std::string pdf = ProgramFolder() + "manual.pdf";
    test::WriteFileBytes(pdf, "%PDF-1.4");
    Core.HelpPDFPath = ProgramFolder() + "deleted.pdf";
    TFCHelp* w = HelpConfiguration();
    w->FormActivate();
    EXPECT_TRUE(Core.HelpPDFPath.empty());  // its file is gone
    EXPECT_EQ(w->LPDF->text(), "browse for PDF");
    EXPECT_FALSE(w->R_MS->isVisibleTo(w));
    EXPECT_FALSE(w->LVH->isVisibleTo(w));
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(pdf);
        QTest::mouseClick(w->LPDF, Qt::LeftButton);
    }
    EXPECT_EQ(Core.HelpMode, 2);
    EXPECT_EQ(Core.HelpPDFPath, pdf);
    EXPECT_EQ(Core.HelpPDF, pdf);  // kept with the settings
    EXPECT_EQ(Core.HelpByExe, 2);
    EXPECT_EQ(w->LPDF->text(), "manual.pdf");
    EXPECT_TRUE(w->R_PDF->isChecked());
    // The next start takes the choice from the settings.
    Core.HelpMode = 0;
    Core.HelpPDFPath.clear();
    ApplyHelpSettings();
    EXPECT_EQ(Core.HelpMode, 2);
    EXPECT_EQ(Core.HelpPDFPath, pdf);
}

TEST_F(HelpConfigurationTest, DownloadedPDFBecomesTheHelp) {
    Server.Route("/QUIB_HELP.pdf", TTestHttpServer::Ok(QByteArray("%PDF-1.4 manual ") + QByteArray(200000, 'x'), 20000, 5));
    TFCHelp* w = HelpConfiguration();
    w->show();
    ClickDownload(*w);
    EXPECT_TRUE(w->Downloading);
    ClickDownload(*w);  // a second click while downloading does nothing
    // The program does not close meanwhile.
    EXPECT_FALSE(Form->close());
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Downloading PDF. Try again in a few minutes!");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Downloading; }, 30000));
    EXPECT_EQ(w->LP->text(), "Download successful!");
    EXPECT_EQ(Server.Requests("/QUIB_HELP.pdf"), 1);
    EXPECT_EQ(Core.HelpPDFPath, ProgramFolder() + "QUIB_HELP.pdf");
    EXPECT_EQ(test::ReadFileBytes(Core.HelpPDFPath).substr(0, 15), "%PDF-1.4 manual");
    EXPECT_EQ(Core.HelpMode, 2);
    EXPECT_TRUE(w->R_PDF->isChecked());
    EXPECT_EQ(w->LPDF->text(), "QUIB_HELP.pdf");
}

TEST_F(HelpConfigurationTest, AbortAndRefusedContentLeaveTheSettings) {
    Core.HelpMode = 1;
    Server.Route("/QUIB_HELP.pdf", TTestHttpServer::Ok(QByteArray("%PDF-") + QByteArray(400000, 'x'), 1000, 20));
    TFCHelp* w = HelpConfiguration();
    w->show();
    ClickDownload(*w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->LP->text().contains("kB downloaded"); }, 30000));
    QTest::mouseClick(w->LP, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Downloading; }, 30000));
    EXPECT_EQ(w->LP->text(), "Download aborted or error!");
    EXPECT_EQ(Core.HelpMode, 1);
    EXPECT_FALSE(fs::exists(ProgramFolder() + "QUIB_HELP.pdf"));

    // An error page or anything else that is no PDF is not taken.
    Server.Route("/QUIB_HELP.pdf", TTestHttpServer::Ok("<html>moved</html>"));
    ClickDownload(*w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Downloading; }, 30000));
    EXPECT_EQ(w->LP->text(), "Download aborted or error!");
    EXPECT_FALSE(fs::exists(ProgramFolder() + "QUIB_HELP.pdf"));
    EXPECT_EQ(Core.HelpMode, 1);
}

TEST_F(HelpConfigurationTest, HelpMenuOpensItAndTheHelpErrorPointsThere) {
    ASSERT_TRUE(Form->ConfigureHelp1->isEnabled());
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TFCHelp*>(QApplication::activeModalWidget());
        shown = w && w->windowTitle() == "Configure Help Document Viewer";
        if (w) w->reject();
    });
    Form->ConfigureHelp1->trigger();
    EXPECT_TRUE(shown);
    Core.HelpMode = 2;
    Core.HelpPDFPath.clear();
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Go to \"Help-Configure Help\" and select an appropriate file.", mrOk);
    Form->Help2Click();
}

}  // namespace
