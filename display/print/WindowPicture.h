// display/print/WindowPicture.h
#pragma once
#include "display/print/PictureFiles.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <cstdint>
#include <string>

namespace quib {

// The picture of the main window that "SaveScreen" writes: the window's client area under a
// header with the program's title and a line of date, time and the user's comment.

// The header's second line: date, three blanks, time, four blanks, the comment as stored (its
// line joints "!!" included).
std::string PictureHeaderLine(const std::string& date, const std::string& time, const std::string& comment);

// The header's height above the window's picture, and how much taller than the client area the
// whole picture is: the client's lowest rows fall off.
inline constexpr int32_t PictureHeaderHeight = 45;
inline constexpr int32_t PictureExtraHeight = 35;

// Client: the client area as drawn. The result is as wide as Client and 35 pixels higher, filled
// with Face; Client is drawn from row 45 on; the title "QX7MRL Vector Network Analyzer Software"
// stands at (40, 10) in bold in TitleColor, the header line at (40, 30) in black, both in Font.
QImage ComposeWindowPicture(const QImage& client, const std::string& headerLine, const QColor& face,
                            const QColor& titleColor, const QFont& font);

}  // namespace quib
