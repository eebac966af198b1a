// state/WindowBounds.h
#pragma once
#include <cstdint>

namespace quib {

// Where a tool window stands and how large it is, in screen pixels: the four settings keys
// "<tag>.L=", "<tag>.T=", "<tag>.W=", "<tag>.H=" of the window.
struct TWindowBounds {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 640;
    int32_t Height = 480;
};

}  // namespace quib
