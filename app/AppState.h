// app/AppState.h
#pragma once
#include <array>
#include <cstdint>

namespace quib {

// Program-wide state of the application shell (instrument selection and operating mode).
struct TAppState {
    int32_t ControlMode = 2;  // "ControlMode=": 2 USB, 0 and 1 parallel port
    void Reset() { *this = TAppState{}; }

    // The installation's identifier, created and kept by the start-up; byte order as in the
    // text form (RFC 4122), all zero until the start-up provides it.
    std::array<uint8_t, 16> InstallationGUID{};
};

inline TAppState App;

}  // namespace quib
