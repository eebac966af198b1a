// files/SettingsFile.cpp
#include "files/SettingsFile.h"

#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "platform/Dialogs.h"

#include <cmath>

namespace quib {

// ---- Value forms --------------------------------------------------------------------------------

// The exponent and fixed forms spell a value that is no number alike, its sign kept.
static bool NonFiniteText(double x, std::string& text) {
    if (std::isfinite(x)) return false;
    text = std::string(std::signbit(x) ? "-" : "") + (std::isnan(x) ? "NAN" : "INF");
    return true;
}

std::string SettingsRealText(double x) { return RealToStr23(x); }

std::string SettingsExpText(double x) {
    std::string text;
    return NonFiniteText(x, text) ? text : FloatToStrExp(x, 15, 3);
}

std::string SettingsFixedText(double x) {
    std::string text;
    return NonFiniteText(x, text) ? text : FloatToStrFixed(x, 2);
}

// ---- TSettingsIO --------------------------------------------------------------------------------

bool TSettingsIO::Byte(const std::string& key, uint8_t& value) {
    int32_t v = value;
    if (!Int(key, v)) return false;
    value = static_cast<uint8_t>(v);
    return true;
}

bool TSettingsIO::Char(const std::string& key, char& value) {
    int32_t v = static_cast<uint8_t>(value);
    if (!Int(key, v)) return false;
    // The low byte is the character.
    value = static_cast<char>(static_cast<uint8_t>(v));
    return true;
}

// ---- Writer -------------------------------------------------------------------------------------

void TSettingsWriter::Line(const std::string& key, const std::string& valueText) {
    Out += key;
    Out += valueText;
    Out += LineEnd;
}

bool TSettingsWriter::Int(const std::string& key, int32_t& value) {
    Line(key, IntToStr(value));
    return false;
}

bool TSettingsWriter::Flag(const std::string& key, bool& value) {
    Line(key, value ? "1" : "0");
    return false;
}

bool TSettingsWriter::Color(const std::string& key, TColor& value) {
    Line(key, IntToStr(static_cast<int32_t>(value)));
    return false;
}

bool TSettingsWriter::Real(const std::string& key, double& value) {
    Line(key, SettingsRealText(value));
    return false;
}

bool TSettingsWriter::Exp(const std::string& key, double& value) {
    Line(key, SettingsExpText(value));
    return false;
}

bool TSettingsWriter::Fixed(const std::string& key, double& value) {
    Line(key, SettingsFixedText(value));
    return false;
}

bool TSettingsWriter::Text(const std::string& key, std::string& value) {
    std::string text = value;
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    Line(key, text);
    return false;
}

bool TSettingsWriter::Escaped(const std::string& key, std::string& value) {
    Line(key, EscapeLineBreaks(value));
    return false;
}

bool TSettingsWriter::Hex(const std::string& key, std::string& value) {
    Line(key, StrToHex(value));
    return false;
}

// ---- Reader -------------------------------------------------------------------------------------

bool TSettingsReader::Int(const std::string& key, int32_t& value) { return ReadKeyInteger(File, key, value); }

bool TSettingsReader::Flag(const std::string& key, bool& value) {
    int32_t v = 0;
    if (!ReadKeyInteger(File, key, v)) return false;
    value = v == 1;
    return true;
}

bool TSettingsReader::Color(const std::string& key, TColor& value) {
    int32_t v = 0;
    if (!ReadKeyInteger(File, key, v)) return false;
    value = static_cast<TColor>(v);
    return true;
}

bool TSettingsReader::Real(const std::string& key, double& value) { return ReadKeyFloat(File, key, value); }

bool TSettingsReader::Text(const std::string& key, std::string& value) { return ReadKeyString(File, key, value); }

bool TSettingsReader::Escaped(const std::string& key, std::string& value) {
    std::string text;
    if (!ReadKeyString(File, key, text)) return false;
    value = UnescapeLineBreaks(text);
    return true;
}

bool TSettingsReader::Hex(const std::string& key, std::string& value) {
    std::string text;
    if (!ReadKeyString(File, key, text)) return false;
    value = HexToStr(text);
    return true;
}

// ---- Files --------------------------------------------------------------------------------------

bool ConfirmOverwrite(const std::string& fileName) {
    if (!CheckFileExists(fileName)) return true;
    return MessageBox("File " + fileName + " exists.\n\rOk to overwrite?", "Warning",
                      MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

}  // namespace quib
