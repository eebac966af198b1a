// state/Colors.h
#pragma once
#include <cstdint>

namespace quib {

// A stored colour as the settings files keep it: 0x00BBGGRR, or a system colour with the high
// byte 0xFF and the system colour's number in the low byte.
using TColor = uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clYellow = 0x00FFFF;
// The button-face system colour. As a colour setting it means "none": the element is not drawn.
inline constexpr TColor clBtnFace = 0xFF00000F;
// The button-shadow system colour.
inline constexpr TColor clBtnShadow = 0xFF000010;
// The system colour of selected items (the desktop's highlight).
inline constexpr TColor clHighlight = 0xFF00000D;

}  // namespace quib
