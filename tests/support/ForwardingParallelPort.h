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

// A port whose every register goes to Write and Read (register 0 data, 1 status, 2 control), as
// the emulator's port interface takes them: a board that answers on the status lines.
class TRegisterForwardingPort final : public TParallelPort {
public:
    TRegisterForwardingPort(std::function<void(int, uint8_t)> write, std::function<uint8_t(int)> read)
        : Write(std::move(write)), Read(std::move(read)) {}
    void WriteData(uint8_t value) override { Write(LPTDataRegister, value); }
    uint8_t ReadData() override { return Read(LPTDataRegister); }
    uint8_t ReadStatus() override { return Read(LPTStatusRegister); }
    void WriteControl(uint8_t value) override { Write(LPTControlRegister, value); }
    uint8_t ReadControl() override { return Read(LPTControlRegister); }

private:
    std::function<void(int, uint8_t)> Write;
    std::function<uint8_t(int)> Read;
};

}  // namespace quib::test
