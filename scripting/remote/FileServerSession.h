// scripting/remote/FileServerSession.h
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
class TFileServerSession {
public:
    static constexpr size_t HeaderSize = 128;
    static constexpr int64_t DefaultMaxBytes = 64ll << 20;

    TFileServerSession(std::string root, int64_t maxBytes = DefaultMaxBytes);

    struct TReply {
        std::string Send;               // bytes for the client, in order
        std::vector<std::string> Log;   // log lines of the script window
        std::string UploadName;         // the name an upload header announced (RemoteWriteFile)
        std::string SavedFile;          // the file an upload completed into, when it was written
    };
    TReply HandleBlock(std::string_view block, const std::string& remoteAddress);

    bool UploadActive() const { return Uploading; }
    int64_t UploadSize() const { return Announced; }

    // The file Name stands for below Root, or empty when it is refused (see above). Name "" or a
    // bare folder part gives Root itself only when AllowRoot.
    std::string ServedPath(const std::string& name, bool allowRoot = false) const;

private:
    void Download(const std::string& path, TReply& reply);
    void StartUpload(std::string_view block, TReply& reply);
    void Continue(std::string_view content, TReply& reply);
    void Listing(const std::string& block, TReply& reply);

    std::string Root;  // with a trailing "/"
    int64_t MaxBytes;
    bool Uploading = false;
    int64_t Announced = 0;
    std::string Target;
    std::string UploadStream;
};

// The size of the file Path, -1 when there is none.
int64_t FileSizeOf(const std::string& path);
// Appends the names (without folder) of the files matching Pattern (folder and mask); folders
// are left out.
void ListDirectoryNames(const std::string& pattern, std::vector<std::string>& list);

// The 128-byte header block: Text padded with NUL bytes, cut to 128 bytes.
std::string FileServerHeader(const std::string& text);

}  // namespace quib
