#include "zoca/CertStore.h"

#include "tests/zoca/ZocaTestSupport.h"
#include "zoca/ZocaCertificate.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

using namespace quib;
using namespace quib::test;

namespace {

std::unique_ptr<TCertContext> ZocaContext() {
    int error = 0;
    auto cert = TCertContext::Create(ZocaDer(), error);
    EXPECT_TRUE(cert);
    if (cert) {
        EXPECT_TRUE(cert->SetFriendlyName("ZOCA", error));
    }
    return cert;
}

std::string Hex(THashAlgorithm algorithm) { return FingerprintText(HashCertificate(algorithm, ZocaDer())); }

}  // namespace

TEST(ZocaRootCertificate, IsAPublicCaCertificateInTheExpectedForm) {
    std::string pem = ZocaRootCertificatePem;
    EXPECT_EQ(pem.find("PRIVATE"), std::string::npos);
    // Marker lines, Base64 lines of 64 characters (the last one shorter), every line ended by CR LF.
    ASSERT_TRUE(pem.ends_with("\r\n"));
    std::vector<std::string> lines;
    for (size_t start = 0; start < pem.size();) {
        size_t end = pem.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(pem.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "-----BEGIN CERTIFICATE-----");
    EXPECT_EQ(lines.back(), "-----END CERTIFICATE-----");
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find('\n'), std::string::npos);
        if (i + 2 < lines.size()) EXPECT_EQ(lines[i].size(), 64u) << i;
        else EXPECT_LE(lines[i].size(), 64u);
    }

    int error = 0;
    auto cert = TCertContext::Create(ZocaDer(), error);
    ASSERT_TRUE(cert);
    EXPECT_TRUE(cert->IsCA());
    TCertInfo info = cert->Info();
    EXPECT_EQ(info.Subject, info.Issuer);  // self-signed root
    EXPECT_NE(info.Subject.find("CN = ZOCA Root CA"), std::string::npos) << info.Subject;
    ASSERT_GE(info.NotBefore.size(), 4u);
    ASSERT_GE(info.NotAfter.size(), 4u);
    EXPECT_EQ(std::stoi(info.NotAfter.substr(0, 4)) - std::stoi(info.NotBefore.substr(0, 4)), 20);
}

TEST(ZocaRootCertificate, Fingerprints) {
    EXPECT_EQ(ZocaDer().size(), 877u);
    EXPECT_EQ(Hex(THashAlgorithm::SHA256), std::string(" ") + ZocaSHA256);
    EXPECT_EQ(Hex(THashAlgorithm::SHA1), std::string(" ") + ZocaSHA1);
    EXPECT_EQ(Hex(THashAlgorithm::MD5), std::string(" ") + ZocaMD5);
}

TEST(DecodePemCertificate, RejectsWhatIsNoCertificate) {
    struct Case { const char* pem; bool decodes, creates; } cases[] = {
        {"", false, false},
        {"no PEM at all", false, false},
        {"-----BEGIN PRIVATE KEY-----\r\nAAAA\r\n-----END PRIVATE KEY-----\r\n", false, false},
        {"-----BEGIN CERTIFICATE-----\r\nAAAA\r\n-----END CERTIFICATE-----\r\n", true, false},
        {ZocaRootCertificatePem, true, true},
    };
    for (const auto& c : cases) {
        TBytes der;
        int error = 0;
        EXPECT_EQ(DecodePemCertificate(c.pem, der, error), c.decodes) << c.pem;
        if (!c.decodes) {
            EXPECT_EQ(error, EBADMSG);
            continue;
        }
        error = 0;
        auto cert = TCertContext::Create(der, error);
        EXPECT_EQ(cert != nullptr, c.creates) << c.pem;
        if (!c.creates) {
            EXPECT_EQ(error, EBADMSG);
        }
    }
}

TEST(TCertContext, FriendlyNameMustBeAPlainFileName) {
    int error = 0;
    auto cert = TCertContext::Create(ZocaDer(), error);
    ASSERT_TRUE(cert);
    for (const std::string& bad : {std::string(), std::string("."), std::string(".."),
                                   std::string("a/b"), std::string("a\0b", 3)}) {
        error = 0;
        EXPECT_FALSE(cert->SetFriendlyName(bad, error)) << bad;
        EXPECT_EQ(error, EINVAL);
    }
    EXPECT_TRUE(cert->SetFriendlyName("ZOCA", error));
    EXPECT_EQ(cert->FriendlyName(), "ZOCA");
}

TEST(StoreFolder, FollowsTheStoreDirVariable) {
    {
        TStoreDir dir;
        EXPECT_EQ(QString::fromStdString(StoreFolder("Root")), dir.Root());
        EXPECT_EQ(QString::fromStdString(StoreFolder("TrustedPublisher")), dir.TrustedPublisher());
        EXPECT_FALSE(StoreNeedsTrustUpdate("Root"));
        unsetenv(StoreDirVariable);
        EXPECT_EQ(StoreFolder("Root"), "/usr/local/share/ca-certificates");
        EXPECT_EQ(StoreFolder("TrustedPublisher"), "/etc/trusted-publishers");
        EXPECT_TRUE(StoreNeedsTrustUpdate("Root"));
        EXPECT_FALSE(StoreNeedsTrustUpdate("TrustedPublisher"));
    }
}

TEST(TCertStore, FindsExactCopiesWhateverTheirNameAndForm) {
    TStoreDir dir;
    std::string pem = ZocaRootCertificatePem;
    std::string lfPem = pem;
    for (size_t at; (at = lfPem.find("\r\n")) != std::string::npos;) lfPem.erase(at, 1);
    std::string other = OtherCertificatePem();
    struct Case { const char* name; std::string content; bool copy; } cases[] = {
        {"crlf.crt", pem, true},
        {"lf.pem", lfPem, true},
        {"raw.der", ToString(ZocaDer()), true},
        {".hidden", lfPem, true},
        {"other.crt", other, false},
        {"bundle.crt", lfPem + other, false},  // deleting it would lose the other certificate
        {"twice.crt", lfPem + lfPem, false},
        {"empty.crt", "", false},
        {"truncated.crt", pem.substr(0, pem.size() / 2), false},
    };
    for (const auto& c : cases) WriteFile(dir.Root() + "/" + c.name, c.content);
    QDir().mkpath(dir.Root() + "/folder.crt");

    auto cert = ZocaContext();
    TCertStore store;
    ASSERT_TRUE(store.Open("Root"));
    std::vector<std::string> found;
    ASSERT_TRUE(store.FindExisting(*cert, found));
    std::vector<std::string> expected;
    for (const auto& c : cases)
        if (c.copy) expected.push_back((dir.Root() + "/" + c.name).toStdString());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

TEST(TCertStore, MissingFolderIsAnEmptyStoreUntilTheFirstAdd) {
    TStoreDir dir;
    setenv(StoreDirVariable, (dir.Path() + "/not/yet").toLocal8Bit().constData(), 1);
    auto cert = ZocaContext();
    TCertStore store;
    ASSERT_TRUE(store.Open("TrustedPublisher"));
    std::vector<std::string> found;
    EXPECT_TRUE(store.FindExisting(*cert, found));
    EXPECT_TRUE(found.empty());

    ASSERT_TRUE(store.Add(*cert)) << store.LastError();
    QString file = dir.Path() + "/not/yet/TrustedPublisher/ZOCA.crt";
    EXPECT_EQ(ReadFile(file), cert->Pem());
    struct stat st {};
    ASSERT_EQ(stat(file.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // readable by everyone, whatever the umask
    EXPECT_EQ(FileNames(dir.Path() + "/not/yet/TrustedPublisher"), QStringList{"ZOCA.crt"});
    EXPECT_TRUE(store.UpdateTrust());  // a private store never runs the system's update
}

TEST(TCertStore, AddReplacesCopiesAndKeepsOtherCertificates) {
    TStoreDir dir;
    std::string other = OtherCertificatePem();
    WriteFile(dir.Root() + "/old-name.pem", ZocaRootCertificatePem);
    WriteFile(dir.Root() + "/ZOCA.crt", other);  // somebody else's certificate under our name
    WriteFile(dir.Root() + "/ZOCA-3.crt", ZocaRootCertificatePem);

    auto cert = ZocaContext();
    TCertStore store;
    ASSERT_TRUE(store.Open("Root"));
    ASSERT_TRUE(store.Add(*cert)) << store.LastError();
    EXPECT_EQ(FileNames(dir.Root()), (QStringList{"ZOCA-2.crt", "ZOCA.crt"}));
    EXPECT_EQ(ReadFile(dir.Root() + "/ZOCA.crt"), other);
    EXPECT_EQ(ReadFile(dir.Root() + "/ZOCA-2.crt"), cert->Pem());

    // Adding again finds its own copy and keeps that name.
    ASSERT_TRUE(store.Add(*cert));
    EXPECT_EQ(FileNames(dir.Root()), (QStringList{"ZOCA-2.crt", "ZOCA.crt"}));
}

TEST(TCertStore, ErrorsCarryTheSystemErrorNumber) {
    TStoreDir dir;
    auto cert = ZocaContext();

    // A file where the store's folder should be.
    WriteFile(dir.Root(), "not a folder");
    TCertStore root;
    EXPECT_FALSE(root.Open("Root"));
    EXPECT_EQ(root.LastError(), ENOTDIR);
    EXPECT_EQ(root.LastErrorText(), std::strerror(ENOTDIR));

    // Without write rights: adding fails, and so does deleting an existing copy.
    QString publisher = dir.TrustedPublisher();
    WriteFile(publisher + "/copy.crt", ZocaRootCertificatePem);
    {
        TWithoutWriteRights readOnly(publisher);
        ASSERT_TRUE(readOnly.Ok);
        TCertStore store;
        ASSERT_TRUE(store.Open("TrustedPublisher")) << store.LastError();
        EXPECT_FALSE(store.Add(*cert));
        EXPECT_EQ(store.LastError(), EACCES);
        std::vector<std::string> found;
        ASSERT_TRUE(store.FindExisting(*cert, found));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_FALSE(store.Delete(found[0]));
        EXPECT_EQ(store.LastError(), EACCES);
        EXPECT_EQ(store.LastErrorText(), std::strerror(EACCES));
    }
    EXPECT_EQ(FileNames(publisher), QStringList{"copy.crt"});
}

TEST(RunTrustUpdate, ReportsWhyItFailed) {
    TStoreDir dir;
    QString notExecutable = dir.Path() + "/plain-file";
    WriteFile(notExecutable, "#!/bin/sh\n");
    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        bool ok;
        int error;
        std::string text;
    } cases[] = {
        {"/bin/true", {}, true, 0, ""},
        {"/bin/false", {}, false, 1, "exit status 1"},  // its exit code
        // The last line it wrote, from either channel, says why.
        {"/bin/sh", {"-c", "echo Updating; echo 'E: cannot write bundle  ' >&2; echo; exit 3"}, false,
         3, "exit status 3: E: cannot write bundle"},
        {"/bin/sh", {"-c", "kill -SEGV $$"}, false, ECHILD, "crashed"},
        {(dir.Path() + "/missing").toStdString(), {}, false, ENOENT, std::strerror(ENOENT)},
        {notExecutable.toStdString(), {}, false, EACCES, std::strerror(EACCES)},
    };
    for (const auto& c : cases) {
        int error = -1;
        std::string text = "before";
        EXPECT_EQ(RunTrustUpdate(c.program, c.arguments, error, text), c.ok) << c.program;
        EXPECT_EQ(error, c.error) << c.program;
        EXPECT_EQ(text, c.text) << c.program;
    }
}
