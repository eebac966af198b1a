// core/gui/FontSettings.h
#pragma once
#include "platform/QtFonts.h"

#include <QFont>

namespace quib {

// The font prompt opened on Setting: True with Setting the font chosen (face, size, style,
// character set and colour); False with Setting unchanged when the prompt was cancelled.
bool PromptFont(TFontSetting& setting);
// The same over a label's font: True with Font the face, size and style chosen.
bool PromptFont(QFont& font);

}  // namespace quib
