// app/AppState.h
#pragma once
#include <cstdint>

namespace quib {

// Program-wide state of the application shell (instrument selection and operating mode).
struct TAppState {
    void Reset() { *this = TAppState{}; }
};

inline TAppState App;

}  // namespace quib
