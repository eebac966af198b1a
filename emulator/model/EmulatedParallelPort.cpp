// emulator/model/EmulatedParallelPort.cpp
#include "emulator/model/EmulatedParallelPort.h"

#include <chrono>
#include <ctime>

namespace quib {

namespace {

// Each host access takes the lock, picks up changed settings and, for register reads and writes,
// spends the bus cycle time. LPTDevice then decides where a data byte goes: to the QF6T board with
// the clock time, or into the built-in DDS pair. When that pair reports an update, both
// frequencies, the relay bit and the stored direction go out through ToneChanged. A control write
// only stores state for the built-in analyzer, so a new direction is heard at the next DDS update.
constexpr uint8_t ReflectionRelay = 0x10;
constexpr uint8_t ForwardBit = 0x02;

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

TEmulatedParallelPort::TEmulatedParallelPort() : Clock(MonotonicNs) {}

// The DDS pair is rebuilt only when its type differs, so other setting changes keep the words it
// already holds.
void TEmulatedParallelPort::Refresh(bool force) {
    const TLptDdsType type = Settings.Config().LPTDDS;
    if (Settings.Refresh(force) && Settings.Config().LPTDDS != type) Dds = TParallelDDS(Settings.Config().LPTDDS);
}

void TEmulatedParallelPort::Reconfigure() {
    std::lock_guard guard(Lock);
    Refresh(true);
}

void TEmulatedParallelPort::AccessTime() const {
    const int us = Settings.Config().LPTAccessUs;
    if (us <= 0) return;
    // A bus cycle is short: it is waited for, not slept.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    while (std::chrono::steady_clock::now() < until) {
    }
}

int TEmulatedParallelPort::Base() {
    std::lock_guard guard(Lock);
    Refresh();
    return Settings.Config().LPTDevice == TLptDeviceKind::None ? -1 : Settings.Config().LPTAddress;
}

void TEmulatedParallelPort::Write(int reg, uint8_t value) {
    std::unique_lock guard(Lock);
    Refresh();
    AccessTime();
    const TEmulatorConfig& config = Settings.Config();
    // Taken after the bus wait, so the time stamp marks the end of the access.
    const int64_t now = Clock();
    if (reg == 2) {
        Control = value;
        Reverse = (value & ForwardBit) == 0;
        if (config.LPTDevice == TLptDeviceKind::QF6T) QF6T.WriteControl(value);
        return;
    }
    if (reg != 0) return;
    Data = value;
    if (config.LPTDevice == TLptDeviceKind::QF6T) {
        QF6T.WriteData(value, now, config, *Settings.Dut());
        return;
    }
    if (config.LPTDevice != TLptDeviceKind::BuiltIn || !Dds.Write(value)) return;
    const double lo = Dds.Frequency(0, config.LPTClock), rf = Dds.Frequency(1, config.LPTClock);
    const bool transmission = (value & ReflectionRelay) == 0;
    // Copied under the lock, because another thread's access may refresh Settings once it is
    // released.
    const TEmulatorConfig copy = config;
    const auto dut = Settings.Dut();
    const bool reverse = Reverse;
    // The codec locks for itself.
    guard.unlock();
    if (ToneChanged) ToneChanged(copy, dut, lo, rf, transmission, reverse, now);
}

uint8_t TEmulatedParallelPort::Read(int reg) {
    std::lock_guard guard(Lock);
    Refresh();
    AccessTime();
    switch (reg) {
        case 0: return Data;
        case 2: return Control;
        default: break;
    }
    if (Settings.Config().LPTDevice == TLptDeviceKind::QF6T) return QF6T.ReadStatus(Clock(), Settings.Config());
    // The built-in analyzer drives no status line: they float high.
    return 0x7F;
}

}  // namespace quib
