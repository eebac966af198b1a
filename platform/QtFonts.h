// platform/QtFonts.h
#pragma once
#include "state/FontSetting.h"

#include <QFont>

#include <cstdint>

namespace quib {

// A font setting as a Qt font on Base: the face (Base's when the setting names none), the size
// in points (at least 1) and the style bits. The colour is the painter's business.
QFont QFontOfSetting(const TFontSetting& setting, const QFont& base);

// The style bits of a font: bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out.
int32_t FontStyleOf(const QFont& font);

}  // namespace quib
