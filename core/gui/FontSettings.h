// core/gui/FontSettings.h
#pragma once
#include "platform/QtFonts.h"

#include <QFont>

namespace quib {

// The font prompt opened on Font: True with Font the face, size and style chosen; False with
// Font unchanged when the prompt was cancelled.
bool PromptFont(QFont& font);

}  // namespace quib
