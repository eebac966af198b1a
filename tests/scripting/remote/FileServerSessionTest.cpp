#include "scripting/remote/FileServerSession.h"

#include "core/ProgramFolder.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

using namespace quib;
using namespace quib::test;

namespace {

std::string Header(const std::string& text) { return FileServerHeader(text); }

// The file server's folder with a few files, and one file outside it.
class FileServer : public ::testing::Test {
protected:
    void SetUp() override {
        Root = ProgramFolder() + "served/";
        QDir().mkpath(QString::fromStdString(Root + "data/sub"));
        WriteFileBytes(Root + "ten.bin", "0123456789");
        WriteFileBytes(Root + "data/a.s1p", "a");
        WriteFileBytes(Root + "data/bc.s2p", "bc");
        WriteFileBytes(ProgramFolder() + "secret.txt", "secret");
    }
    std::string Root;
};

}  // namespace

TEST_F(FileServer, DownloadSendsHeaderThenTheBytes) {
    TFileServerSession session(Root);
    auto reply = session.HandleBlock("download ten.bin", "127.0.0.1");
    EXPECT_EQ(reply.Send, Header("file 10") + "0123456789");
    EXPECT_EQ(reply.Send.size(), 138u);
    EXPECT_EQ(reply.Log.back(), "sending ten.bin of size 10 to client");
    // A name that ends with the client's CR LF is another name: no answer at all.
    reply = session.HandleBlock("download ten.bin\r\n", "127.0.0.1");
    EXPECT_TRUE(reply.Send.empty());
    EXPECT_EQ(reply.Log.back(), "File ten.bin\r\n does not exist");
    // A backslash separates folders.
    EXPECT_EQ(session.HandleBlock("DOWNLOAD data\\bc.s2p", "x").Send, Header("file 2") + "bc");
}

TEST_F(FileServer, NamesOutsideTheFolderAreRefused) {
    QFile::link(QString::fromStdString(ProgramFolder() + "secret.txt"), QString::fromStdString(Root + "link.txt"));
    QFile::link(QString::fromStdString(ProgramFolder()), QString::fromStdString(Root + "up"));
    const char* names[] = {
        "../secret.txt", "data/../../secret.txt", "..\\secret.txt", "/etc/passwd", "\\etc\\passwd",
        "c:\\secret.txt", "link.txt", "up/secret.txt", "", "data",
    };
    for (const char* name : names) {
        TFileServerSession session(Root);
        const auto reply = session.HandleBlock(std::string("download ") + name, "x");
        EXPECT_TRUE(reply.Send.empty()) << name;
        // Uploads under the same names write nothing.
        const auto up = session.HandleBlock(Header(std::string("upload 3 ") + name) + "xyz", "x");
        EXPECT_TRUE(up.SavedFile.empty()) << name;
        EXPECT_FALSE(session.UploadActive()) << name;
    }
    EXPECT_EQ(ReadFileBytes(ProgramFolder() + "secret.txt"), "secret");
    // A listing of a folder outside is empty.
    TFileServerSession session(Root);
    EXPECT_EQ(session.HandleBlock("dir ../*.txt", "x").Send, Header("dir 0"));
}

TEST_F(FileServer, UploadInTheHeaderBlockOrLater) {
    struct Case {
        std::vector<std::string> blocks;
        std::string file, content;
    } cases[] = {
        {{Header("upload 5 Data.TXT") + "hello"}, "Data.TXT", "hello"},
        {{Header("upload 5 later.txt"), "hel", "lo"}, "later.txt", "hello"},
        // bytes beyond the announced size are kept
        {{Header("upload 2 more.txt"), "abc"}, "more.txt", "abc"},
        {{Header("upload 1 data/sub/in.txt") + "z"}, "data/sub/in.txt", "z"},
    };
    for (const Case& c : cases) {
        TFileServerSession session(Root);
        TFileServerSession::TReply reply;
        for (const std::string& block : c.blocks) reply = session.HandleBlock(block, "x");
        EXPECT_EQ(reply.SavedFile, Root + c.file);
        EXPECT_EQ(ReadFileBytes(Root + c.file), c.content) << c.file;
        EXPECT_FALSE(session.UploadActive());
    }
    // A size that is no number starts nothing; the next block is a request again.
    TFileServerSession session(Root);
    session.HandleBlock(Header("upload x bad.txt") + "abc", "x");
    EXPECT_FALSE(session.UploadActive());
    EXPECT_EQ(session.HandleBlock("download ten.bin", "x").Send.substr(0, 7), "file 10");
}

TEST_F(FileServer, UploadsAreCapped) {
    TFileServerSession announced(Root, 4);
    announced.HandleBlock(Header("upload 5 big.txt") + "12345", "x");
    EXPECT_FALSE(announced.UploadActive());
    TFileServerSession sent(Root, 4);
    sent.HandleBlock(Header("upload 2 big.txt") + "1", "x");
    EXPECT_TRUE(sent.UploadActive());
    sent.HandleBlock("2345", "x");
    EXPECT_FALSE(sent.UploadActive());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Root + "big.txt")));
}

TEST_F(FileServer, ListingOfAFolder) {
    TFileServerSession session(Root);
    auto reply = session.HandleBlock("dir data\\*.s?p", "x");
    EXPECT_EQ(reply.Send, Header("dir 13") + std::string("a.s1p\0bc.s2p\0", 13));
    EXPECT_EQ(reply.Log[1], "sending directory list of 2 records (13 bytes) to client");
    // Folders are not listed; a quoted pattern may hold blanks.
    EXPECT_EQ(session.HandleBlock("dir \"data/*\"", "x").Send, Header("dir 13") + std::string("a.s1p\0bc.s2p\0", 13));
    EXPECT_TRUE(session.HandleBlock("something else", "x").Send.empty());
}
