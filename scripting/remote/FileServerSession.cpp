// scripting/remote/FileServerSession.cpp
#include "scripting/remote/FileServerSession.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "scripting/remote/RemoteProtocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>

namespace quib {

namespace {

bool StartsWithLower(const std::string& lower, const char* word) { return lower.rfind(word, 0) == 0; }

QString Native(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Content that the system would run: an ELF file (a library or program under any name) or a
// script with its interpreter line.
bool IsProgramContent(std::string_view head) { return head.starts_with("\x7F" "ELF") || head.starts_with("#!"); }

}  // namespace

int64_t FileSizeOf(const std::string& path) {
    const QFileInfo info(Native(path));
    return info.isFile() ? int64_t(info.size()) : -1;
}

void ListDirectoryNames(const std::string& pattern, std::vector<std::string>& list) {
    ListFiles(ExtractFilePath(pattern), ExtractFileName(pattern), list);
}

std::string FileServerHeader(const std::string& text) {
    std::string header = text;
    PadString(header, '\0', TFileServerSession::HeaderSize);
    return header;
}

TFileServerSession::TFileServerSession(std::string root, int64_t maxBytes) : Root(std::move(root)), MaxBytes(maxBytes) {
    if (Root.empty() || Root.back() != '/') Root += '/';
}

TFileServerSession::~TFileServerSession() = default;

std::string TFileServerSession::ServedPath(const std::string& name, bool allowRoot) const {
    std::string relative = name;
    for (char& c : relative)
        if (c == '\\') c = '/';
    if (relative.find('\0') != std::string::npos) return {};
    if (!relative.empty() && relative[0] == '/') return {};
    if (relative.size() >= 2 && std::isalpha(static_cast<unsigned char>(relative[0])) && relative[1] == ':') return {};
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (relative.compare(start, end - start, "..") == 0) return {};
        start = end + 1;
    }
    if (IsBlank(relative) && !allowRoot) return {};
    // A link below the root may point anywhere: the part of the path that exists must stay below
    // the root once resolved.
    const QString canonicalRoot = QFileInfo(Native(Root)).canonicalFilePath();
    if (canonicalRoot.isEmpty()) return {};
    QString probe = Native(Root + relative);
    while (!probe.isEmpty() && !QFileInfo::exists(probe)) probe = QFileInfo(probe).path();
    const QString resolved = QFileInfo(probe).canonicalFilePath();
    if (resolved != canonicalRoot && !resolved.startsWith(canonicalRoot + '/')) return {};
    return Root + relative;
}

// Target (a path ServedPath gave) relative to the root once its links are resolved: a link
// below the root may lead into a folder of program code under an innocent name.
std::string TFileServerSession::RelativeTarget(const std::string& target) const {
    const QString canonicalRoot = QFileInfo(Native(Root)).canonicalFilePath();
    QString probe = Native(target);
    QString rest;
    while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
        const QFileInfo info(probe);
        rest = rest.isEmpty() ? info.fileName() : info.fileName() + '/' + rest;
        probe = info.path();
    }
    QString resolved = QFileInfo(probe).canonicalFilePath();
    if (!rest.isEmpty()) resolved += '/' + rest;
    if (!resolved.startsWith(canonicalRoot + '/')) return {};
    return QFile::encodeName(resolved.mid(canonicalRoot.size() + 1)).toStdString();
}

std::string UploadRefusal(const std::string& name) {
    std::vector<std::string> parts;
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        const std::string part = LowerCaseAscii(name.substr(start, end - start));
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    if (parts.empty()) return {};
    const std::string& file = parts.back();
    auto endsWith = [&file](std::string_view tail) {
        return file.size() >= tail.size() && file.compare(file.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (endsWith(".so") || file.find(".so.") != std::string::npos || endsWith(".dll") || endsWith(".dylib"))
        return name + " is a program library";
    if (parts.size() > 1 && (parts.front() == "dll_devices" || parts.front() == "firmwares"))
        return name + " is in a folder of program code";
    static constexpr std::string_view SteeringFiles[] = {"debug.txt", "forcedataclient", "forceascii", "links.url"};
    for (std::string_view steering : SteeringFiles)
        if (parts.size() == 1 && file == steering) return name + " is a settings file of the program";
    if (endsWith(".ini") || endsWith(".mul")) return name + " is a settings file of the program";
    if (parts.size() == 1 && file.rfind("quib_help.", 0) == 0) return name + " is the program's help";
    return {};
}

TFileServerSession::TReply TFileServerSession::HandleBlock(std::string_view block, const std::string& remoteAddress) {
    TReply reply;
    reply.Log.push_back(remoteAddress + ": receiving packet of size " + IntToStr(int64_t(block.size())));
    Sending.reset();  // a download the caller did not finish is over
    if (DiscardLeft > 0) {
        Discard(block);
        return reply;
    }
    if (Uploading) {
        Continue(block, reply);
        return reply;
    }
    if (!RequestSeen && LooksLikeHttp(block.substr(0, block.find('\n')))) {
        reply.Log.push_back("connection closed: " + remoteAddress + " sent an HTTP request, not a file request");
        reply.Close = true;
        return reply;
    }
    const std::string lower = LowerCaseAscii(std::string(block.substr(0, 16)));
    if (StartsWithLower(lower, "download")) {
        RequestSeen = true;
        Download(block.size() > 9 ? std::string(block.substr(9)) : std::string(), reply);
    } else if (StartsWithLower(lower, "upload")) {
        RequestSeen = true;
        StartUpload(block, reply);
    } else if (StartsWithLower(lower, "dir")) {
        RequestSeen = true;
        Listing(std::string(block), reply);
    }
    return reply;
}

void TFileServerSession::Download(const std::string& name, TReply& reply) {
    const std::string path = ServedPath(name);
    const int64_t size = path.empty() ? -1 : FileSizeOf(path);
    if (size < 0) {
        reply.Log.push_back("File " + name + " does not exist");
        return;
    }
    auto file = std::make_unique<QFile>(Native(path));
    // Unbuffered: each piece is read when it is sent, so a change of the file shows.
    if (size > MaxBytes || !file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        reply.Log.push_back("error transfering " + name + " to client");
        return;
    }
    reply.Log.push_back("sending " + name + " of size " + IntToStr(size) + " to client");
    reply.Send = FileServerHeader("file " + IntToStr(size));
    if (size == 0) return;
    Sending = std::move(file);
    SendLeft = size;
    SendingName = name;
}

bool TFileServerSession::TakeDownloadPiece(std::string& piece, size_t most) {
    piece.clear();
    if (!Sending) return true;
    const int64_t want = std::min<int64_t>(SendLeft, int64_t(most));
    piece.resize(size_t(want));
    const qint64 got = Sending->read(piece.data(), want);
    if (got != want) {
        // The file shrank or failed: the announced size can no longer be kept.
        piece.clear();
        Sending.reset();
        return false;
    }
    SendLeft -= want;
    if (SendLeft == 0) Sending.reset();
    return true;
}

void TFileServerSession::RefuseUpload(const std::string& why, int64_t rest, TReply& reply) {
    reply.Log.push_back("upload refused: " + why);
    Uploading = false;
    std::string().swap(UploadStream);
    DiscardLeft = std::max<int64_t>(rest, 0);
}

void TFileServerSession::Discard(std::string_view content) {
    DiscardLeft -= std::min<int64_t>(DiscardLeft, int64_t(content.size()));
}

void TFileServerSession::StartUpload(std::string_view block, TReply& reply) {
    std::string header(block.substr(0, HeaderSize));
    std::string word, sizeText;
    TakeToken(header, word);
    TakeToken(header, sizeText);
    int64_t size = 0;
    if (!TryStrToInt64(sizeText, size) || size < 0) {
        reply.Log.push_back("'" + sizeText + "' is not a valid integer value");
        return;
    }
    // The name ends at the first byte up to 32 (so at the header's padding); its case is kept,
    // since the file system tells names apart by it.
    size_t i = 0;
    while (i < header.size() && static_cast<unsigned char>(header[i]) <= 32) ++i;
    size_t end = i;
    while (end < header.size() && static_cast<unsigned char>(header[end]) > 32) ++end;
    const std::string name = header.substr(i, end - i);
    reply.UploadName = name;
    reply.Log.push_back("receiving file " + name + " of size " + IntToStr(size));
    const std::string_view content = block.size() > HeaderSize ? block.substr(HeaderSize) : std::string_view();
    const std::string target = ServedPath(name);
    std::string why;
    if (target.empty()) {
        why = name + " is outside the file folder";
    } else if (size > MaxBytes) {
        why = IntToStr(size) + " bytes are more than allowed";
    } else {
        why = UploadRefusal(name);
        if (why.empty()) {
            const std::string resolved = RelativeTarget(target);
            why = resolved.empty() ? name + " is outside the file folder" : UploadRefusal(resolved);
        }
        if (why.empty() && QFileInfo(Native(target)).isExecutable() && QFileInfo(Native(target)).isFile())
            why = name + " would replace a program";
    }
    if (!why.empty()) {
        RefuseUpload(why, size, reply);
        Discard(content);
        return;
    }
    Target = target;
    UploadName = name;
    Announced = size;
    UploadStream.clear();
    Uploading = true;
    Continue(content, reply);
}

void TFileServerSession::Continue(std::string_view content, TReply& reply) {
    if (content.empty()) return;
    UploadStream.append(content);
    if (int64_t(UploadStream.size()) > MaxBytes) {
        reply.Log.push_back("upload refused: more than " + IntToStr(MaxBytes) + " bytes");
        Uploading = false;
        std::string().swap(UploadStream);
        return;
    }
    // Decided as soon as the first bytes are in; a shorter file is decided when complete.
    const bool complete = int64_t(UploadStream.size()) >= Announced;
    if ((UploadStream.size() >= 4 || complete) && IsProgramContent(UploadStream)) {
        RefuseUpload(UploadName + " holds a program", Announced - int64_t(UploadStream.size()), reply);
        return;
    }
    if (!complete) return;
    reply.Log.push_back("upload complete, " + IntToStr(int64_t(UploadStream.size())) + " bytes received");
    reply.Log.push_back("saving file to " + Target);
    std::string error;
    if (WriteFileAtomically(Target, UploadStream, &error))
        reply.SavedFile = Target;
    else
        reply.Log.push_back("error saving " + Target + ": " + error);
    Uploading = false;
    std::string().swap(UploadStream);
}

void TFileServerSession::Listing(const std::string& block, TReply& reply) {
    std::string rest = block, word, pattern;
    TakeToken(rest, word);
    // The pattern keeps its case: folder and file names differ by it here.
    size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t' || rest[i] == '\0')) ++i;
    if (i < rest.size() && rest[i] == '"') {
        const size_t close = rest.find('"', i + 1);
        pattern = rest.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
    } else {
        size_t end = i;
        while (end < rest.size() && static_cast<unsigned char>(rest[end]) > 32) ++end;
        pattern = rest.substr(i, end - i);
    }
    std::vector<std::string> names;
    const std::string folder = ServedPath(ExtractFilePath(pattern), true);
    const std::string mask = ExtractFileName(pattern);
    if (!folder.empty() && !mask.empty() && mask.find("..") == std::string::npos) ListDirectoryNames(folder + mask, names);
    int64_t total = 0;
    for (const std::string& name : names) total += int64_t(name.size()) + 1;
    reply.Send = FileServerHeader("dir " + IntToStr(total));
    reply.Log.push_back("sending directory list of " + IntToStr(int64_t(names.size())) + " records (" +
                        IntToStr(total) + " bytes) to client");
    for (const std::string& name : names) {
        reply.Log.push_back(name);
        reply.Send += name;
        reply.Send += '\0';
    }
}

}  // namespace quib
