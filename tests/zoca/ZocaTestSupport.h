// tests/zoca/ZocaTestSupport.h
// Helpers of the zoca tests: private store folders, certificate files and a user without write
// rights.
#pragma once
#include "zoca/CertStore.h"
#include "zoca/ZocaCertificate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace quib::test {

// Fingerprints of the embedded certificate, as the openssl tool printed them when it was made.
inline constexpr const char* ZocaSHA256 =
    "A2 96 A7 67 9F 00 79 EF 80 A6 68 46 62 68 48 CA 2F 26 48 AE 71 3E C8 36 25 B6 4A CE 56 08 3C 5C";
inline constexpr const char* ZocaSHA1 = "F8 CE F0 30 99 34 32 39 E9 EB 08 6A 9E EE 42 FD 04 C9 75 7C";
inline constexpr const char* ZocaMD5 = "00 FE 80 E2 29 0D FD 1B A6 E0 A3 CC EB 2E DD 1B";

inline TBytes ZocaDer() {
    TBytes der;
    int error = 0;
    EXPECT_TRUE(DecodePemCertificate(ZocaRootCertificatePem, der, error));
    return der;
}

inline std::string ToString(const TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A different self-signed certificate (EC P-256) as PEM text.
inline std::string OtherCertificatePem() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 7);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Someone Else"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_set_pubkey(cert, key);
    X509_sign(cert, key, EVP_sha256());
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(length));
    BIO_free(bio);
    X509_free(cert);
    EVP_PKEY_free(key);
    return pem;
}

inline void WriteFile(const QString& path, const std::string& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content.data(), static_cast<qint64>(content.size()));
}

inline std::string ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

// The names of the files in a folder, sorted; empty when the folder is missing.
inline QStringList FileNames(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Points ZOCA_STORE_DIR at a private folder (traversable by every user, so a test can drop its
// rights) and puts the old value back at the end.
class TStoreDir {
public:
    TStoreDir() {
        if (const char* old = std::getenv(StoreDirVariable)) Old = old, HadOld = true;
        chmod(Dir.path().toLocal8Bit().constData(), 0755);
        setenv(StoreDirVariable, Dir.path().toLocal8Bit().constData(), 1);
    }
    ~TStoreDir() {
        if (HadOld) setenv(StoreDirVariable, Old.c_str(), 1);
        else unsetenv(StoreDirVariable);
    }
    QString Root() const { return Dir.path() + "/Root"; }
    QString TrustedPublisher() const { return Dir.path() + "/TrustedPublisher"; }
    QString Path() const { return Dir.path(); }

private:
    QTemporaryDir Dir;
    std::string Old;
    bool HadOld = false;
};

// Takes the write rights to a folder away for the lifetime of the object: the write bits go,
// and when the tests run as root (who writes anyway) the effective user becomes "nobody".
class TWithoutWriteRights {
public:
    explicit TWithoutWriteRights(const QString& folder) : Folder(folder.toLocal8Bit().toStdString()) {
        chmod(Folder.c_str(), 0555);
        if (geteuid() == 0) Ok = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    ~TWithoutWriteRights() {
        // The user first: only root may set the group back.
        if (geteuid() != getuid() && seteuid(getuid()) != 0) std::abort();
        if (getegid() != getgid() && setegid(getgid()) != 0) std::abort();
        chmod(Folder.c_str(), 0755);
    }
    bool Ok = true;  // false when root could not change its effective user

private:
    std::string Folder;
};

}  // namespace quib::test
