// Any bytes as the file server's requests: split into blocks at every 0xFF byte, each block one
// read event of the connection; a download is taken piece by piece before the next block, as the
// server does. Whatever arrives, nothing may be read or written outside the server's folder,
// every answer starts with its 128-byte header, an upload never holds more than the cap, and no
// upload lands under a name the server refuses (program libraries, settings) or stores a program.
// The file outside the folder holds a 0xFF byte: no request can carry one (it ends the block), so
// neither an uploaded file nor a listed name can look like that file's content.
#include "fuzz/DataFileFuzzSupport.h"
#include "scripting/remote/FileServerSession.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace quib;

namespace {

constexpr char Outside[] = "sec\xFFret";

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = [] {
        const std::string folder = fuzz::FuzzFolder() + "root/";
        std::filesystem::create_directories(folder + "sub");
        fuzz::WriteFuzzFile("root/ten.bin", reinterpret_cast<const uint8_t*>("0123456789"), 10);
        fuzz::WriteFuzzFile("outside.txt", reinterpret_cast<const uint8_t*>(Outside), sizeof Outside - 1);
        return folder;
    }();
    constexpr int64_t Cap = 1 << 16;
    TFileServerSession session(root, Cap);
    std::string block;
    bool closed = false;
    auto deliver = [&] {
        if (closed) return;
        const TFileServerSession::TReply reply = session.HandleBlock(block, "fuzz");
        block.clear();
        closed = reply.Close;
        if (closed) Check(reply.Send.empty() && reply.SavedFile.empty());
        std::string sent = reply.Send, piece;
        while (session.DownloadActive()) {
            if (!session.TakeDownloadPiece(piece, 7)) break;
            Check(piece.size() <= 7);
            sent += piece;
        }
        if (!sent.empty()) {
            Check(sent.size() >= TFileServerSession::HeaderSize);
            Check(sent.compare(0, 5, "file ") == 0 || sent.compare(0, 4, "dir ") == 0);
            Check(sent.find(Outside) == std::string::npos);
        }
        if (!reply.SavedFile.empty()) {
            Check(reply.SavedFile.compare(0, root.size(), root) == 0);
            Check(UploadRefusal(reply.SavedFile.substr(root.size())).empty());
            std::FILE* saved = std::fopen(reply.SavedFile.c_str(), "rb");
            char head[4] = {};
            const size_t n = saved ? std::fread(head, 1, sizeof head, saved) : 0;
            if (saved) std::fclose(saved);
            const std::string_view start(head, n);
            Check(!start.starts_with("\x7F" "ELF") && !start.starts_with("#!"));
        }
        Check(session.UploadSize() <= Cap || !session.UploadActive());
    };
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF)
            deliver();
        else
            block += char(data[i]);
    }
    deliver();
    return 0;
}
