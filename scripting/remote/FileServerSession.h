// scripting/remote/FileServerSession.h
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QFile;

namespace quib {

// The file server's side of one connection, without the socket: each received block is one
// request ("download <path>", "upload <size> <name>" with the file's bytes behind a 128-byte
// header, "dir <pattern>"), or file content while an upload runs.
//
// The client reaches only files below Root: a name is taken relative to Root with "/" or "\"
// as separator; an absolute name (also a drive letter), a ".." part, or a name that resolves
// outside Root through a link is refused. Downloads and uploads are capped at MaxBytes; an
// upload is held in memory and written through a temporary file that replaces the target only
// when complete.
//
// Root is the program folder, so an upload could plant what the program runs or obeys at its
// next start: it never stores a shared library, a file of the folders the program loads code
// from, a settings or marker file the program reads (UploadRefusal), content that is a program
// (an ELF file or a "#!" script), nor replaces a file that may be run. A refused upload's
// announced bytes are read and dropped, so that no part of the file is taken as a request.
//
// A download sends its header at once and the file in pieces as the connection takes them
// (TakeDownloadPiece); the caller reads no further request until the download is out, so one
// client holds at most one file open and a few pieces in memory.
//
// Until the client made its first request, a block that looks like HTTP (a browser made to
// connect here by a web page) sets Close: the caller ends the connection.
class TFileServerSession {
public:
    static constexpr size_t HeaderSize = 128;
    static constexpr int64_t DefaultMaxBytes = 64ll << 20;

    TFileServerSession(std::string root, int64_t maxBytes = DefaultMaxBytes);
    ~TFileServerSession();

    struct TReply {
        std::string Send;               // bytes for the client, in order
        std::vector<std::string> Log;   // log lines of the script window
        std::string UploadName;         // the name an upload header announced (RemoteWriteFile)
        std::string SavedFile;          // the file an upload completed into, when it was written
        bool Close = false;             // the connection speaks HTTP: close it, answer nothing
    };
    // One received block. Called only while no download is being sent.
    TReply HandleBlock(std::string_view block, const std::string& remoteAddress);

    bool UploadActive() const { return Uploading; }
    int64_t UploadSize() const { return Announced; }

    // A download's header went out and its file did not yet.
    bool DownloadActive() const { return Sending != nullptr; }
    // The next at most Most bytes of the download into Piece; the download is over after its last
    // piece. False when the file could not be read to the size its header announced (it changed
    // meanwhile): the download is over, and the caller must close the connection, since the
    // client waits for bytes that will not come.
    bool TakeDownloadPiece(std::string& piece, size_t most);
    const std::string& DownloadName() const { return SendingName; }

    // The file Name stands for below Root, or empty when it is refused (see above). Name "" or a
    // bare folder part gives Root itself only when AllowRoot.
    std::string ServedPath(const std::string& name, bool allowRoot = false) const;

private:
    void Download(const std::string& path, TReply& reply);
    void StartUpload(std::string_view block, TReply& reply);
    void Continue(std::string_view content, TReply& reply);
    void Discard(std::string_view content);
    void RefuseUpload(const std::string& why, int64_t rest, TReply& reply);
    void Listing(const std::string& block, TReply& reply);
    std::string RelativeTarget(const std::string& target) const;

    std::string Root;  // with a trailing "/"
    int64_t MaxBytes;
    bool RequestSeen = false;
    bool Uploading = false;
    int64_t Announced = 0;
    std::string Target;
    std::string UploadName;
    std::string UploadStream;
    int64_t DiscardLeft = 0;  // bytes of a refused upload still to come
    std::unique_ptr<QFile> Sending;
    int64_t SendLeft = 0;
    std::string SendingName;
};

// Why a client may not store a file under Name (relative to the program folder, "/" separated),
// empty when it may: shared libraries anywhere, every file of the folders code is loaded from
// ("dll_devices", "firmwares"), the settings files ("*.ini", the clock multiplier tables
// "*.mul") and the files whose presence or content steers the program ("Debug.txt",
// "forcedataclient", "ForceASCII", "links.url", the help files "QUIB_HELP.*"). Letter case does
// not matter. Data the program only reads when told to (measurements, calibrations, states,
// scripts, expressions) may be stored.
std::string UploadRefusal(const std::string& name);

// The size of the file Path, -1 when there is none.
int64_t FileSizeOf(const std::string& path);
// Appends the names (without folder) of the files matching Pattern (folder and mask); folders
// are left out.
void ListDirectoryNames(const std::string& pattern, std::vector<std::string>& list);

// The 128-byte header block: Text padded with NUL bytes, cut to 128 bytes.
std::string FileServerHeader(const std::string& text);

}  // namespace quib
