// core/TextCipher.h
#pragma once
#include <string>

namespace quib {

// The symmetric text cipher of the enciphered debug dumps and the stored update addresses.
// Rijndael (AES) with 128-bit blocks; the key is the SHA-1 digest of the pass phrase (160 bits,
// filled up with zero bytes to a 192-bit key); CFB mode with 8-bit feedback whose initial
// vector is the enciphered block of sixteen 0xFF bytes; the ciphertext travels as Base64. Each
// call starts afresh, so one phrase always maps one text to one ciphertext, as the stored
// addresses and the dump reader need. Texts and phrases are byte strings (Windows-1252).
//
// This is obfuscation for texts that are not secret from the user, not protection: whoever
// has the phrase (a setting) reads the text.
void EncryptText(const std::string& text, const std::string& passPhrase, std::string& result);
// The reverse; a text enciphered with another phrase deciphers to meaningless bytes. Characters
// outside the Base64 alphabet are skipped.
void DecryptText(const std::string& text, const std::string& passPhrase, std::string& result);

}  // namespace quib
