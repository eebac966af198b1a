// zoca/CertStore.cpp
#include "zoca/CertStore.h"

#include "core/NumberFormat.h"

#include <QProcess>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace quib {

namespace {

// Certificate files are small; anything larger is not looked into.
constexpr off_t MaxCertFileSize = 1 << 20;
// update-ca-certificates rehashes the whole system bundle, which takes seconds, not minutes.
constexpr int TrustUpdateTimeoutMs = 120000;
// Characters of the trust-update program's last line quoted in an error message.
constexpr int MaxReportedOutput = 200;

struct TBioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using TBioPtr = std::unique_ptr<BIO, TBioFree>;

// Moves the text a memory BIO holds into a string.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    return length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
}

// Every PEM block of a text: its type name and its decoded bytes.
struct TPemBlock {
    std::string Type;
    TBytes Data;
};

std::vector<TPemBlock> ReadPemBlocks(const char* text, size_t length) {
    std::vector<TPemBlock> blocks;
    TBioPtr bio(BIO_new_mem_buf(text, static_cast<int>(length)));
    if (!bio) return blocks;
    for (;;) {
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* data = nullptr;
        long dataLength = 0;
        if (PEM_read_bio(bio.get(), &name, &header, &data, &dataLength) != 1) break;
        blocks.push_back({name, TBytes(data, data + dataLength)});
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(data);
    }
    // The reader ends every text with a "no start line" entry on the error queue.
    ERR_clear_error();
    return blocks;
}

// Reads a regular file of at most MaxCertFileSize bytes; false for anything else.
bool ReadSmallFile(const std::string& path, std::string& content) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MaxCertFileSize;
    if (ok) {
        content.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < content.size()) {
            ssize_t n = read(fd, content.data() + done, content.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        content.resize(done);
    }
    close(fd);
    return ok;
}

// Whether a file holds exactly this certificate. A bundle holding it among others is no copy:
// deleting it would take the other certificates with it.
bool FileHoldsCertificate(const std::string& path, const TBytes& der) {
    std::string content;
    if (!ReadSmallFile(path, content)) return false;
    if (content.size() == der.size() && std::equal(der.begin(), der.end(), content.begin(),
                                                   [](unsigned char a, char b) {
                                                       return a == static_cast<unsigned char>(b);
                                                   }))
        return true;
    std::vector<TPemBlock> blocks = ReadPemBlocks(content.data(), content.size());
    return blocks.size() == 1 && blocks[0].Type == "CERTIFICATE" && blocks[0].Data == der;
}

// Creates a folder and its missing parents (0755).
int MakeFolders(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT) return errno;
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        int error = MakeFolders(path.substr(0, slash));
        if (error) return error;
    }
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return errno;
    return 0;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

std::string NameText(X509_NAME* name) {
    TBioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || !name) return {};
    X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    return BioText(bio.get());
}

std::string TimeText(const ASN1_TIME* time) {
    TBioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || !time) return {};
    ASN1_TIME_print_ex(bio.get(), time, ASN1_DTFLGS_ISO8601);
    return BioText(bio.get());
}

}  // namespace

std::string ErrorNumberText(int error) {
    return std::generic_category().message(error);
}

bool DecodePemCertificate(const std::string& pem, TBytes& der, int& error) {
    for (TPemBlock& block : ReadPemBlocks(pem.data(), pem.size())) {
        if (block.Type != "CERTIFICATE") continue;
        der = std::move(block.Data);
        return true;
    }
    error = CertDecodeError;
    return false;
}

TBytes HashCertificate(THashAlgorithm algorithm, const TBytes& der) {
    const EVP_MD* md = algorithm == THashAlgorithm::MD5    ? EVP_md5()
                       : algorithm == THashAlgorithm::SHA1 ? EVP_sha1()
                                                           : EVP_sha256();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(der.data(), der.size(), digest, &length, md, nullptr) != 1) return {};
    return TBytes(digest, digest + length);
}

std::string FingerprintText(const TBytes& bytes) {
    std::string text;
    for (unsigned char b : bytes) {
        text += ' ';
        text += IntToHex(b, 2);
    }
    return text;
}

std::unique_ptr<TCertContext> TCertContext::Create(const TBytes& der, int& error) {
    const unsigned char* p = der.data();
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    // Trailing bytes after the certificate mean the input was something else.
    if (!cert || p != der.data() + der.size()) {
        X509_free(cert);
        ERR_clear_error();
        error = CertDecodeError;
        return nullptr;
    }
    std::unique_ptr<TCertContext> context(new TCertContext);
    context->Cert = cert;
    context->DerBytes = der;
    return context;
}

TCertContext::~TCertContext() { X509_free(Cert); }

bool TCertContext::SetFriendlyName(const std::string& name, int& error) {
    if (name.empty() || name == "." || name == ".." || name.size() > 200 ||
        name.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        error = EINVAL;
        return false;
    }
    if (X509_alias_set1(Cert, reinterpret_cast<const unsigned char*>(name.data()),
                        static_cast<int>(name.size())) != 1) {
        ERR_clear_error();
        error = ENOMEM;
        return false;
    }
    Name = name;
    return true;
}

TCertInfo TCertContext::Info() const {
    TCertInfo info;
    info.Subject = NameText(X509_get_subject_name(Cert));
    info.Issuer = NameText(X509_get_issuer_name(Cert));
    info.NotBefore = TimeText(X509_get0_notBefore(Cert));
    info.NotAfter = TimeText(X509_get0_notAfter(Cert));
    if (BIGNUM* serial = ASN1_INTEGER_to_BN(X509_get0_serialNumber(Cert), nullptr)) {
        TBytes bytes(static_cast<size_t>(BN_num_bytes(serial)));
        BN_bn2bin(serial, bytes.data());
        if (bytes.empty()) bytes.push_back(0);
        info.SerialNumber = FingerprintText(bytes).substr(1);
        BN_free(serial);
    }
    return info;
}

bool TCertContext::IsCA() const { return X509_check_ca(Cert) == 1; }

std::string TCertContext::Pem() const {
    TBioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), Cert) != 1) return {};
    return BioText(bio.get());
}

std::string StoreFolder(const std::string& storeName) {
    const char* dir = std::getenv(StoreDirVariable);
    if (dir && *dir) return std::string(dir) + "/" + storeName;
    return storeName == "Root" ? SystemRootStoreFolder : SystemTrustedPublisherStoreFolder;
}

bool StoreNeedsTrustUpdate(const std::string& storeName) {
    const char* dir = std::getenv(StoreDirVariable);
    return storeName == "Root" && !(dir && *dir);
}

bool TCertStore::Fail(int error) {
    return Fail(error, ErrorNumberText(error));
}

bool TCertStore::Fail(int error, std::string text) {
    Error = error;
    ErrorText = std::move(text);
    return false;
}

bool TCertStore::Open(const std::string& storeName) {
    Close();
    StoreName = storeName;
    FolderPath = StoreFolder(storeName);
    struct stat st {};
    if (stat(FolderPath.c_str(), &st) != 0) {
        if (errno != ENOENT) return Fail(errno);
    } else if (!S_ISDIR(st.st_mode)) {
        return Fail(ENOTDIR);
    } else if (DIR* dir = opendir(FolderPath.c_str())) {
        closedir(dir);
    } else {
        return Fail(errno);
    }
    Opened = true;
    return true;
}

void TCertStore::Close() {
    Opened = false;
    Changed = false;
    Removed = false;
}

bool TCertStore::FindExisting(const TCertContext& cert, std::vector<std::string>& files) {
    files.clear();
    if (!Opened) return Fail(EBADF);
    DIR* dir = opendir(FolderPath.c_str());
    if (!dir) return errno == ENOENT ? true : Fail(errno);
    for (;;) {
        errno = 0;
        dirent* entry = readdir(dir);
        if (!entry) break;
        if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..")) continue;
        std::string path = FolderPath + "/" + entry->d_name;
        if (FileHoldsCertificate(path, cert.Der())) files.push_back(path);
    }
    int readError = errno;
    closedir(dir);
    if (readError) return Fail(readError);
    std::sort(files.begin(), files.end());
    return true;
}

bool TCertStore::Add(const TCertContext& cert) {
    if (!Opened) return Fail(EBADF);
    std::string pem = cert.Pem();
    if (pem.empty()) return Fail(ENOMEM);
    if (int error = MakeFolders(FolderPath)) return Fail(error);
    std::vector<std::string> copies;
    if (!FindExisting(cert, copies)) return false;

    // The friendly name's file, unless another certificate already lives under that name.
    std::string base = FolderPath + "/" + (cert.FriendlyName().empty() ? "certificate" : cert.FriendlyName());
    std::string target;
    for (int n = 1; n < 100 && target.empty(); ++n) {
        std::string candidate = base;
        if (n > 1) candidate.append("-").append(IntToStr(n));
        candidate.append(".crt");
        if (!Exists(candidate) || std::count(copies.begin(), copies.end(), candidate)) target = candidate;
    }
    if (target.empty()) return Fail(EEXIST);

    // Written beside the target and renamed over it, so the store never holds half a file.
    std::string temp = FolderPath + "/." + target.substr(FolderPath.size() + 1) + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return Fail(errno);
    bool ok = fchmod(fd, 0644) == 0 && WriteAll(fd, pem) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        return Fail(error);
    }
    Changed = true;
    if (int dirFd = open(FolderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    for (const std::string& copy : copies)
        if (copy != target && !Delete(copy)) return false;
    return true;
}

bool TCertStore::Delete(const std::string& file) {
    if (!Opened) return Fail(EBADF);
    if (unlink(file.c_str()) != 0) return Fail(errno);
    Changed = Removed = true;
    return true;
}

bool TCertStore::UpdateTrust() {
    if (!Changed || !StoreNeedsTrustUpdate(StoreName)) return true;
    // A plain update adds new files but leaves the links of removed ones dangling in the
    // system's certificate folder; a fresh one rebuilds them all.
    std::vector<std::string> arguments;
    if (Removed) arguments.push_back("--fresh");
    Changed = Removed = false;
    int error = 0;
    std::string text;
    return RunTrustUpdate(TrustUpdateProgram, arguments, error, text) || Fail(error, std::move(text));
}

bool RunTrustUpdate(const std::string& program, const std::vector<std::string>& arguments, int& error,
                    std::string& errorText) {
    auto fail = [&](int number, std::string text) {
        error = number;
        errorText = std::move(text);
        return false;
    };
    if (access(program.c_str(), X_OK) != 0) return fail(errno, ErrorNumberText(errno));
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    process.setArguments(list);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForStarted()) return fail(ENOEXEC, ErrorNumberText(ENOEXEC));
    if (!process.waitForFinished(TrustUpdateTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return fail(ETIMEDOUT, "no end after " + IntToStr(TrustUpdateTimeoutMs / 1000) + " s");
    }
    if (process.exitStatus() != QProcess::NormalExit) return fail(ECHILD, "crashed");
    error = process.exitCode();
    if (error == 0) {
        errorText.clear();
        return true;
    }
    // The program says why on its last line; its exit code alone rarely does.
    std::string text = "exit status " + IntToStr(error);
    const QStringList lines = QString::fromLocal8Bit(process.readAll()).split('\n', Qt::SkipEmptyParts);
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty()) continue;
        text += ": " + line.left(MaxReportedOutput).toStdString();
        break;
    }
    errorText = std::move(text);
    return false;
}

}  // namespace quib
