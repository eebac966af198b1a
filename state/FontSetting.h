// state/FontSetting.h
#pragma once
#include "state/Colors.h"

#include <cstdint>
#include <string>

namespace quib {

// A font of a label as the settings keep it.
struct TFontSetting {
    std::string Name;     // face name; empty: the window's own font
    int32_t Size = 8;     // points
    int32_t Style = 0;    // bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out
    int32_t Charset = 1;  // character set: 0 ANSI, 1 the system's default
    TColor Color = clBlack;
};

}  // namespace quib
