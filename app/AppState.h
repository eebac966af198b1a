// app/AppState.h
#pragma once
#include <cstdint>

namespace quib {

// Program-wide state of the application shell (instrument selection and operating mode).
struct TAppState {
    int32_t ControlMode = 2;  // "ControlMode=": 2 USB, 0 and 1 parallel port
    void Reset() { *this = TAppState{}; }
};

inline TAppState App;

}  // namespace quib
