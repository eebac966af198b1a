// platform/ParallelPortFake.cpp
#include "platform/ParallelPortFake.h"

namespace quib {

void TRecordingParallelPort::WriteData(uint8_t value) {
    std::lock_guard lock(Lock);
    Data = value;
    Log.push_back({LPTDataRegister, value});
}

uint8_t TRecordingParallelPort::ReadData() {
    std::lock_guard lock(Lock);
    return Data;
}

uint8_t TRecordingParallelPort::ReadStatus() {
    std::lock_guard lock(Lock);
    if (StatusScript.empty()) return StatusDefault;
    const uint8_t value = StatusScript.front();
    StatusScript.pop_front();
    return value;
}

void TRecordingParallelPort::WriteControl(uint8_t value) {
    std::lock_guard lock(Lock);
    Control = value;
    Log.push_back({LPTControlRegister, value});
}

uint8_t TRecordingParallelPort::ReadControl() {
    std::lock_guard lock(Lock);
    return Control;
}

std::vector<TRecordingParallelPort::TWrite> TRecordingParallelPort::Writes() const {
    std::lock_guard lock(Lock);
    return Log;
}

std::vector<uint8_t> TRecordingParallelPort::DataWrites() const {
    std::lock_guard lock(Lock);
    std::vector<uint8_t> bytes;
    for (const TWrite& w : Log)
        if (w.Register == LPTDataRegister) bytes.push_back(w.Value);
    return bytes;
}

void TRecordingParallelPort::Clear() {
    std::lock_guard lock(Lock);
    Log.clear();
}

void TRecordingParallelPort::ScriptStatus(std::initializer_list<uint8_t> values) {
    std::lock_guard lock(Lock);
    StatusScript.insert(StatusScript.end(), values);
}

void TRecordingParallelPort::SetStatusDefault(uint8_t value) {
    std::lock_guard lock(Lock);
    StatusDefault = value;
}

}  // namespace quib
