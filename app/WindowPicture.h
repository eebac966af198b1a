// app/WindowPicture.h
#pragma once
#include <QColor>
#include <QFont>
#include <QImage>

#include <cstdint>
#include <string>

namespace quib {

// The picture of the main window that "SaveScreen" writes: the window's client area under a
// header with the program's title and a line of date, time and the user's comment.

enum class TPictureKind : int32_t { Jpeg = 1, Bitmap = 2, Png = 3 };

// The picture dialog's filter; its entries are the kinds in their order.
inline constexpr const char* PictureFilter =
    "JPeg files (*.jpg)|*.jpg|Bitmap files (*.bmp)|*.bmp|Portable Network Graphics (*.png)|*.png";

// The kind of a picture file: its extension in any case (".bmp", ".png", ".jpg"), else the
// kind of the filter entry FilterIndex (1 JPEG, 2 bitmap, 3 PNG; any other index JPEG).
TPictureKind PictureKindForFile(const std::string& fileName, int32_t filterIndex);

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

// Writes the picture as Kind (JPEG in its default quality). The file appears only when complete;
// False, with Error saying why, when it could not be written.
bool SavePicture(const QImage& picture, const std::string& fileName, TPictureKind kind, std::string* error = nullptr);

}  // namespace quib
