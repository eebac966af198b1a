#include "core/TextCipher.h"

#include "state/CoreState.h"

#include <gtest/gtest.h>

using namespace quib;

// The vectors were computed with the openssl command line, independently of this code:
//   key = sha1(phrase) || 00000000, iv = aes-192-ecb(key, ff * 16),
//   base64(aes-192-cfb8(key, iv, text)).
TEST(TextCipher, MatchesVectorsComputedWithTheOpensslTool) {
    struct Case { std::string phrase, text, cipher; } cases[] = {
        {"Schl\xFC" "ssel", "Messwert 50 \xB5H \xE4\xF6\xFC\xDF", "10Lmda/s/GOeLobpEnwop14cGA=="},
        {"Schl\xFC" "ssel", "0123456789ABCDEF0123456789ABCDEF", "qj+qGNr12/gUmX322RzJAsdm7j1TzfvPASU/QG+7gNA="},
    };
    for (const auto& c : cases) {
        std::string cipher, plain;
        EncryptText(c.text, c.phrase, cipher);
        EXPECT_EQ(cipher, c.cipher) << c.text;
        DecryptText(c.cipher, c.phrase, plain);
        EXPECT_EQ(plain, c.text);
    }
}

TEST(TextCipher, RoundTripsEveryByteWithEitherDefaultPhrase) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(char(b));
    for (const std::string& phrase : {TCoreState{}.DumpPassPhrase, TCoreState{}.UpdatePassPhrase}) {
        for (const std::string& text : {std::string("x"), all, std::string()}) {
            std::string cipher, plain = "stale";
            EncryptText(text, phrase, cipher);
            DecryptText(cipher, phrase, plain);
            EXPECT_EQ(plain, text);
        }
    }
}

TEST(TextCipher, DefaultPhrasesHaveTheirFixedShape) {
    auto nonAscii = [](const std::string& s) {
        int n = 0;
        for (unsigned char c : s) n += c > 127;
        return n;
    };
    const TCoreState defaults;
    EXPECT_EQ(defaults.DumpPassPhrase.size(), 37u);
    EXPECT_EQ(nonAscii(defaults.DumpPassPhrase), 2);
    EXPECT_EQ(defaults.UpdatePassPhrase.size(), 64u);
    EXPECT_EQ(nonAscii(defaults.UpdatePassPhrase), 7);
}

TEST(TextCipher, AnotherPhraseGivesAnotherText) {
    std::string cipher, plain;
    EncryptText("http://example.invalid/versioninfo.txt", "first", cipher);
    DecryptText(cipher, "second", plain);
    EXPECT_NE(plain, "http://example.invalid/versioninfo.txt");
    EXPECT_EQ(plain.size(), 38u);
}
