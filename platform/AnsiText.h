// platform/AnsiText.h
#pragma once
#include <QString>

#include <string>
#include <string_view>

namespace quib {

// The program's texts are single-byte Windows-1252 strings; Qt speaks Unicode. These two are
// the only crossing between them, used at the edge where a text meets a widget or a dialog.

// Windows-1252 to Unicode. The five bytes that code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the control characters of the same number, so every byte survives a
// round trip.
QString AnsiToQString(std::string_view text);

// The same for texts that carry the marker signs: the characters below 32 (but tab, line feed
// and carriage return) and 127 are shown as the pictures the classic OEM character set gives them
// (4 a diamond, 26 and 27 arrows to the right and left ...), which every font here can draw,
// where a control character would be drawn as a missing-glyph box.
QString AnsiSignsToQString(std::string_view text);

// Unicode to Windows-1252; a character the code page cannot hold becomes "?".
std::string QStringToAnsi(const QString& text);

}  // namespace quib
