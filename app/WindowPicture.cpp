// app/WindowPicture.cpp
#include "app/WindowPicture.h"

#include "core/FileUtils.h"
#include "core/StringUtils.h"
#include "platform/AnsiText.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>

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

std::string PictureHeaderLine(const std::string& date, const std::string& time, const std::string& comment) {
    return date + "   " + time + "    " + comment;
}

QImage ComposeWindowPicture(const QImage& client, const std::string& headerLine, const QColor& face,
                            const QColor& titleColor, const QFont& font) {
    QImage picture(client.width(), client.height() + PictureExtraHeight, QImage::Format_RGB32);
    picture.fill(face);
    QPainter painter(&picture);
    painter.drawImage(0, PictureHeaderHeight, client);
    QFont bold = font;
    bold.setBold(true);
    const int textWidth = std::max(1, picture.width() - 40);
    painter.setFont(bold);
    painter.setPen(titleColor);
    painter.drawText(QRect(40, 10, textWidth, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QStringLiteral("QX7MRL Vector Network Analyzer Software"));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(40, 30, textWidth, PictureHeaderHeight - 30), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     AnsiToQString(headerLine));
    return picture;
}

bool SavePicture(const QImage& picture, const std::string& fileName, TPictureKind kind, std::string* error) {
    const char* format = kind == TPictureKind::Bitmap ? "BMP" : kind == TPictureKind::Png ? "PNG" : "JPG";
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format)) {
        if (error) *error = std::string("the picture cannot be encoded as ") + format;
        return false;
    }
    return WriteFileAtomically(fileName, std::string_view(bytes.constData(), size_t(bytes.size())), error);
}

}  // namespace quib
