// state/WindowRect.h
#pragma once
#include <cstdint>

namespace quib {

// Where a tool window stands and how large it is, in screen pixels: the four settings
// "<tag>.L=", ".T=", ".W=", ".H=" that a window applies when it is created and stores when it
// closes.
struct TWindowRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 640;
    int32_t Height = 480;
};

}  // namespace quib
