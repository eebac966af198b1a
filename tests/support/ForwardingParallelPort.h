// tests/support/ForwardingParallelPort.h
#pragma once
#include "platform/ParallelPort.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace quib::test {

// The parallel port of an emulated analyzer: every data byte goes to OnData (the emulated DDS
// pair); the status register answers Status, the other registers nothing.
class TForwardingParallelPort final : public TParallelPort {
public:
    explicit TForwardingParallelPort(std::function<void(uint8_t)> onData, uint8_t status = 0x7F)
        : OnData(std::move(onData)), Status(status) {}
    void WriteData(uint8_t value) override { OnData(value); }
    uint8_t ReadData() override { return 0; }
    uint8_t ReadStatus() override { return Status; }
    void WriteControl(uint8_t) override {}
    uint8_t ReadControl() override { return 0; }

private:
    std::function<void(uint8_t)> OnData;
    uint8_t Status;
};

}  // namespace quib::test
