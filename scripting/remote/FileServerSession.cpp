// scripting/remote/FileServerSession.cpp
#include "scripting/remote/FileServerSession.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "scripting/remote/RemoteProtocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>

namespace quib {

namespace {

bool StartsWithLower(const std::string& lower, const char* word) { return lower.rfind(word, 0) == 0; }

QString Native(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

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

TFileServerSession::TReply TFileServerSession::HandleBlock(std::string_view block, const std::string& remoteAddress) {
    TReply reply;
    reply.Log.push_back(remoteAddress + ": receiving packet of size " + IntToStr(int64_t(block.size())));
    if (Uploading) {
        Continue(block, reply);
        return reply;
    }
    const std::string lower = LowerCaseAscii(std::string(block.substr(0, 16)));
    if (StartsWithLower(lower, "download")) {
        Download(block.size() > 9 ? std::string(block.substr(9)) : std::string(), reply);
    } else if (StartsWithLower(lower, "upload")) {
        StartUpload(block, reply);
    } else if (StartsWithLower(lower, "dir")) {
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
    QFile file(Native(path));
    if (size > MaxBytes || !file.open(QIODevice::ReadOnly)) {
        reply.Log.push_back("error transfering " + name + " to client");
        return;
    }
    const QByteArray content = file.readAll();
    if (int64_t(content.size()) != size) {
        reply.Log.push_back("error transfering " + name + " to client");
        return;
    }
    reply.Log.push_back("sending " + name + " of size " + IntToStr(size) + " to client");
    reply.Send = FileServerHeader("file " + IntToStr(size));
    reply.Send.append(content.constData(), size_t(content.size()));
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
    const std::string target = ServedPath(name);
    if (target.empty() || size > MaxBytes) {
        reply.Log.push_back(target.empty() ? "upload refused: " + name + " is outside the file folder"
                                           : "upload refused: " + IntToStr(size) + " bytes are more than allowed");
        return;
    }
    Target = target;
    Announced = size;
    UploadStream.clear();
    Uploading = true;
    Continue(block.size() > HeaderSize ? block.substr(HeaderSize) : std::string_view(), reply);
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
    if (int64_t(UploadStream.size()) < Announced) return;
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
