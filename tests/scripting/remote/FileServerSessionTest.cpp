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

// Everything the client receives for Block: the reply, then the download's pieces as the
// connection takes them.
std::string Received(TFileServerSession& session, const std::string& block, size_t pieceSize = 4) {
    std::string received = session.HandleBlock(block, "x").Send;
    std::string piece;
    while (session.DownloadActive()) {
        EXPECT_TRUE(session.TakeDownloadPiece(piece, pieceSize));
        EXPECT_LE(piece.size(), pieceSize);
        received += piece;
    }
    return received;
}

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
    // The reply is the header alone; the file follows in pieces.
    auto reply = session.HandleBlock("download ten.bin", "127.0.0.1");
    EXPECT_EQ(reply.Send, Header("file 10"));
    EXPECT_EQ(reply.Log.back(), "sending ten.bin of size 10 to client");
    EXPECT_TRUE(session.DownloadActive());
    std::string piece, content;
    for (const char* expected : {"0123", "4567", "89"}) {
        ASSERT_TRUE(session.TakeDownloadPiece(piece, 4));
        EXPECT_EQ(piece, expected);
        content += piece;
    }
    EXPECT_FALSE(session.DownloadActive());
    EXPECT_EQ(Received(session, "download ten.bin").size(), 138u);
    // A name that ends with the client's CR LF is another name: no answer at all.
    reply = session.HandleBlock("download ten.bin\r\n", "127.0.0.1");
    EXPECT_TRUE(reply.Send.empty());
    EXPECT_FALSE(session.DownloadActive());
    EXPECT_EQ(reply.Log.back(), "File ten.bin\r\n does not exist");
    // A backslash separates folders.
    EXPECT_EQ(Received(session, "DOWNLOAD data\\bc.s2p"), Header("file 2") + "bc");
    // An empty file is its header.
    WriteFileBytes(Root + "empty.bin", "");
    EXPECT_EQ(Received(session, "download empty.bin"), Header("file 0"));
    EXPECT_FALSE(session.DownloadActive());
}

// The header promised the size it read at the start: a file that shrinks meanwhile cannot keep
// that promise, and the download ends with a failure instead of a short file.
TEST_F(FileServer, AFileThatShrinksWhileSentFailsTheDownload) {
    WriteFileBytes(Root + "shrinking.bin", "0123456789");
    TFileServerSession session(Root);
    EXPECT_EQ(session.HandleBlock("download shrinking.bin", "x").Send, Header("file 10"));
    std::string piece;
    ASSERT_TRUE(session.TakeDownloadPiece(piece, 4));
    QFile::resize(QString::fromStdString(Root + "shrinking.bin"), 6);
    EXPECT_FALSE(session.TakeDownloadPiece(piece, 4) && session.TakeDownloadPiece(piece, 4));
    EXPECT_FALSE(session.DownloadActive());
    EXPECT_EQ(session.DownloadName(), "shrinking.bin");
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
        EXPECT_FALSE(session.DownloadActive()) << name;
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

// The program folder is the file server's root: a client must not plant what the program runs
// or obeys at its next start. Every refused upload's bytes are read and dropped, so the next
// block is a request again and nothing of the file is taken for one.
TEST_F(FileServer, ProgramFilesAreNotStored) {
    QDir().mkpath(QString::fromStdString(Root + "dll_devices"));
    WriteFileBytes(Root + "tool", "#!/bin/sh\n");
    QFile::setPermissions(QString::fromStdString(Root + "tool"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A link under an innocent name into a folder of code.
    QFile::link(QString::fromStdString(Root + "dll_devices"), QString::fromStdString(Root + "plugins"));
    const std::string elf = std::string("\x7F" "ELF\x02\x01\x01", 7);
    struct Case {
        std::string name, content;
        bool stored;
    } cases[] = {
        {"libusb0.so", elf, false},
        {"LIBUSB0.SO", "abc", false},
        {"sub/libfoo.so.1", "abc", false},
        {"Zentrim.dll", "abc", false},
        {"dll_devices/vna", "abc", false},
        {"./dll_devices/vna", "abc", false},
        {"firmwares/QUIB_USB_V5.21.hex", ":00000001FF", false},
        {"plugins/vna", "abc", false},
        {"QUIB.ini", "QUIB=3", false},
        {"QUCommon.ini", "x", false},
        {"remote.ini", "TCPListenAddress=0.0.0.0", false},
        {"data/emulator.ini", "x", false},
        {"QUIB3.mul", "x", false},
        {"Debug.txt", "DebugLevel=7", false},
        {"forcedataclient", "", false},
        {"ForceASCII", "x", false},
        {"links.url", "x", false},
        {"QUIB_HELP.html", "<script>", false},
        // Programs under any name, and a file that may be run.
        {"data.dat", elf, false},
        {"run.s1p", "#!/bin/sh\nrm -rf ~\n", false},
        {"tool", "echo", false},
        // Data is the point of the server.
        {"meas.s1p", "! data", true},
        {"QUIB.cal", "cal", true},
        {"bench.zis", "PK", true},
        {"run.scr", "sweep s11", true},
        {"expr.mth", "s11*2", true},
        {"data/sub/debug.txt", "notes", true},
        {"E.LF", "\x7F" "EL", true},
    };
    for (const Case& c : cases) {
        const std::string path = Root + c.name;
        const std::string before = ReadFileBytes(path);
        const bool existed = QFile::exists(QString::fromStdString(path));
        TFileServerSession session(Root);
        const std::string size = std::to_string(c.content.size());
        // The content in two blocks.
        std::vector<std::string> blocks{Header("upload " + size + " " + c.name) + c.content.substr(0, 2)};
        if (c.content.size() > 2) blocks.push_back(c.content.substr(2));
        bool saved = false, refused = false;
        for (const std::string& block : blocks) {
            const auto reply = session.HandleBlock(block, "x");
            saved = saved || !reply.SavedFile.empty();
            for (const std::string& line : reply.Log) refused = refused || line.rfind("upload refused: ", 0) == 0;
        }
        EXPECT_EQ(saved, c.stored) << c.name;
        EXPECT_EQ(refused, !c.stored) << c.name;
        if (c.stored) {
            EXPECT_EQ(ReadFileBytes(path), c.content) << c.name;
        } else {
            EXPECT_EQ(QFile::exists(QString::fromStdString(path)), existed) << c.name;
            EXPECT_EQ(ReadFileBytes(path), before) << c.name;
        }
        EXPECT_FALSE(session.UploadActive()) << c.name;
        EXPECT_EQ(session.HandleBlock("download ten.bin", "x").Send, Header("file 10")) << c.name;
    }
}

// The announced bytes of a refused upload are dropped, also when they hold a request.
TEST_F(FileServer, ARefusedUploadsBytesAreNoRequests) {
    TFileServerSession session(Root);
    const std::string inner = Header("upload 3 inner.txt") + "abc";
    session.HandleBlock(Header("upload " + std::to_string(inner.size()) + " remote.ini"), "x");
    EXPECT_TRUE(session.HandleBlock(inner, "x").SavedFile.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Root + "inner.txt")));
    EXPECT_EQ(session.HandleBlock("download ten.bin", "x").Send, Header("file 10"));
}

// A web page can make a local browser send the file server a POST whose body is an upload;
// the first request decides, and a browser's is closed before its body arrives.
TEST_F(FileServer, AConnectionThatSpeaksHttpIsClosed) {
    struct Case {
        const char* name;
        std::string first;
        bool close;
    } cases[] = {
        {"POST", "POST / HTTP/1.1\r\nHost: 127.0.0.1:55557\r\nContent-Length: 133\r\n\r\n", true},
        {"GET", "GET /download%20ten.bin HTTP/1.1\r\n", true},
        {"header first", "Host: 127.0.0.1\r\n", true},
        {"a request", "dir *.bin", false},
    };
    for (const Case& c : cases) {
        TFileServerSession session(Root);
        auto reply = session.HandleBlock(c.first, "x");
        EXPECT_EQ(reply.Close, c.close) << c.name;
        if (reply.Close) {
            EXPECT_TRUE(reply.Send.empty()) << c.name;
            continue;
        }
        // After a real request a stray line is only an unknown request.
        EXPECT_FALSE(session.HandleBlock("GET / HTTP/1.1\r\n", "x").Close) << c.name;
    }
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
