// core/gui/FontSettings.cpp
#include "core/gui/FontSettings.h"

#include "platform/AnsiText.h"
#include "platform/Dialogs.h"

namespace quib {

bool PromptFont(TFontSetting& setting) {
    TFontDialog FontDialog;
    FontDialog.Name = setting.Name;
    FontDialog.Size = setting.Size;
    FontDialog.Style = setting.Style;
    FontDialog.Charset = setting.Charset;
    FontDialog.Color = setting.Color;
    if (!FontDialog.Execute()) return false;
    // The values go in by position, so their order must stay the one TFontSetting expects.
    setting = {FontDialog.Name, FontDialog.Size, FontDialog.Style, FontDialog.Charset, FontDialog.Color};
    return true;
}

// Wraps the font in a setting for the other overload. A colour picked in the prompt is dropped,
// since a QFont holds none.
bool PromptFont(QFont& font) {
    TFontSetting chosen;
    chosen.Name = QStringToAnsi(font.family());
    // Qt reports -1 here for a font sized in pixels.
    chosen.Size = font.pointSize();
    chosen.Style = FontStyleOf(font);
    if (!PromptFont(chosen)) return false;
    font = QFontOfSetting(chosen, font);
    return true;
}

}  // namespace quib
