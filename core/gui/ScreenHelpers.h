// core/gui/ScreenHelpers.h
#pragma once
#include <QPoint>
#include <QRect>

#include <cstdint>

class QWidget;

namespace quib {

// Horizontal logical pixels per inch of the primary screen (96 when there is no screen).
int32_t GetScreenDpi();

// Measures the screen once into Core.ScreenDpi and sizes the marker symbols for Core.MarkerDPI
// when the user chose one, else for the screen.
void ApplyScreenDpi();

// Sizes the marker symbols for a resolution (0 or less: the screen's): MarkerSymbolWidth =
// MarkerSymbolW = (dpi div 120) * 2 + 8, and MarkerFontSize, MarkerPenWidth and MarkerTextTop of
// the display state (the height follows when the symbols are made).
void SetFontScale(int32_t dpi);

// The outer geometry of a window: left, top, width and height with its frame and caption, and
// the height of its client area.
struct TWindowFrame {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int ClientHeight = 0;
};

// The position that puts a window back onto the desktop. In this order, each test reading the
// position left by the one before: a caption above the desktop, or a top at or below its bottom
// edge, moves Top to 0; a window that ends left of the desktop, or begins at or beyond its right
// edge, moves Left to 0. Corrections go to 0, not to the desktop's edge; the size never changes.
QPoint KeepOnScreenPosition(const TWindowFrame& window, const QRect& desktop);

// Applies that rule to the window of a control against the virtual desktop of all screens.
void KeepOnScreen(QWidget* control);

}  // namespace quib
