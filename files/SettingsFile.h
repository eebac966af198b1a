// files/SettingsFile.h
#pragma once
#include "core/TextFiles.h"
#include "state/Colors.h"

#include <array>
#include <cstdint>
#include <string>

namespace quib {

// The settings files of the program folder share one line format: each line is a key (as a rule
// ending in "=") immediately followed by its value, Windows-1252 bytes, CR LF line ends, the
// whole file written at once in a fixed order and read back key by key with the forward
// substring search of the key readers (core/TextFiles.h). The order is part of the format: where
// a key's text lies inside a later key, or a key occurs twice, reading in the written order
// finds each key's own line next.
//
// A file's keys are listed once, in a function that takes a TSettingsIO: run with a writer it
// writes every line, run with a reader it reads them back in the same order. Reading code that
// must act on a found value tests the answer, which is True only for a value that was read and
// converted; a writer answers False, so that no reading follow-up ever runs while writing.

// The one text file through which the settings files are read; the owner of a read opens and
// closes it, and at most one file is open through it at a time (GUI thread only).
inline TTextFile SettingsTextFile;

class TSettingsIO {
public:
    virtual ~TSettingsIO() = default;
    virtual bool Reading() const = 0;

    // Integer: decimal digits, "-" when negative.
    virtual bool Int(const std::string& key, int32_t& value) = 0;
    // Flag: written 1 or 0; read as true exactly when the value is 1 (any other number false).
    virtual bool Flag(const std::string& key, bool& value) = 0;
    // Colour: the 0x00BBGGRR word as a signed 32-bit integer (system colours are negative).
    virtual bool Color(const std::string& key, TColor& value) = 0;
    // The standard real: 23 characters (" 6.60000000000000E-0001").
    virtual bool Real(const std::string& key, double& value) = 0;
    // The exponent real: "5.00000000000000E+001".
    virtual bool Exp(const std::string& key, double& value) = 0;
    // The fixed real with two decimals: "100000000.00".
    virtual bool Fixed(const std::string& key, double& value) = 0;
    // Text up to the end of the line. A line break inside it would end the line early and put
    // the rest where a key is looked for, so the writer puts a blank in place of each CR and LF.
    virtual bool Text(const std::string& key, std::string& value) = 0;
    // Text with LF and CR kept as the bytes 200 and 201.
    virtual bool Escaped(const std::string& key, std::string& value) = 0;
    // Text as pairs of upper-case hexadecimal digits, one pair per byte.
    virtual bool Hex(const std::string& key, std::string& value) = 0;

    // Through an integer, for the settings held in smaller types.
    bool Byte(const std::string& key, uint8_t& value);
    bool Char(const std::string& key, char& value);
    // Bit mask of flags[first .. first + count - 1]: member first + i is bit i.
    template <size_t N>
    bool Mask(const std::string& key, std::array<bool, N>& flags, size_t first, size_t count) {
        int32_t mask = 0;
        for (size_t i = 0; i < count && first + i < N; ++i)
            if (flags[first + i]) mask |= int32_t(1) << i;
        if (!Int(key, mask)) return false;
        for (size_t i = 0; i < count && first + i < N; ++i) flags[first + i] = (mask >> i) & 1;
        return true;
    }
};

// Collects the lines of a file; Bytes() is the complete file.
class TSettingsWriter final : public TSettingsIO {
public:
    bool Reading() const override { return false; }
    bool Int(const std::string& key, int32_t& value) override;
    bool Flag(const std::string& key, bool& value) override;
    bool Color(const std::string& key, TColor& value) override;
    bool Real(const std::string& key, double& value) override;
    bool Exp(const std::string& key, double& value) override;
    bool Fixed(const std::string& key, double& value) override;
    bool Text(const std::string& key, std::string& value) override;
    bool Escaped(const std::string& key, std::string& value) override;
    bool Hex(const std::string& key, std::string& value) override;
    // A line of its own making: the key and a value text already in its form.
    void Line(const std::string& key, const std::string& valueText);
    const std::string& Bytes() const { return Out; }

private:
    std::string Out;
};

// Reads the keys from an open text file (normally SettingsTextFile). A missing key, or a value
// that does not convert, leaves the setting as it was.
class TSettingsReader final : public TSettingsIO {
public:
    explicit TSettingsReader(TTextFile& file) : File(file) {}
    bool Reading() const override { return true; }
    bool Int(const std::string& key, int32_t& value) override;
    bool Flag(const std::string& key, bool& value) override;
    bool Color(const std::string& key, TColor& value) override;
    bool Real(const std::string& key, double& value) override;
    bool Exp(const std::string& key, double& value) override { return Real(key, value); }
    bool Fixed(const std::string& key, double& value) override { return Real(key, value); }
    bool Text(const std::string& key, std::string& value) override;
    bool Escaped(const std::string& key, std::string& value) override;
    bool Hex(const std::string& key, std::string& value) override;

private:
    TTextFile& File;
};

// The three real forms as text.
std::string SettingsRealText(double x);   // standard real
std::string SettingsExpText(double x);    // exponent real
std::string SettingsFixedText(double x);  // fixed real

// The question of a save the user started, before it replaces an existing file: "File <name>
// exists." / "Ok to overwrite?" with OK and Cancel. True when the file does not exist or the user
// chose OK. Settings files, autosaves and logs are replaced without asking.
bool ConfirmOverwrite(const std::string& fileName);

}  // namespace quib
