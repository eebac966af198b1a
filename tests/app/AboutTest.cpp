// The About window from the Help menu and its debug report: the archive holds the whole
// instrument state, the statistics, the audio auto-detection files and a debug log, and goes to
// the mail program; without one the user is told where it lies and shown the folder.
#include "app/DebugReport.h"
#include "app/FormAbout.h"
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "core/Archives.h"
#include "core/DebugLog.h"
#include "core/ProgramFolder.h"
#include "platform/Desktop.h"
#include "platform/uMAPIMail.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <zip.h>

using namespace quib;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> ArchiveNames(const std::string& zipFile) {
    std::vector<std::string> names;
    int error = 0;
    zip_t* z = zip_open(zipFile.c_str(), ZIP_RDONLY, &error);
    if (!z) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.emplace_back(zip_get_name(z, zip_uint64_t(i), 0));
    zip_discard(z);
    std::sort(names.begin(), names.end());
    return names;
}

class AboutWindow : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        for (const auto& e : fs::directory_iterator(ProgramFolder())) Before.insert(e.path().filename().string());
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        CreateFormWithTrace1();
        App.ProgramVersion = "3.2.0.0";
        fs::remove_all(ProgramFolder() + "tmp");
        test::WriteFileBytes(ProgramFolder() + "statistics", "sweeps=12\r\n");
        fs::create_directories(ProgramFolder() + "tmp/auto");
        test::WriteFileBytes(ProgramFolder() + "tmp/auto/detect1.wav", "RIFF");
        // A mail program that notes what it was given.
        const std::string script = Dir.path().toStdString() + "/mailer";
        test::WriteFileBytes(script, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + Dir.path().toStdString() +
                                         "/mail-args\"\nexit 0\n");
        fs::permissions(script, fs::perms::owner_all);
        MailProgram = script;
        SetDesktopOpener([this](const std::string& target) {
            Opened.push_back(target);
            return true;
        });
    }
    void TearDown() override {
        MailProgram.clear();
        SetDesktopOpener({});
        TOffscreenMainWindow::TearDown();
        // The report saved the instrument state, settings files included: the program folder
        // goes back to what the other tests expect.
        for (const auto& e : fs::directory_iterator(ProgramFolder()))
            if (!Before.count(e.path().filename().string())) fs::remove_all(e.path());
    }
    std::set<std::string> Before;
    std::string MailArgs() const { return test::ReadFileBytes(Dir.path().toStdString() + "/mail-args"); }
    // "A&bout..." of the Help menu with Steps run on the window it shows.
    void WithAbout(const std::function<void(TFormAbout&)>& steps) {
        QTimer::singleShot(0, [steps] {
            auto* about = qobject_cast<TFormAbout*>(QApplication::activeModalWidget());
            ASSERT_NE(about, nullptr);
            steps(*about);
            about->reject();
        });
        Form->About1->trigger();
    }
    QTemporaryDir Dir;
    std::vector<std::string> Opened;
};

TEST_F(AboutWindow, ShowsVersionSystemAndNoLogoWithoutOne) {
    ASSERT_TRUE(Form->About1->isEnabled());
    WithAbout([](TFormAbout& about) {
        EXPECT_EQ(about.windowTitle(), "About QX7MRL QUIB Software");
        EXPECT_EQ(about.LVersion->text(), "Version 3.2.0.0");
        EXPECT_TRUE(about.Label2->text().startsWith("Version:\n\n3.2.0.0 of "));
        EXPECT_TRUE(about.Label2->text().contains(QString::fromStdString(OperatingSystemText())));
        EXPECT_TRUE(about.Label5->isHidden());  // no logo.bmp: no "featured by"
    });
    EXPECT_EQ(BuildDateTimeText().size(), 19u);  // yyyy.MM.dd hh:mm:ss
}

TEST_F(AboutWindow, DebugReportGoesToTheMailProgram) {
    ASSERT_FALSE(Core.DebugLogOn);
    WithAbout([](TFormAbout& about) { about.BEmail->click(); });
    const std::string archive = ProgramFolder() + "tmp/debug.zip";
    const std::vector<std::string> names = ArchiveNames(archive);
    for (const char* expected : {"Debug.txt", "debug.bck_qucom", "debug.bck_quib", "detect1.wav", "statistics"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    EXPECT_FALSE(fs::exists(ProgramFolder() + "tmp/auto/detect1.wav"));  // moved into the report
    std::string log;
    ASSERT_TRUE(ReadZipEntry(archive, "Debug.txt", 1 << 20, log));
    EXPECT_EQ(log.rfind("DebugLevel=5\r\n", 0), 0u);
    EXPECT_NE(log.find("QUIB Version = 3.2.0.0"), std::string::npos);
    EXPECT_NE(log.find("QUIB3 Mode"), std::string::npos);
    EXPECT_NE(log.find("Installation folder = " + ProgramFolder()), std::string::npos);
    // The program runs without a log afterwards, as before.
    EXPECT_FALSE(Core.DebugLogOn);
    EXPECT_EQ(Core.DebugLevel, -100);
    const std::string args = MailArgs();
    EXPECT_NE(args.find("--subject\nQUIB3.2.0.0 debug info\n"), std::string::npos) << args;
    EXPECT_NE(args.find("--attach\n" + archive + "\n"), std::string::npos) << args;
    EXPECT_NE(args.find(App.MakerEmail), std::string::npos) << args;
    EXPECT_TRUE(Opened.empty());
}

TEST_F(AboutWindow, RunningLogIsCopiedAndGoesOn) {
    test::WriteFileBytes(ProgramFolder() + "Debug.txt", "DebugLevel=3\r\n");
    ASSERT_TRUE(StartDebugLog());
    WriteDebugLog("before the report");
    const std::string archive = BuildDebugReport();
    WriteDebugLog("after the report");
    StopDebugLog();
    std::string copied;
    ASSERT_TRUE(ReadZipEntry(archive, "Debug.txt", 1 << 20, copied));
    EXPECT_NE(copied.find("before the report"), std::string::npos);
    EXPECT_EQ(copied.find("after the report"), std::string::npos);
    const std::string own = test::ReadFileBytes(ProgramFolder() + "Debug.txt");
    EXPECT_NE(own.find("before the report"), std::string::npos);
    EXPECT_NE(own.find("after the report"), std::string::npos);
    fs::remove(ProgramFolder() + "Debug.txt");
}

TEST_F(AboutWindow, WithoutAMailProgramTheFolderIsShown) {
    MailProgram.clear();
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", Dir.path().toUtf8());  // no xdg-email there
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Error sending mail (-1).\rYou can find the compiled debug data in " + ProgramFolder() +
                                  "tmp/ .\rPlease email debug.zip manually.",
                              mrOk, "Error");
        SendDebugReport();
    }
    qputenv("PATH", path);
    EXPECT_EQ(Opened, std::vector<std::string>{ProgramFolder() + "tmp/"});
    EXPECT_TRUE(fs::exists(ProgramFolder() + "tmp/debug.zip"));
}

}  // namespace
