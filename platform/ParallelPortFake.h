// platform/ParallelPortFake.h
#pragma once
#include "platform/ParallelPort.h"

#include <deque>
#include <mutex>
#include <vector>

namespace quib {

// A parallel port without hardware for tests: it records every register write in order and
// answers status reads from a script. Safe to use from a timer thread while a test reads it.
class TRecordingParallelPort final : public TParallelPort {
public:
    struct TWrite {
        uint16_t Register;  // LPTDataRegister or LPTControlRegister
        uint8_t Value;
    };

    void WriteData(uint8_t value) override;
    uint8_t ReadData() override;
    uint8_t ReadStatus() override;
    void WriteControl(uint8_t value) override;
    uint8_t ReadControl() override;

    // Every write so far, and only the bytes written to the data register.
    std::vector<TWrite> Writes() const;
    std::vector<uint8_t> DataWrites() const;
    void Clear();

    // Status bytes to answer, first in first out; once used up, reads answer StatusDefault.
    void ScriptStatus(std::initializer_list<uint8_t> values);
    void SetStatusDefault(uint8_t value);

private:
    mutable std::mutex Lock;
    std::vector<TWrite> Log;
    uint8_t Data = 0;
    uint8_t Control = 0;
    std::deque<uint8_t> StatusScript;
    uint8_t StatusDefault = 0x7F;
};

}  // namespace quib
