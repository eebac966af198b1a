// tests/core/HelpLinksTest.cpp
#include "state/CoreState.h"
#include "core/Help.h"
#include "core/Links.h"
#include "core/ProgramFolder.h"
#include "platform/Desktop.h"
#include "tests/support/TestDialogs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace quib {
namespace {

void WriteFile(const std::string& path, const QByteArray& content) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

class HelpLinks : public ::testing::Test {
protected:
    void SetUp() override { Core.Reset(); }
    void TearDown() override {
        for (const char* name : {"links.url", "QUIB_HELP.pdf", "QUIB_HELP.html"})
            QFile::remove(QString::fromStdString(ProgramFolder() + name));
        SetDesktopOpener(nullptr);
        Core.Reset();
    }
};

TEST_F(HelpLinks, WithoutLinksFileTheFourDefaults) {
    Core.LinkList = {{"old", "http://old"}};
    LoadLinks();
    ASSERT_EQ(Core.LinkList.size(), 4u);
    EXPECT_EQ(Core.LinkList[0].Caption, "QUIB Software Download Page");
    EXPECT_EQ(Core.LinkList[1].Caption, "QX7MRL");
    EXPECT_EQ(Core.LinkList[2].Caption, "Tramwel");
    EXPECT_EQ(Core.LinkList[3].Caption, "QUIB Newsgroup");
    for (const TLink& link : Core.LinkList) EXPECT_EQ(link.URL.rfind("https://", 0), 0u) << link.URL;
}

TEST_F(HelpLinks, LinksFileLines) {
    WriteFile(ProgramFolder() + "links.url",
              "QUIB Home http://www.example.org/quib/x\r\n"  // caption, a blank, the address
              "Manual: HTTPS://docs.example.org/manual.pdf;\r\n"
              "Old files ftp://ftp.example.org/pub/\"\n"
              "no address in this line\n"
              "http://no.caption.example.org/x\n"
              " http://still.no.caption.example/x\n"
              "\n"
              "Both ftp and http://mixed.example/ab\n");
    LoadLinks();
    struct Expected {
        std::string caption, url;
    } expected[] = {
        {"QUIB Home", "http://www.example.org/quib/"},
        {"Manual:", "HTTPS://docs.example.org/manual.pdf"},
        {"Old files", "ftp://ftp.example.org/pub/"},
        {"Both ftp and", "http://mixed.example/a"},  // "http" is looked for first
    };
    ASSERT_EQ(Core.LinkList.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(Core.LinkList[i].Caption, expected[i].caption);
        EXPECT_EQ(Core.LinkList[i].URL, expected[i].url);
    }

    WriteFile(ProgramFolder() + "links.url", "");
    LoadLinks();
    EXPECT_TRUE(Core.LinkList.empty());  // an empty file is no reason for the defaults
}

TEST_F(HelpLinks, HelpDocumentChoice) {
    struct Case {
        bool pdf, html;
        int32_t mode;
    } cases[] = {{false, false, 7}, {true, false, 2}, {false, true, 1}, {true, true, 1}};
    for (const Case& c : cases) {
        TearDown();
        Core.HelpMode = 7;  // kept when nothing is found
        Core.HelpPDFPath = Core.HelpViewerPath = "stale";
        if (c.pdf) WriteFile(ProgramFolder() + "QUIB_HELP.pdf", "%PDF-1.4");
        if (c.html) WriteFile(ProgramFolder() + "QUIB_HELP.html", "<html></html>");
        InitHelpSystem();
        EXPECT_EQ(Core.HelpMode, c.mode);
        EXPECT_EQ(Core.HelpPDFPath, c.pdf ? ProgramFolder() + "QUIB_HELP.pdf" : "");
        EXPECT_EQ(Core.HelpViewerPath, c.html ? ProgramFolder() + "QUIB_HELP.html" : "");
    }
    EXPECT_FALSE(HasWinHelpViewer());
}

TEST_F(HelpLinks, RunAndWaitOpensDocumentsThroughTheDesktop) {
    std::vector<std::string> opened;
    SetDesktopOpener([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    const std::string pdf = ProgramFolder() + "QUIB_HELP.pdf";
    WriteFile(pdf, "%PDF-1.4");
    RunAndWait(pdf);
    EXPECT_EQ(opened, std::vector<std::string>{pdf});
}

TEST_F(HelpLinks, RunAndWaitReportsWhatCannotStart) {
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Fehler beim Starten des Programms", IDOK, "Programm Starten")
        .AnswerMessage("Fehler beim Starten des Programms", IDOK, "Programm Starten");
    RunAndWait(ProgramFolder() + "missing.pdf");
    SetDesktopOpener([](const std::string&) { return false; });  // no application for it
    const std::string pdf = ProgramFolder() + "QUIB_HELP.pdf";
    WriteFile(pdf, "%PDF-1.4");
    RunAndWait(pdf);
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_EQ(dialogs.Shown()[0].Icon, TPromptIcon::Error);
}

TEST_F(HelpLinks, RunAndWaitWaitsForAProgram) {
    QTemporaryDir dir;
    const std::string script = dir.filePath("viewer.sh").toStdString();
    const std::string marker = dir.filePath("done").toStdString();
    WriteFile(script, QByteArray("#!/bin/sh\nsleep 0.3\necho done > '") + marker.c_str() + "'\n");
    QFile::setPermissions(QString::fromStdString(script), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    bool opened = false;
    SetDesktopOpener([&](const std::string&) { return opened = true; });

    QElapsedTimer timer;
    timer.start();
    RunAndWait(script);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(marker)));  // it ran to its end
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_FALSE(opened);  // run directly, not through the desktop
}

}  // namespace
}  // namespace quib
