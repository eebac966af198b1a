// core/TextCipher.cpp
#include "core/TextCipher.h"

#include <QByteArray>

#include <array>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace quib {

namespace {

// Turns text into Base64 ciphertext and back under a pass phrase. Both public functions go through
// Cfb8, which derives key and initial vector afresh in a TKeyMaterial, so no state survives a
// call. Encryption applies Base64 after the cipher, decryption removes it before.
constexpr int KeyBytes = 24;  // AES-192: the 20-byte digest and four zero bytes
constexpr int BlockBytes = 16;

struct TCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using TCtx = std::unique_ptr<EVP_CIPHER_CTX, TCtxFree>;

// Key and initial vector of a phrase; wiped when they go out of scope.
struct TKeyMaterial {
    std::array<unsigned char, KeyBytes> Key{};
    std::array<unsigned char, BlockBytes> IV{};
    bool Ok = false;

    explicit TKeyMaterial(const std::string& phrase) {
        unsigned int digestLen = 0;
        // The digest fills only the first 20 bytes of Key; the last four keep the zeros of the
        // value initialisation.
        Ok = EVP_Digest(phrase.data(), phrase.size(), Key.data(), &digestLen, EVP_sha1(), nullptr) == 1 &&
             digestLen == SHA_DIGEST_LENGTH;
        if (!Ok) return;
        // IV = E(key, FF..FF)
        TCtx ctx(EVP_CIPHER_CTX_new());
        std::array<unsigned char, BlockBytes> ones;
        ones.fill(0xFF);
        int len = 0;
        // One full block without padding is complete after the update, so no final call is needed.
        Ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_192_ecb(), nullptr, Key.data(), nullptr) == 1 &&
             EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
             EVP_EncryptUpdate(ctx.get(), IV.data(), &len, ones.data(), BlockBytes) == 1 && len == BlockBytes;
    }
    ~TKeyMaterial() {
        OPENSSL_cleanse(Key.data(), Key.size());
        OPENSSL_cleanse(IV.data(), IV.size());
    }
};

// CFB-8 over the whole text; empty on a failure of the library.
std::string Cfb8(const std::string& in, const std::string& phrase, bool encrypt) {
    TKeyMaterial km(phrase);
    // An empty text also gives an empty result, so callers cannot tell it from a failure.
    if (!km.Ok || in.empty()) return {};
    TCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_192_cfb8(), nullptr, km.Key.data(), km.IV.data(),
                                  encrypt ? 1 : 0) != 1)
        return {};
    // This mode keeps the length: 5 bytes in give 5 bytes out, with no room needed for padding.
    std::string out(in.size(), '\0');
    int len = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                         reinterpret_cast<const unsigned char*>(in.data()), int(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &tail) != 1)
        return {};
    out.resize(size_t(len + tail));
    return out;
}

}  // namespace

void EncryptText(const std::string& text, const std::string& passPhrase, std::string& result) {
    const std::string cipher = Cfb8(text, passPhrase, true);
    // fromRawData does not copy, so cipher must live until toBase64 has built its own array; 5
    // cipher bytes become 8 characters.
    result = QByteArray::fromRawData(cipher.data(), qsizetype(cipher.size())).toBase64().toStdString();
}

void DecryptText(const std::string& text, const std::string& passPhrase, std::string& result) {
    const QByteArray raw = QByteArray::fromBase64(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
    // result is assigned last, so it may be the same string as text.
    result = Cfb8(raw.toStdString(), passPhrase, false);
}

}  // namespace quib
