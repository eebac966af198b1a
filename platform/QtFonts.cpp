// platform/QtFonts.cpp
#include "platform/QtFonts.h"

#include "platform/AnsiText.h"

#include <algorithm>

namespace quib {

QFont QFontOfSetting(const TFontSetting& setting, const QFont& base) {
    QFont font = base;
    if (!setting.Name.empty()) font.setFamily(AnsiToQString(setting.Name));
    font.setPointSize(std::max(setting.Size, 1));
    font.setBold(setting.Style & 1);
    font.setItalic(setting.Style & 2);
    font.setUnderline(setting.Style & 4);
    font.setStrikeOut(setting.Style & 8);
    return font;
}

int32_t FontStyleOf(const QFont& font) {
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
           (font.strikeOut() ? 8 : 0);
}

}  // namespace quib
