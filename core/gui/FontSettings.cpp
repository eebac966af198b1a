// core/gui/FontSettings.cpp
#include "core/gui/FontSettings.h"

#include "platform/AnsiText.h"
#include "platform/Dialogs.h"

namespace quib {

bool PromptFont(QFont& font) {
    TFontDialog FontDialog;
    FontDialog.Name = QStringToAnsi(font.family());
    FontDialog.Size = font.pointSize();
    FontDialog.Style = FontStyleOf(font);
    if (!FontDialog.Execute()) return false;
    TFontSetting chosen;
    chosen.Name = FontDialog.Name;
    chosen.Size = FontDialog.Size;
    chosen.Style = FontDialog.Style;
    font = QFontOfSetting(chosen, font);
    return true;
}

}  // namespace quib
