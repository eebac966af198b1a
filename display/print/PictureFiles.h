// display/print/PictureFiles.h
#pragma once
#include <QImage>

#include <cstdint>
#include <string>

namespace quib {

// Picture files of the program's windows: the saved main-window picture and the print page.

enum class TPictureKind : int32_t { Jpeg = 1, Bitmap = 2, Png = 3 };

// The picture dialog's filter; its entries are the kinds in their order.
inline constexpr const char* PictureFilter =
    "JPeg files (*.jpg)|*.jpg|Bitmap files (*.bmp)|*.bmp|Portable Network Graphics (*.png)|*.png";

// The kind of a picture file: its extension in any case (".bmp", ".png", ".jpg"), else the
// kind of the filter entry FilterIndex (1 JPEG, 2 bitmap, 3 PNG; any other index JPEG).
TPictureKind PictureKindForFile(const std::string& fileName, int32_t filterIndex);

// Writes the picture as Kind (JPEG in its default quality). The file appears only when complete;
// False, with Error saying why, when it could not be written.
bool SavePicture(const QImage& picture, const std::string& fileName, TPictureKind kind, std::string* error = nullptr);

}  // namespace quib
