// display/print/WindowPicture.cpp
#include "display/print/WindowPicture.h"

#include "core/FileUtils.h"
#include "core/StringUtils.h"
#include "platform/AnsiText.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>

namespace quib {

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

}  // namespace quib
