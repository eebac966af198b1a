// display/print/PictureFiles.cpp
#include "display/print/PictureFiles.h"

#include "core/FileUtils.h"
#include "core/StringUtils.h"
#include "core/gui/Bitmaps.h"

namespace quib {

TPictureKind PictureKindForFile(const std::string& fileName, int32_t filterIndex) {
    // In any case: a name the user typed as "X.PNG" gets PNG content, not the filter's kind.
    const std::string ext = LowerCaseAscii(ExtractFileExt(fileName));
    if (ext == ".bmp") return TPictureKind::Bitmap;
    if (ext == ".png") return TPictureKind::Png;
    if (ext == ".jpg") return TPictureKind::Jpeg;
    switch (filterIndex) {
        case 2: return TPictureKind::Bitmap;
        case 3: return TPictureKind::Png;
        default: return TPictureKind::Jpeg;
    }
}

bool SavePicture(const QImage& picture, const std::string& fileName, TPictureKind kind, std::string* error) {
    const char* format = kind == TPictureKind::Bitmap ? "BMP" : kind == TPictureKind::Png ? "PNG" : "JPG";
    return SaveImageFile(picture, fileName, format, error);
}

}  // namespace quib
