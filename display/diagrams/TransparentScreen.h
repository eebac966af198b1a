// display/diagrams/TransparentScreen.h
#pragma once
#include "state/Colors.h"

#include <QImage>

namespace quib {

// "Transparent Screen": the diagrams' background is painted in a key colour, and every pixel of
// that colour lets the desktop show through the main window.
inline constexpr TColor TransparentKeyColor = 0x010101;

// Switches it on or off: TransScr, and DiagramBackColor the key colour or the chosen BackColor.
void SetTransparentScreen(bool on);
// The main window's own colour: the diagrams' background when it is to cover the whole window,
// else the button face.
TColor MainWindowColor();
// Every pixel of exactly the key colour becomes fully transparent; the image ends up with an
// alpha channel (premultiplied ARGB32). Nothing happens while the option is off.
void KeyOutTransparentColor(QImage& image);

}  // namespace quib
