// emulator/usb/TestInterface.cpp: the test interface of QuibEmulator.h over the library's bus.
#include "emulator/QuibEmulator.h"

#include "emulator/usb/LibraryState.h"

#include <mutex>

using quib::TEmulatedInstrument;
using quib::usbemu::LibraryAudio;
using quib::usbemu::LibraryBus;
using quib::usbemu::LibraryLock;

#pragma GCC visibility push(default)

extern "C" {

void quibemu_lpt_write(int value) { quib::usbemu::LibraryPort().Write(0, uint8_t(value)); }

int quibemu_point_count(void) {
    std::lock_guard lock(LibraryLock());
    TEmulatedInstrument* device = LibraryBus().LastAddressed();
    return device ? device->SweepPlan().PointCount() : 0;
}

double quibemu_point_frequency(int point, int which) {
    std::lock_guard lock(LibraryLock());
    TEmulatedInstrument* device = LibraryBus().LastAddressed();
    if (!device) return 0;
    const quib::TSweepPlan plan = device->SweepPlan();
    if (point < 0 || point >= plan.PointCount()) return 0;
    switch (which) {
        case QUIBEMU_RF: return plan.RFFrequency(point);
        case QUIBEMU_LO: return plan.LOFrequency(point);
        case QUIBEMU_IF: return plan.IFFrequency();
        default: return 0;
    }
}

int64_t quibemu_point_start_tick(int point) {
    std::lock_guard lock(LibraryLock());
    TEmulatedInstrument* device = LibraryBus().LastAddressed();
    if (!device) return -1;
    const quib::TSweepPlan plan = device->SweepPlan();
    if (point < 0 || point > plan.PointCount()) return -1;
    return plan.PointStartTick(point);
}

int quibemu_run_state(void) {
    std::lock_guard lock(LibraryLock());
    TEmulatedInstrument* device = LibraryBus().LastAddressed();
    if (!device) return -1;
    switch (device->RunState()) {
        case quib::TRunState::Idle: return QUIBEMU_IDLE;
        case quib::TRunState::Sweep: return QUIBEMU_SWEEP;
        case quib::TRunState::CW: return QUIBEMU_CW;
    }
    return -1;
}

int quibemu_request_count(int request) {
    std::lock_guard lock(LibraryLock());
    TEmulatedInstrument* device = LibraryBus().LastAddressed();
    if (!device || request < 0 || request > 255) return -1;
    return device->RequestCounts[size_t(request)];
}

double quibemu_cw_frequency(int which) {
    std::lock_guard lock(LibraryLock());
    TEmulatedInstrument* device = LibraryBus().LastAddressed();
    if (!device || device->RunState() != quib::TRunState::CW) return 0;
    if (which == QUIBEMU_RF) return device->FixedDDSFrequency(false);
    if (which == QUIBEMU_LO) return device->FixedDDSFrequency(true);
    return 0;
}

int quibemu_level(int which) {
    std::lock_guard lock(LibraryLock());
    TEmulatedInstrument* device = LibraryBus().LastAddressed();
    if (!device) return -1;
    if (which == QUIBEMU_RF) return device->Live.TXLevel;
    if (which == QUIBEMU_LO) return device->Live.LOLevel;
    return -1;
}

int quibemu_modulation_running(void) {
    std::lock_guard lock(LibraryLock());
    TEmulatedInstrument* device = LibraryBus().LastAddressed();
    return device ? (device->Live.Modulation.Running ? 1 : 0) : -1;
}

}  // extern "C"

#pragma GCC visibility pop
