// zoca/CertStore.h
#pragma once
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

struct x509_st;

namespace quib {

// Certificates and certificate stores for the installer, over OpenSSL and plain files.
//
// A store is a folder of certificate files. A certificate is in the store when a file there holds
// exactly that certificate (its DER bytes, as one PEM block or as raw DER), whatever the file's
// name. Adding writes the PEM file "<friendly name>.crt" and removes copies under other names;
// removing deletes every copy. Every failing step leaves the system's error number in `error` or
// `LastError()`, and a store also the text that explains it in `LastErrorText()`.

using TBytes = std::vector<unsigned char>;

enum class THashAlgorithm { MD5, SHA1, SHA256 };

// Error number for bytes that are no certificate (no system call failed).
inline constexpr int CertDecodeError = EBADMSG;

// Folders of the system's stores. "Root" holds the locally added trust anchors, which the
// system merges into its trust bundle when TrustUpdateProgram runs.
inline constexpr const char* SystemRootStoreFolder = "/usr/local/share/ca-certificates";
inline constexpr const char* SystemTrustedPublisherStoreFolder = "/etc/trusted-publishers";
inline constexpr const char* TrustUpdateProgram = "/usr/sbin/update-ca-certificates";
// When set, the stores are its sub-folders "Root" and "TrustedPublisher" and the system is
// never touched.
inline constexpr const char* StoreDirVariable = "ZOCA_STORE_DIR";

// The system's text for an error number of these functions ("Permission denied").
std::string ErrorNumberText(int error);

// The DER bytes of the first certificate in a PEM text ("-----BEGIN CERTIFICATE-----" block,
// CR LF or LF line ends).
bool DecodePemCertificate(const std::string& pem, TBytes& der, int& error);

TBytes HashCertificate(THashAlgorithm algorithm, const TBytes& der);

// Each byte as " %02X" (a blank, then two upper-case hex digits).
std::string FingerprintText(const TBytes& bytes);

// What the certificate viewer shows, as texts.
struct TCertInfo {
    std::string Subject, Issuer, NotBefore, NotAfter, SerialNumber;
};

// A decoded certificate with the friendly name it is stored under.
class TCertContext {
public:
    // Null with `error` set when the bytes are no X.509 certificate.
    static std::unique_ptr<TCertContext> Create(const TBytes& der, int& error);
    ~TCertContext();
    TCertContext(const TCertContext&) = delete;
    TCertContext& operator=(const TCertContext&) = delete;

    const TBytes& Der() const { return DerBytes; }
    // The name becomes the stored file's name, so it must be a plain file name.
    bool SetFriendlyName(const std::string& name, int& error);
    const std::string& FriendlyName() const { return Name; }
    TCertInfo Info() const;
    bool IsCA() const;
    // The certificate as PEM text with LF line ends, the form the system's trust tools read.
    std::string Pem() const;

private:
    TCertContext() = default;
    x509_st* Cert = nullptr;
    TBytes DerBytes;
    std::string Name;
};

// The folder of a named store ("Root" or "TrustedPublisher").
std::string StoreFolder(const std::string& storeName);
// Whether a change of the named store has to be followed by TrustUpdateProgram.
bool StoreNeedsTrustUpdate(const std::string& storeName);

class TCertStore {
public:
    // A store whose folder does not exist yet opens as an empty store; its folder is created
    // by the first Add.
    bool Open(const std::string& storeName);
    void Close();
    bool IsOpen() const { return Opened; }
    const std::string& Name() const { return StoreName; }
    const std::string& Folder() const { return FolderPath; }

    // The paths of the files that hold the certificate, sorted.
    bool FindExisting(const TCertContext& cert, std::vector<std::string>& files);
    // Stores the certificate under its friendly name and removes copies under other names.
    bool Add(const TCertContext& cert);
    bool Delete(const std::string& file);
    // Rebuilds the system's trust bundle when this store feeds it and was changed.
    bool UpdateTrust();
    int LastError() const { return Error; }
    const std::string& LastErrorText() const { return ErrorText; }

private:
    bool Fail(int error);
    bool Fail(int error, std::string text);
    bool Opened = false;
    bool Changed = false;
    bool Removed = false;  // a file went, so the update must also drop its links
    std::string StoreName, FolderPath;
    int Error = 0;
    std::string ErrorText;
};

// Runs a trust-update program (no shell) and waits for it. On failure `error` is the system's
// error number when it could not run, else its exit code, and `errorText` says what went wrong
// (for an exit code also the last line the program wrote).
bool RunTrustUpdate(const std::string& program, const std::vector<std::string>& arguments, int& error,
                    std::string& errorText);

}  // namespace quib
